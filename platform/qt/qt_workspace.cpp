#include "platform/qt/qt_workspace.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform::qt {

bool QtWorkspace::openURL(const std::string &url) {
    const QUrl address(QString::fromStdString(url));
    return address.isValid() && QDesktopServices::openUrl(address);
}

}  // namespace platform::qt
