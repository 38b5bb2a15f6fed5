// Opening a web address in the user's default browser.
#pragma once

#include "platform/services.h"

namespace platform::qt {

class QtWorkspace : public Workspace {
public:
    bool openURL(const std::string &url) override;
};

}  // namespace platform::qt
