// The application: the platform services, the batch runner, the main
// window's layout, the controller and the application delegate, created and
// wired in the order the application's start-up needs, and torn down
// controller first.
#pragma once

#include <QLocale>
#include <memory>
#include <string>

#include "app/app_delegate.h"
#include "app/engine_batch_runner.h"
#include "app/main_window_controller.h"
#include "desktop/main_window_layout.h"
#include "platform/qt/qt_busy_indicator.h"
#include "platform/qt/qt_desktop_services.h"
#include "platform/qt/qt_drawer.h"
#include "platform/qt/qt_localization.h"
#include "platform/qt/qt_panels.h"
#include "platform/qt/qt_preferences_panel.h"
#include "platform/qt/qt_settings_store.h"
#include "platform/qt/qt_timers.h"
#include "platform/qt/qt_translations.h"
#include "platform/qt/qt_workspace.h"
#include "platform/local_files.h"
#include "platform/syslog_log.h"

namespace desktop {

struct ShellOptions {
    // Base address of the help page; empty: helpBaseUrl().
    std::string helpBaseUrl;
    // Stand-ins for the real services (the window tests use them).
    platform::Panels *panels = nullptr;
    platform::Workspace *workspace = nullptr;
    platform::SystemLog *log = nullptr;
    // The language of the window, the alerts and Qt's dialogs.
    QLocale locale = QLocale();
    // The settings file kept between runs; empty: the application's usual one.
    QString settingsFile;
    // Stand-ins for the desktop services (none: the session bus's).
    platform::Notifications *notifications = nullptr;
    platform::LauncherProgress *launcher = nullptr;
};

class Shell {
public:
    explicit Shell(const ShellOptions &options = {});
    // Destroys the controller before the window (its destructor stops a
    // running batch and waits for it).
    ~Shell();

    Shell(const Shell &) = delete;
    Shell &operator=(const Shell &) = delete;

    // Shows the window and finishes the launch; closing the window then
    // quits the application.
    void launch();

    app::MainWindowController &controller() { return *controller_; }
    const app::BatchRunner &runner() const { return runner_; }
    MainWindowLayout &layout() { return *layout_; }
    app::AppDelegate &delegate() { return delegate_; }
    platform::qt::QtLocalization &strings() { return strings_; }
    platform::qt::QtSettingsStore &settings() { return settings_; }
    const platform::qt::QtTranslations &translations() const { return translations_; }

private:
    // First: every text below is looked up while it is installed.
    platform::qt::QtTranslations translations_;
    platform::SyslogLog syslog_;
    platform::qt::QtLocalization strings_;
    platform::qt::QtPanels panels_;
    platform::qt::QtPreferencesPanel preferencesPanel_;
    platform::qt::QtSettingsStore settings_;
    platform::qt::QtTimers timers_;
    platform::qt::QtWorkspace workspace_;
    platform::qt::QtDrawerFactory drawers_;
    platform::qt::QtBusyIndicator busy_;
    platform::LocalFiles files_;
    // Made only when no stand-in is given, so that tests never reach a bus.
    std::unique_ptr<platform::qt::QtNotifications> notifications_;
    std::unique_ptr<platform::qt::QtLauncherProgress> launcher_;
    // Outlives the controller, which waits for it when it goes.
    app::EngineBatchRunner runner_;
    std::unique_ptr<MainWindowLayout> layout_;
    std::unique_ptr<app::MainWindowController> controller_;
    app::AppDelegate delegate_;
};

}  // namespace desktop
