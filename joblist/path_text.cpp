#include "joblist/path_text.h"

#include <string_view>

namespace joblist {

namespace {

// End of the path once trailing slashes are ignored; a path made of slashes
// alone keeps its first one, so the root stays the root.
std::size_t endWithoutTrailingSlashes(const std::string &path) {
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    return end;
}

// Start of the last component within path[0, end).
std::size_t startOfLastComponent(const std::string &path, std::size_t end) {
    std::size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
    return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the dot that opens the last component's extension, or npos.
// A dot that begins the name (".profile") does not open an extension.
std::size_t extensionDot(const std::string &path, std::size_t end) {
    if (end == 0 || (end == 1 && path[0] == '/')) return std::string::npos;
    std::size_t start = startOfLastComponent(path, end);
    std::size_t dot = path.rfind('.', end - 1);
    if (dot == std::string::npos || dot <= start) return std::string::npos;
    return dot;
}

}  // namespace

std::string lastPathComponent(const std::string &path) {
    std::size_t end = endWithoutTrailingSlashes(path);
    if (end == 1 && path[0] == '/') return {};
    std::size_t start = startOfLastComponent(path, end);
    return path.substr(start, end - start);
}

std::string stringByDeletingLastPathComponent(const std::string &path) {
    std::size_t end = endWithoutTrailingSlashes(path);
    if (end == 0) return {};
    if (end == 1 && path[0] == '/') return "/";
    std::size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos) return {};
    // Slashes in a row count as one separator.
    while (slash > 0 && path[slash - 1] == '/') --slash;
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string stringByAppendingPathComponent(const std::string &base, const std::string &component) {
    std::size_t first = 0;
    while (first < component.size() && component[first] == '/') ++first;
    std::string_view rest(component.data() + first, component.size() - first);
    if (base.empty()) return std::string(rest);
    std::size_t end = endWithoutTrailingSlashes(base);
    std::string joined = base.substr(0, end);
    if (rest.empty()) return joined;
    if (joined.back() != '/') joined += '/';
    joined += rest;
    return joined;
}

std::string pathExtension(const std::string &path) {
    std::size_t end = endWithoutTrailingSlashes(path);
    std::size_t dot = extensionDot(path, end);
    if (dot == std::string::npos) return {};
    return path.substr(dot + 1, end - dot - 1);
}

std::string stringByDeletingPathExtension(const std::string &name) {
    std::size_t end = endWithoutTrailingSlashes(name);
    std::size_t dot = extensionDot(name, end);
    return name.substr(0, dot == std::string::npos ? end : dot);
}

}  // namespace joblist
