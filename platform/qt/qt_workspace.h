// Opening a web address in the user's default browser, and a folder in the
// desktop's file manager.
#pragma once

#include "platform/services.h"

namespace platform::qt {

class QtWorkspace : public Workspace {
public:
    bool openURL(const std::string &url) override;
    bool openFolder(const std::string &path) override;
};

}  // namespace platform::qt
