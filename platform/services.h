// Application services: timers, localized strings, the system log, the
// browser, the busy indicator, file removal.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class Panels;
class DrawerFactory;
class Notifications;
class LauncherProgress;
class PreferencesPanel;
class SettingsStore;

class Timer {
public:
    virtual ~Timer() = default;
    // The timer never fires again; repeated calls do nothing.
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

class Timers {
public:
    virtual ~Timers() = default;
    // A repeating timer on the main thread; it also fires while a modal
    // panel or alert is up.
    virtual std::shared_ptr<Timer> scheduledRepeatingTimer(double intervalSeconds,
                                                           std::function<void()> tick) = 0;
};

class Localization {
public:
    virtual ~Localization() = default;
    // The text for key in the application's string table, or the key itself
    // when the table lacks it.
    virtual std::string localizedString(const std::string &key) = 0;
    // The text in capitals, by the rules of the user's current locale.
    virtual std::string uppercaseWithCurrentLocale(const std::string &text) = 0;
    // The language the window speaks, as a two-letter code ("en", "de").
    virtual std::string languageCode() const = 0;
};

class SystemLog {
public:
    virtual ~SystemLog() = default;
    // One line per message, no levels.
    virtual void log(const std::string &line) = 0;
};

class Workspace {
public:
    virtual ~Workspace() = default;
    // Opens a web address in the user's default browser.
    virtual bool openURL(const std::string &url) = 0;
    // Shows a folder (a path, as the file system's bytes) in the desktop's
    // file manager.
    virtual bool openFolder(const std::string &path) = 0;
};

class BusyIndicator {
public:
    virtual ~BusyIndicator() = default;
    // Runs work to its end on another thread while the window keeps
    // repainting (the user's input waits until it is done), showing that the
    // application is busy once it takes longer than half a second.
    virtual void runWhileBusy(const std::function<void()> &work) = 0;
};

class FileService {
public:
    virtual ~FileService() = default;
    // Removes a file (a path, as the file system's bytes); false, with the
    // reason in words in error, when it cannot (a missing file included).
    virtual bool removeFile(const std::string &path, std::string &error) = 0;
};

// Everything the window logic reaches beyond its outlets.
struct Services {
    Panels *panels = nullptr;
    Timers *timers = nullptr;
    Localization *localization = nullptr;
    SystemLog *log = nullptr;
    Workspace *workspace = nullptr;
    DrawerFactory *drawers = nullptr;
    BusyIndicator *busy = nullptr;  // none: the work runs on the calling thread
    FileService *files = nullptr;
    PreferencesPanel *preferences = nullptr;  // none: no preferences dialog
    SettingsStore *settings = nullptr;        // none: nothing is kept between runs
    Notifications *notifications = nullptr;   // none: no desktop notifications
    LauncherProgress *launcher = nullptr;     // none: no progress on the task bar
};

}  // namespace platform
