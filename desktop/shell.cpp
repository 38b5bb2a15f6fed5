/*
 * Puts the application together: for each service that the options can replace it takes the given
 * one or its own, then it builds the layout and the controller and connects the two. launch()
 * shows the window and passes the application's start and end on to the delegate.
 */
#include "desktop/shell.h"

#include <QApplication>
#include <QMainWindow>

#include "app/preferences.h"
#include "platform/qt/help_location.h"

namespace desktop {

using namespace platform;
using namespace platform::qt;

Shell::Shell(const ShellOptions &options)
    : translations_(options.locale),
      strings_(options.locale),
      //% "Choose Files"
      panels_(qtTrId("panel.choose_files"),
              //% "Choose Output Folder"
              qtTrId("panel.choose_folder"),
              //% "Choose a Folder to Add"
              qtTrId("panel.add_folder")),
      preferencesPanel_(app::typicalVbrKbps),
      settings_(options.settingsFile),
      //% "Reading files…"
      busy_(qtTrId("busy.reading_files")) {
    SystemLog &log = options.log != nullptr ? *options.log : syslog_;
    layout_ = std::make_unique<MainWindowLayout>(log);
    // The panels were made before there was a window, so they get their parent only now.
    panels_.setFallbackParent(layout_->widgets().window);
    preferencesPanel_.setFallbackParent(layout_->widgets().window);
    busy_.setParentWindow(layout_->widgets().window);

    Services services;
    services.panels = options.panels != nullptr ? options.panels : &panels_;
    services.timers = &timers_;
    services.localization = &strings_;
    services.log = &log;
    services.workspace = options.workspace != nullptr ? options.workspace : &workspace_;
    services.drawers = &drawers_;
    services.busy = &busy_;
    services.files = &files_;
    services.preferences = &preferencesPanel_;
    services.settings = &settings_;
    if (options.notifications == nullptr)
        notifications_ = std::make_unique<QtNotifications>(QStringLiteral("mp3mill"), QStringLiteral("org.mp3mill.mp3mill"));
    services.notifications = options.notifications != nullptr ? options.notifications : notifications_.get();
    if (options.launcher == nullptr)
        launcher_ = std::make_unique<QtLauncherProgress>(QStringLiteral("application://org.mp3mill.mp3mill.desktop"));
    services.launcher = options.launcher != nullptr ? options.launcher : launcher_.get();
    controller_ = std::make_unique<app::MainWindowController>(
        services, options.helpBaseUrl.empty() ? helpBaseUrl() : options.helpBaseUrl, runner_);

    // Wakes the controller, so its services must be complete by this point.
    layout_->connect(*controller_);
    delegate_.setWindow(&layout_->window());
}

// disconnect() calls into the controller and so needs it alive. The controller then goes before
// the layout, which owns the adapters its outlets point to.
Shell::~Shell() {
    layout_->disconnect();
    controller_.reset();
    layout_.reset();
}

void Shell::launch() {
    QApplication::setQuitOnLastWindowClosed(delegate_.applicationShouldTerminateAfterLastWindowClosed());
    // With the window as context, the connection ends when the window does, so a late signal
    // cannot reach a shell that is gone.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, layout_->widgets().window,
                     [this] { delegate_.applicationWillTerminate(); });
    layout_->widgets().window->show();
    delegate_.applicationDidFinishLaunching();
}

}  // namespace desktop
