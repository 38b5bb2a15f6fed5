#include "platform/qt/qt_file_names_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace platform::qt {

namespace {

constexpr int kSourceName = 0;                                           // item 0: like the source file
constexpr int kOwnPattern = 1 + static_cast<int>(kReadyNamePatterns.size());  // the last item

// The item that stands for a pattern: a ready one's, else one's own.
int itemOf(const std::string &pattern) {
    if (pattern.empty()) return kSourceName;
    for (std::size_t i = 0; i < kReadyNamePatterns.size(); ++i)
        if (pattern == kReadyNamePatterns[i]) return 1 + static_cast<int>(i);
    return kOwnPattern;
}

}  // namespace

FileNamesBox::FileNamesBox(QWidget *parent, const Preferences &current, NamePreviewer previewer)
    : QGroupBox(parent), preview_(std::move(previewer)) {
    setObjectName(QStringLiteral("fileNamesBox"));
    //% "File names"
    setTitle(qtTrId("prefs.names"));
    auto *form = new QFormLayout(this);

    choice = new QComboBox(this);
    choice->setObjectName(QStringLiteral("namesChoice"));
    //% "Like the source file"
    choice->addItem(qtTrId("prefs.names.source"));
    for (const char *ready : kReadyNamePatterns) choice->addItem(QString::fromUtf8(ready));
    //% "A pattern of my own"
    choice->addItem(qtTrId("prefs.names.own"));
    //% "Names:"
    form->addRow(qtTrId("prefs.names.choice"), choice);

    pattern = new QLineEdit(this);
    pattern->setObjectName(QStringLiteral("namePattern"));
    //: The fields a name pattern may use; kept as they are in every language.
    //% "Fields: {title} {artist} {albumartist} {album} {track} {track:02} {disc} {year} {genre} {stem} {folder}; / makes folders"
    pattern->setToolTip(qtTrId("prefs.names.fields"));
    pattern->setPlaceholderText(QStringLiteral("{artist} - {title}"));
    //% "Pattern:"
    form->addRow(qtTrId("prefs.names.pattern"), pattern);

    preview = new QLabel(this);
    preview->setObjectName(QStringLiteral("namePreview"));
    preview->setWordWrap(true);
    preview->setTextFormat(Qt::PlainText);
    form->addRow(QString(), preview);

    //% "Names safe for USB sticks and players"
    portable = new QCheckBox(qtTrId("prefs.names.portable"), this);
    portable->setObjectName(QStringLiteral("portableNamesCheck"));
    //% "No \\ : * ? \" < > | in names and no trailing dots, as FAT and exFAT want them (always so on those)"
    portable->setToolTip(qtTrId("prefs.names.portable_tip"));
    portable->setChecked(current.portable_names);
    form->addRow(QString(), portable);

    pattern->setText(QString::fromStdString(current.name_pattern));
    choice->setCurrentIndex(itemOf(current.name_pattern));
    pattern->setEnabled(choice->currentIndex() != kSourceName);
    QObject::connect(choice, &QComboBox::activated, this, [this](int index) { choiceChanged(index); });
    QObject::connect(pattern, &QLineEdit::textEdited, this, [this](const QString &text) { patternEdited(text); });
    QObject::connect(portable, &QCheckBox::toggled, this, [this] { showPreview(); });
    showPreview();
}

void FileNamesBox::choiceChanged(int index) {
    if (index == kSourceName) {
        pattern->clear();
    } else if (index < kOwnPattern) {
        pattern->setText(QString::fromUtf8(kReadyNamePatterns[static_cast<std::size_t>(index - 1)]));
    } else {
        pattern->setFocus();
    }
    pattern->setEnabled(index != kSourceName);
    showPreview();
}

void FileNamesBox::patternEdited(const QString &text) {
    const int item = itemOf(text.toStdString());
    const QSignalBlocker blocker(choice);
    // Emptied, the pattern is still one's own being typed, not the source name.
    choice->setCurrentIndex(item == kSourceName ? kOwnPattern : item);
    showPreview();
}

void FileNamesBox::apply(Preferences &preferences) const {
    preferences.name_pattern = choice->currentIndex() == kSourceName ? std::string() : pattern->text().toStdString();
    preferences.portable_names = portable->isChecked();
}

void FileNamesBox::showPreview() {
    Preferences p;
    apply(p);
    // One's own pattern left empty would silently mean the source's name.
    const bool emptyOwn = choice->currentIndex() != kSourceName && p.name_pattern.empty();
    NamePreview shown = preview_ ? preview_(p) : NamePreview{};
    if (emptyOwn) shown = {false, {}};
    const bool wasUsable = usable_;
    usable_ = shown.usable;
    if (!usable_) {
        //% "Type a pattern, such as {artist} - {title}"
        const QString reason = shown.text.empty() ? qtTrId("prefs.names.empty") : QString::fromStdString(shown.text);
        //: The name pattern typed cannot be used; %1 says why (which field is unknown).
        //% "Not usable: %1"
        preview->setText(qtTrId("prefs.names.refused").arg(reason));
        preview->setStyleSheet(QStringLiteral("color: #c00000"));
    } else {
        //: The output name the first file of the list gets with the choices shown.
        //% "First file: %1"
        preview->setText(shown.text.empty() ? QString() : qtTrId("prefs.names.preview").arg(QString::fromStdString(shown.text)));
        preview->setStyleSheet(QString());
    }
    if (usable_ != wasUsable && usableChanged_) usableChanged_(usable_);
}

}  // namespace platform::qt
