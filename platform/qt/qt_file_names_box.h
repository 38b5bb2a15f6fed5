// The preferences' "File names" group: like the source file or a pattern
// (ready ones, or one typed), the first job's name as it would come out,
// and names safe for USB sticks and players.
#pragma once

#include <QGroupBox>

#include "platform/preferences.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace platform::qt {

class FileNamesBox : public QGroupBox {
public:
    FileNamesBox(QWidget *parent, const Preferences &current, NamePreviewer previewer);

    // Writes the group's choices into preferences.
    void apply(Preferences &preferences) const;
    // False while the pattern shown cannot be used.
    bool usable() const { return usable_; }
    // Called whenever usable() may have changed.
    void setUsableChanged(std::function<void(bool)> handler) { usableChanged_ = std::move(handler); }

    QComboBox *choice = nullptr;   // like the source file, the ready patterns, one's own
    QLineEdit *pattern = nullptr;  // the pattern in force
    QLabel *preview = nullptr;     // the first job's name, or why the pattern cannot be used
    QCheckBox *portable = nullptr;

private:
    void choiceChanged(int index);
    void patternEdited(const QString &text);
    void showPreview();

    NamePreviewer preview_;
    bool usable_ = true;
    std::function<void(bool)> usableChanged_;
};

}  // namespace platform::qt
