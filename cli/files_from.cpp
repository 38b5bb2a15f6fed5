/*
 * Reads a path list whole, cuts it into entries, and derives an intake folder from a path's text
 * alone, without checking that a listed file exists.
 */
#include "cli/files_from.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cli {

std::optional<std::vector<std::string>> readFileList(const std::string &file, bool nullSeparated,
                                                     std::string &error) {
    const bool standardInput = file == "-";
    FILE *in = standardInput ? stdin : std::fopen(file.c_str(), "rb");
    if (in == nullptr) {
        error = file + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    const bool failed = std::ferror(in) != 0;
    // Saved before fclose, which may change errno.
    const int readError = errno;
    if (!standardInput) std::fclose(in);
    if (failed) {
        error = (standardInput ? std::string("standard input") : file) + ": " + std::strerror(readError);
        return std::nullopt;
    }
    std::vector<std::string> paths;
    const char separator = nullSeparated ? '\0' : '\n';
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(separator, start);
        // A last entry without a separator still counts; start then becomes size + 1 and ends the
        // loop.
        if (end == std::string::npos) end = text.size();
        std::string entry = text.substr(start, end - start);
        start = end + 1;
        // NUL-separated names are kept byte for byte, as a file name may itself start with '#' or
        // end in a carriage return.
        if (!nullSeparated) {
            if (!entry.empty() && entry.back() == '\r') entry.pop_back();  // a playlist saved on Windows
            if (!entry.empty() && entry.front() == '#') continue;
        }
        if (!entry.empty()) paths.push_back(std::move(entry));
    }
    return paths;
}

joblist::IntakeFile listedFile(const std::string &path) {
    joblist::IntakeFile file{path, ""};
    if (path.empty() || path.front() == '/') return file;
    std::string folder;
    std::size_t start = 0;
    for (std::size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
        const std::string part = path.substr(start, slash - start);
        // Empty and "." parts add nothing: "./Album//CD1/01.flac" gives "Album/CD1". The file name
        // stays out because no slash follows it.
        if (part.empty() || part == ".") continue;
        // One ".." among the folders drops them all, so "A/../B/x.flac" gets no folder.
        if (part == "..") return file;
        folder += (folder.empty() ? "" : "/") + part;
    }
    file.relativeFolder = folder;
    return file;
}

}  // namespace cli
