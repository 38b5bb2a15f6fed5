#include "platform/qt/qt_preferences_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "platform/panels.h"
#include "platform/qt/qt_file_names_box.h"
#include "platform/qt/qt_window.h"

namespace platform::qt {

namespace {

QComboBox *choice(const char *name, const QStringList &items, QWidget *parent) {
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    return box;
}

}  // namespace

PreferencesDialog::PreferencesDialog(QWidget *parent, const Preferences &current, int maxWorkers, VbrKbps vbrKbps,
                                     NamePreviewer preview)
    : QDialog(parent), shown_(current), vbrKbps_(std::move(vbrKbps)) {
    setObjectName(QStringLiteral("preferencesDialog"));
    //% "Preferences"
    setWindowTitle(qtTrId("prefs.title"));
    auto *column = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    column->addLayout(form);

    tags = choice("tagsChoice",
                  {//% "Title, artist and album"
                   qtTrId("prefs.tags.basic"),
                   //% "All tags and cover art"
                   qtTrId("prefs.tags.all")},
                  this);
    tags->setCurrentIndex(current.tag_mode == TagMode::AllTagsAndCover ? 1 : 0);
    //% "Tags:"
    form->addRow(qtTrId("prefs.tags"), tags);

    id3Version = choice("id3Choice", {QStringLiteral("ID3v2.4"), QStringLiteral("ID3v2.3")}, this);
    id3Version->setCurrentIndex(current.id3_version == Id3Version::V2_3 ? 1 : 0);
    //% "ID3 version:"
    form->addRow(qtTrId("prefs.id3"), id3Version);

    encoding = choice("encodingChoice",
                      {//% "Constant bit rate"
                       qtTrId("prefs.encoding.cbr"),
                       //% "Variable quality"
                       qtTrId("prefs.encoding.vbr")},
                      this);
    encoding->setCurrentIndex(current.rate_control == RateControl::VariableQuality ? 1 : 0);
    //% "Encoding:"
    form->addRow(qtTrId("prefs.encoding"), encoding);

    // V0 (best) on the right, as the quality sliders of the window have
    // their best rate on the right.
    auto *vbrRow = new QHBoxLayout;
    vbrQuality = new QSlider(Qt::Horizontal, this);
    vbrQuality->setObjectName(QStringLiteral("vbrSlider"));
    vbrQuality->setRange(kBestVbrQuality, kLowestVbrQuality);
    vbrQuality->setInvertedAppearance(true);
    vbrQuality->setInvertedControls(true);
    vbrQuality->setTickPosition(QSlider::TicksBelow);
    vbrQuality->setPageStep(1);
    vbrQuality->setValue(current.vbr_quality);
    vbrText = new QLabel(this);
    vbrText->setObjectName(QStringLiteral("vbrText"));
    vbrText->setMinimumWidth(vbrText->fontMetrics().horizontalAdvance(QStringLiteral("V0 ≈ 245 kbit/s")) + 8);
    vbrRow->addWidget(vbrQuality, 1);
    vbrRow->addWidget(vbrText);
    //% "Quality:"
    form->addRow(qtTrId("prefs.vbr_quality"), vbrRow);
    // The row's label names a layout, not the slider: the slider is named itself.
    //% "Variable quality level"
    vbrQuality->setAccessibleName(qtTrId("access.vbr_slider"));
    QObject::connect(vbrQuality, &QSlider::valueChanged, this, [this] { showVbrQuality(); });
    QObject::connect(encoding, &QComboBox::currentIndexChanged, this, [this] { showVbrQuality(); });

    //% "Automatic"
    QStringList workerItems = {qtTrId("prefs.workers.auto")};
    for (int n = 1; n <= maxWorkers; ++n) workerItems << QString::number(n);
    workers = choice("workersChoice", workerItems, this);
    // Index 0 is automatic, index n is n files at once.
    workers->setCurrentIndex(current.worker_count >= 0 && current.worker_count <= maxWorkers ? current.worker_count
                                                                                            : kAutomaticWorkerCount);
    //% "Files at once:"
    form->addRow(qtTrId("prefs.workers"), workers);

    //% "Keep the folder structure of added folders"
    keepFolders = new QCheckBox(qtTrId("prefs.keep_folders"), this);
    keepFolders->setObjectName(QStringLiteral("keepFoldersCheck"));
    keepFolders->setChecked(current.keep_folder_structure);
    form->addRow(QString(), keepFolders);

    existingOutputs = choice("existingChoice",
                             {//% "Give the new file a new name"
                              qtTrId("prefs.existing.new"),
                              //% "Skip the file"
                              qtTrId("prefs.existing.skip"),
                              //% "Update it when the source has changed"
                              qtTrId("prefs.existing.update")},
                             this);
    existingOutputs->setCurrentIndex(static_cast<int>(current.existing_output));
    //% "When an MP3 of that name exists:"
    form->addRow(qtTrId("prefs.existing"), existingOutputs);

    //% "Copy MP3 sources instead of converting them"
    copyMp3 = new QCheckBox(qtTrId("prefs.copy_mp3"), this);
    copyMp3->setObjectName(QStringLiteral("copyMp3Check"));
    copyMp3->setChecked(current.copy_mp3_sources);
    //: Under the check box: when an MP3 source is converted all the same.
    //% "An MP3 above the chosen bit rate is still converted to the smaller size."
    copyMp3->setToolTip(qtTrId("prefs.copy_mp3.tip"));
    form->addRow(QString(), copyMp3);
    //% "Loudness tags (ReplayGain)"
    replayGain = new QCheckBox(qtTrId("prefs.replaygain"), this);
    replayGain->setObjectName(QStringLiteral("replayGainCheck"));
    replayGain->setChecked(current.replaygain);
    form->addRow(QString(), replayGain);
    fileNames = new FileNamesBox(this, current, std::move(preview));
    column->addWidget(fileNames);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("preferencesButtons"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    // A pattern that cannot be used is refused: OK waits for a usable one.
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setEnabled(fileNames->usable());
    fileNames->setUsableChanged([ok](bool usable) { ok->setEnabled(usable); });
    showVbrQuality();
}

void PreferencesDialog::showVbrQuality() {
    const int quality = vbrQuality->value();
    //: A variable quality level and its typical bit rate: %1 the level (0 best .. 9), %2 kilobits per
    //: second. Also shown in the window in place of the bit rate.
    //% "V%1 ≈ %2 kbit/s"
    vbrText->setText(qtTrId("prefs.vbr_level").arg(quality).arg(vbrKbps_(quality)));
    // A screen reader says the level in words, not the slider's position.
    vbrQuality->setAccessibleDescription(vbrText->text());
    const bool variable = encoding->currentIndex() == 1;
    vbrQuality->setEnabled(variable);
    vbrText->setEnabled(variable);
}

Preferences PreferencesDialog::chosen() const {
    // What the dialog does not show stays as it came.
    Preferences p = shown_;
    p.tag_mode = tags->currentIndex() == 1 ? TagMode::AllTagsAndCover : TagMode::TitleArtistAlbum;
    p.id3_version = id3Version->currentIndex() == 1 ? Id3Version::V2_3 : Id3Version::V2_4;
    p.rate_control = encoding->currentIndex() == 1 ? RateControl::VariableQuality : RateControl::ConstantBitRate;
    p.vbr_quality = vbrQuality->value();
    p.worker_count = workers->currentIndex();
    p.keep_folder_structure = keepFolders->isChecked();
    p.existing_output = static_cast<ExistingOutput>(existingOutputs->currentIndex());
    p.copy_mp3_sources = copyMp3->isChecked();
    p.replaygain = replayGain->isChecked();
    fileNames->apply(p);
    return p;
}

void QtPreferencesPanel::beginPreferencesSheet(Window *window, const Preferences &current, int maxWorkers,
                                               std::function<void(int result, Preferences chosen)> completion,
                                               NamePreviewer preview) {
    QWidget *parent = QtWindow::widgetOf(window);
    if (parent == nullptr) parent = fallbackParent_;
    auto *dialog = new PreferencesDialog(parent, current, maxWorkers, vbrKbps_, std::move(preview));
    // finished() comes once per open(); the handler is dropped after it.
    auto handler = std::make_shared<std::function<void(int, Preferences)>>(std::move(completion));
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, handler](int code) {
        if (!*handler) return;
        auto call = std::move(*handler);
        *handler = nullptr;
        const Preferences chosen = dialog->chosen();
        dialog->deleteLater();
        call(code == QDialog::Accepted ? ModalResponseOK : ModalResponseCancel, chosen);
    });
    // Window-modal and asynchronous, like the open panels.
    dialog->open();
}

}  // namespace platform::qt
