#pragma once

#include "platform/views.h"

namespace app {

// The application delegate: centres the main window at launch; closing the
// last window quits.
class AppDelegate {
public:
    platform::Window *window() const { return window_; }
    void setWindow(platform::Window *window) { window_ = window; }

    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }

private:
    platform::Window *window_ = nullptr;
};

}  // namespace app
