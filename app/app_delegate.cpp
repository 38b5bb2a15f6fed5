/*
 * Centres the window at launch, provided one was set before.
 */
#include "app/app_delegate.h"

namespace app {

void AppDelegate::applicationDidFinishLaunching() {
    if (window_ != nullptr) window_->center();
}

void AppDelegate::applicationWillTerminate() {}

}  // namespace app
