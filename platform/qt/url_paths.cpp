#include "platform/qt/url_paths.h"

#include <QByteArray>
#include <QMimeData>

namespace platform::qt {

std::string pathFromUrl(const QUrl &url) {
    if (!url.isLocalFile()) return {};
    // The escapes (%20, %23, %25, ...) are decoded exactly once, straight to
    // bytes: going through QString would turn a name that is not valid UTF-8
    // (%E9 from a Latin-1 folder) into U+FFFD and miss the file.
    std::string path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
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
