// File URLs (from drops and file dialogs) to file-system paths.
#pragma once

#include <QList>
#include <QUrl>
#include <string>
#include <vector>

class QMimeData;

namespace platform::qt {

// The local path of a file URL as the file system's bytes: percent escapes
// decoded once, no trailing slash (except for the root). Empty for a URL
// that does not name a local file.
std::string pathFromUrl(const QUrl &url);

// The local paths among the URLs, in their order.
std::vector<std::string> pathsFromUrls(const QList<QUrl> &urls);

// The local files a drag carries, in the drag's order; empty when it carries none.
std::vector<std::string> droppedPaths(const QMimeData *mime);

}  // namespace platform::qt
