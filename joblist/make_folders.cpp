#include "joblist/make_folders.h"

#include <sys/stat.h>

#include <cerrno>

namespace joblist {

namespace {

bool isFolder(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool makeFolders(const std::string &folder) {
    if (folder.empty() || isFolder(folder)) return true;
    // Parents first, from the deepest one that is missing.
    const std::size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeFolders(folder.substr(0, slash))) return false;
    if (::mkdir(folder.c_str(), 0777) == 0) return true;
    // EEXIST: made by someone else between the test and the mkdir.
    if (errno == EEXIST && isFolder(folder)) return true;
    if (errno == EEXIST) errno = ENOTDIR;
    return false;
}

}  // namespace joblist
