#include "platform/qt/url_paths.h"

#include <QFile>
#include <QMimeData>

namespace platform::qt {

std::string pathFromUrl(const QUrl &url) {
    if (!url.isLocalFile()) return {};
    // toLocalFile() decodes the escapes (%20, %23, %25, ...) exactly once;
    // encodeName() gives the bytes the file system knows the name by.
    std::string path = QFile::encodeName(url.toLocalFile()).toStdString();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::vector<std::string> pathsFromUrls(const QList<QUrl> &urls) {
    std::vector<std::string> paths;
    for (const QUrl &url : urls) {
        std::string path = pathFromUrl(url);
        if (!path.empty()) paths.push_back(std::move(path));
    }
    return paths;
}

std::vector<std::string> droppedPaths(const QMimeData *mime) {
    if (mime == nullptr || !mime->hasUrls()) return {};
    return pathsFromUrls(mime->urls());
}

}  // namespace platform::qt
