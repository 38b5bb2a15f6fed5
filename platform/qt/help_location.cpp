#include "platform/qt/help_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace platform::qt {

namespace {

constexpr const char *kPage = "how-to-convert-mp3.html";

std::string withSlash(std::string base) {
    if (base.empty() || base.back() != '/') base += '/';
    return base;
}

std::string folderUrl(const QString &folder) {
    return withSlash(QUrl::fromLocalFile(QDir::cleanPath(folder)).toString(QUrl::FullyEncoded).toStdString());
}

}  // namespace

std::string helpBaseUrl() {
    const std::string configured = MP3MILL_HELP_BASE_URL;
    if (!configured.empty()) return withSlash(configured);
    // Installed: share/mp3mill/help beside the bin folder of the executable.
    if (QCoreApplication::instance() != nullptr) {
        const QString installed =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(MP3MILL_HELP_RELATIVE_DIR));
        if (QFileInfo::exists(QDir(installed).filePath(QLatin1String(kPage)))) return folderUrl(installed);
    }
    // Run from the build tree.
    return folderUrl(QStringLiteral(MP3MILL_SOURCE_HELP_DIR));
}

}  // namespace platform::qt
