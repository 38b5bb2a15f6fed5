/*
 * Chooses the base address of the help: a configured address wins, then the installed folder if it
 * really holds the page, and last the source tree's folder.
 */
#include "platform/qt/help_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "platform/help_page.h"

namespace platform::qt {

namespace {

std::string folderUrl(const QString &folder) {
    // FullyEncoded turns a space in the path into %20, so the result stays a valid URL.
    return withClosingSlash(QUrl::fromLocalFile(QDir::cleanPath(folder)).toString(QUrl::FullyEncoded).toStdString());
}

}  // namespace

std::string helpBaseUrl() {
    const std::string configured = MP3MILL_HELP_BASE_URL;
    if (!configured.empty()) return withClosingSlash(configured);
    // Installed: share/mp3mill/help beside the bin folder of the executable.
    if (QCoreApplication::instance() != nullptr) {
        // applicationDirPath needs the application object, hence the check before it.
        const QString installed =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(MP3MILL_HELP_RELATIVE_DIR));
        if (QFileInfo::exists(QDir(installed).filePath(QLatin1String(kHelpPage)))) return folderUrl(installed);
    }
    // Run from the build tree.
    return folderUrl(QStringLiteral(MP3MILL_SOURCE_HELP_DIR));
}

}  // namespace platform::qt
