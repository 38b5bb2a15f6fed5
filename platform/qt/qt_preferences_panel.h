// The preferences dialog: tags, ID3 version, encoding, files at once and
// the folder structure, as a window-modal dialog over the main window.
#pragma once

#include <QDialog>
#include <QPointer>

#include "platform/preferences.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

namespace platform::qt {

class PreferencesDialog : public QDialog {
public:
    PreferencesDialog(QWidget *parent, const Preferences &current, int maxWorkers);
    // The values the controls show.
    Preferences chosen() const;

    QComboBox *tags = nullptr;
    QComboBox *id3Version = nullptr;
    QComboBox *encoding = nullptr;
    QSlider *vbrQuality = nullptr;
    QLabel *vbrText = nullptr;
    QComboBox *workers = nullptr;
    QCheckBox *keepFolders = nullptr;

private:
    void showVbrQuality();
};

class QtPreferencesPanel : public PreferencesPanel {
public:
    // The dialog goes over the window given, or the fallback parent.
    void setFallbackParent(QWidget *parent) { fallbackParent_ = parent; }
    void beginPreferencesSheet(Window *window, const Preferences &current, int maxWorkers,
                               std::function<void(int result, Preferences chosen)> completion) override;

private:
    QPointer<QWidget> fallbackParent_;
};

}  // namespace platform::qt
