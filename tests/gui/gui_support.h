// Stand-ins for the services a window test steers (panels, browser, log),
// and helpers that act on the real window as a user would.
#pragma once

#include <gtest/gtest.h>

#include <QLocale>
#include <QPoint>
#include <QTemporaryDir>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/panels.h"
#include "platform/qt/main_window_layout.h"
#include "platform/qt/shell.h"
#include "platform/services.h"

class QWidget;

namespace guitest {

// Open panels answered from a queue (later, on the event loop, like a
// sheet); alerts recorded and dismissed at once.
class FakePanels : public platform::Panels {
public:
    struct Answer {
        int result = platform::ModalResponseOK;
        std::vector<std::string> paths;
    };
    struct Request {
        platform::OpenPanelOptions options;
    };

    std::deque<Answer> answers;
    std::vector<Request> requests;
    std::vector<std::string> alerts;  // the messages, in order
    std::vector<std::string> informativeTexts;  // beside each message; "" for none

    void beginOpenPanelSheet(platform::Window *window, const platform::OpenPanelOptions &options,
                             std::function<void(int, std::vector<std::string>)> completion) override;
    int runAlertPanel(const std::string &title, const std::string &message, const std::string &defaultButton,
                      const std::string &alternateButton) override;
    int runInformativeAlertPanel(const std::string &title, const std::string &message,
                                 const std::string &informativeText, const std::string &defaultButton,
                                 const std::string &alternateButton) override;
};

class RecordingWorkspace : public platform::Workspace {
public:
    std::vector<std::string> urls, folders;
    bool openURL(const std::string &url) override {
        urls.push_back(url);
        return true;
    }
    bool openFolder(const std::string &path) override {
        folders.push_back(path);
        return true;
    }
};

class RecordingLog : public platform::SystemLog {
public:
    std::vector<std::string> lines;
    void log(const std::string &line) override { lines.push_back(line); }
};

// A test of the real window, with the panels, the browser and the log
// stood in for. start() opens the window and waits until it is shown.
class WindowTest : public ::testing::Test {
protected:
    void start(std::string helpBase = "https://help.example.org/mp3mill/");
    const platform::qt::MainWindowLayout::Widgets &w() { return shell->layout().widgets(); }
    app::MainWindowController &controller() { return shell->controller(); }

    // The window's language; English unless a test chooses another before start().
    QLocale locale{QLocale::English, QLocale::UnitedStates};
    // The settings file of the test's runs (never the user's own), empty at first.
    QTemporaryDir settingsDir;
    QString settingsFile() const { return settingsDir.filePath(QStringLiteral("settings.ini")); }
    FakePanels panels;
    RecordingWorkspace workspace;
    RecordingLog log;
    std::unique_ptr<platform::qt::Shell> shell;
};

// Which state view the window shows: 1, 2 or 3; 0 when none or several.
int shownState(const platform::qt::MainWindowLayout &layout);

// A drag of the files entering, moving over and dropped on the widget.
void dropFiles(QWidget *target, const std::vector<std::filesystem::path> &files);

// A left click at a point of the widget.
void click(QWidget *widget, QPoint at);

// Runs the event loop until the condition holds (at most timeoutMs).
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 20000);

}  // namespace guitest
