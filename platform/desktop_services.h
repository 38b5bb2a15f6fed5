// What the window tells the desktop around it: a notification when a batch
// ends behind other windows, the progress on the task bar, and the hand-over
// of files from a second start to the window already running.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class Notifications {
public:
    virtual ~Notifications() = default;
    // Shows a desktop notification with one action button (actionLabel);
    // onAction is called, on the main thread, when the user clicks it.
    // Nothing is shown, and false returned, when no notification service
    // runs.
    virtual bool notify(const std::string &title, const std::string &body, const std::string &actionLabel,
                        std::function<void()> onAction) = 0;
};

class LauncherProgress {
public:
    virtual ~LauncherProgress() = default;
    // The application's task bar entry shows fraction (0..1) of the work
    // done and the number of files left.
    virtual void show(double fraction, int64_t filesLeft) = 0;
    // The entry shows neither any more.
    virtual void clear() = 0;
};

// One window per user session: the first start takes the session's name
// and receives the files of every later start.
class SingleInstance {
public:
    virtual ~SingleInstance() = default;
    // Makes this process the one instance; the files of later starts go to
    // receive, on the main thread. False when another process is it.
    virtual bool claim(std::function<void(std::vector<std::string> paths)> receive) = 0;
    // Hands the files (absolute paths, as the file system's bytes) to the
    // instance running; false when none took them.
    virtual bool handOver(const std::vector<std::string> &paths) = 0;
};

}  // namespace platform
