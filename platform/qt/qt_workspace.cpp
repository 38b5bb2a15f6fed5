#include "platform/qt/qt_workspace.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace platform::qt {

bool QtWorkspace::openURL(const std::string &url) {
    const QUrl address(QString::fromStdString(url));
    return address.isValid() && QDesktopServices::openUrl(address);
}

bool QtWorkspace::openFolder(const std::string &path) {
    // The path's bytes as the file system has them, whatever the locale.
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(bytes)));
}

}  // namespace platform::qt
