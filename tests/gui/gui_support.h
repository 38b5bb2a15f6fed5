// The real window with the services a window test steers (panels, browser,
// log) stood in for by the shared fakes, and helpers that act on it as a
// user would.
#pragma once

#include <gtest/gtest.h>

#include <QLocale>
#include <QPoint>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/main_window_layout.h"
#include "desktop/shell.h"
#include "platform/services.h"
#include "tests/fakes/platform_fakes.h"

class QWidget;

namespace guitest {

// Panels whose sheets are answered from their queue on the event loop.
fakes::FakePanels answeredOnTheEventLoop();

// A test of the real window, with the panels, the browser and the log
// stood in for. start() opens the window and waits until it is shown.
class WindowTest : public ::testing::Test {
protected:
    void start(std::string helpBase = "https://help.example.org/mp3mill/");
    const desktop::MainWindowLayout::Widgets &w() { return shell->layout().widgets(); }
    app::MainWindowController &controller() { return shell->controller(); }

    // The window's language; English unless a test chooses another before start().
    QLocale locale{QLocale::English, QLocale::UnitedStates};
    // The settings file of the test's runs (never the user's own), empty at first.
    QTemporaryDir settingsDir;
    QString settingsFile() const { return settingsDir.filePath(QStringLiteral("settings.ini")); }
    // Open panels answered from their queue on the event loop, like a sheet;
    // alerts recorded and dismissed at once.
    fakes::FakePanels panels = answeredOnTheEventLoop();
    fakes::FakeWorkspace workspace;
    fakes::FakeLog log;
    fakes::FakeNotifications notifications;
    fakes::FakeLauncherProgress launcher;
    std::unique_ptr<desktop::Shell> shell;
};

// Which state view the window shows: 1, 2 or 3; 0 when none or several.
int shownState(const desktop::MainWindowLayout &layout);

// A drag of the files entering, moving over and dropped on the widget.
void dropFiles(QWidget *target, const std::vector<std::filesystem::path> &files);

// A left click at a point of the widget.
void click(QWidget *widget, QPoint at);

// Runs the event loop until the condition holds (at most timeoutMs: a
// generous deadline, since a loaded machine under a sanitizer is slow).
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 60000);

// Makes the window the active one again and waits until it is: keys go to
// the active window, and an intake slow enough to show the busy dialog
// leaves none active on the offscreen platform when the dialog closes.
bool activate(QWidget *window);

}  // namespace guitest
