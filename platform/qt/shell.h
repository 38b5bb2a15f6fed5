// The application: the platform services, the main window's layout, the
// controller and the application delegate, created and wired in the order
// the application's start-up needs, and torn down controller first.
#pragma once

#include <QLocale>
#include <memory>
#include <string>

#include "app/app_delegate.h"
#include "app/main_window_controller.h"
#include "platform/qt/main_window_layout.h"
#include "platform/qt/qt_busy_indicator.h"
#include "platform/qt/qt_drawer.h"
#include "platform/qt/qt_localization.h"
#include "platform/qt/qt_panels.h"
#include "platform/qt/qt_preferences_panel.h"
#include "platform/qt/qt_settings_store.h"
#include "platform/qt/qt_timers.h"
#include "platform/qt/qt_translations.h"
#include "platform/qt/qt_workspace.h"
#include "platform/syslog_log.h"

namespace platform::qt {

struct ShellOptions {
    // Base address of the help page; empty: helpBaseUrl().
    std::string helpBaseUrl;
    // Stand-ins for the real services (the window tests use them).
    Panels *panels = nullptr;
    Workspace *workspace = nullptr;
    SystemLog *log = nullptr;
    // The language of the window, the alerts and Qt's dialogs.
    QLocale locale = QLocale();
    // The settings file kept between runs; empty: the application's usual one.
    QString settingsFile;
};

class Shell {
public:
    explicit Shell(const ShellOptions &options = {});
    // Destroys the controller before the window (its destructor stops a
    // running batch and waits for the batch thread).
    ~Shell();

    Shell(const Shell &) = delete;
    Shell &operator=(const Shell &) = delete;

    // Shows the window and finishes the launch; closing the window then
    // quits the application.
    void launch();

    app::MainWindowController &controller() { return *controller_; }
    MainWindowLayout &layout() { return *layout_; }
    app::AppDelegate &delegate() { return delegate_; }
    QtLocalization &strings() { return strings_; }
    QtSettingsStore &settings() { return settings_; }
    const QtTranslations &translations() const { return translations_; }

private:
    // First: every text below is looked up while it is installed.
    QtTranslations translations_;
    SyslogLog syslog_;
    QtLocalization strings_;
    QtPanels panels_;
    QtPreferencesPanel preferencesPanel_;
    QtSettingsStore settings_;
    QtTimers timers_;
    QtWorkspace workspace_;
    QtDrawerFactory drawers_;
    QtBusyIndicator busy_;
    std::unique_ptr<MainWindowLayout> layout_;
    std::unique_ptr<app::MainWindowController> controller_;
    app::AppDelegate delegate_;
};

}  // namespace platform::qt
