// The preferences dialog: tags, ID3 version, encoding, files at once and
// the folder structure, as a window-modal dialog over the main window.
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>

#include "platform/preferences.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

namespace platform::qt {
class FileNamesBox;
}

namespace platform::qt {

// The typical bit rate (kbit/s) of a variable quality level, shown beside it.
using VbrKbps = std::function<int(int quality)>;

class PreferencesDialog : public QDialog {
public:
    PreferencesDialog(QWidget *parent, const Preferences &current, int maxWorkers, VbrKbps vbrKbps,
                      NamePreviewer preview = {});
    // The values the controls show.
    Preferences chosen() const;

    QComboBox *tags = nullptr;
    QComboBox *id3Version = nullptr;
    QComboBox *encoding = nullptr;
    QSlider *vbrQuality = nullptr;
    QLabel *vbrText = nullptr;
    QComboBox *workers = nullptr;
    QCheckBox *keepFolders = nullptr;
    QCheckBox *replayGain = nullptr;
    FileNamesBox *fileNames = nullptr;
    QComboBox *existingOutputs = nullptr;
    QCheckBox *copyMp3 = nullptr;

private:
    void showVbrQuality();

    Preferences shown_;  // the values it was opened with
    VbrKbps vbrKbps_;
};

class QtPreferencesPanel : public PreferencesPanel {
public:
    explicit QtPreferencesPanel(VbrKbps vbrKbps) : vbrKbps_(std::move(vbrKbps)) {}
    // The dialog goes over the window given, or the fallback parent.
    void setFallbackParent(QWidget *parent) { fallbackParent_ = parent; }
    void beginPreferencesSheet(Window *window, const Preferences &current, int maxWorkers,
                               std::function<void(int result, Preferences chosen)> completion,
                               NamePreviewer preview) override;

private:
    VbrKbps vbrKbps_;
    QPointer<QWidget> fallbackParent_;
};

}  // namespace platform::qt
