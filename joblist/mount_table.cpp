/*
 * Finds the mount that holds a folder and turns its file-system type into naming rules.
 * nameRulesForFolder climbs to a folder that exists, resolves it and hands the path with the whole
 * mount table to fileSystemTypeIn, whose answer isPortableFileSystemType judges. The table is read
 * afresh on each call and nothing is kept in between. A failure to resolve the path or to open the
 * table gives Posix.
 */
#include "joblist/mount_table.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace joblist {

namespace {

// mountinfo writes space, tab, newline and backslash in paths as \ooo.
std::string unescaped(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The first digit stops at 3 because \377 is 255, the largest byte; \040 gives 0*64 + 4*8
        // + 0 = 32, a space. A backslash without three such digits is kept as it is.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7' &&
            field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start < line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start) out.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The prefix must end at a component boundary: /mnt/usb holds /mnt/usb/x but not /mnt/usb2. The
// root is tested apart because the character after its slash is not another slash.
bool holds(const std::string &mountPoint, const std::string &path) {
    if (mountPoint == "/") return true;
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

}  // namespace

std::string fileSystemTypeIn(std::string_view mountinfo, const std::string &path) {
    // The last matching line wins: a later mount over the same point hides
    // the earlier one, and a deeper mount point is more specific.
    std::string type;
    std::size_t bestLength = 0;
    bool found = false;
    std::size_t start = 0;
    while (start < mountinfo.size()) {
        const std::size_t end = std::min(mountinfo.find('\n', start), mountinfo.size());
        const std::vector<std::string_view> w = words(mountinfo.substr(start, end - start));
        start = end + 1;
        // id parent major:minor root mount-point options [optional...] - type source super-options
        if (w.size() < 7) continue;
        // The optional fields vary in number, so the type is found from the dash: in "36 35 8:1 /
        // /mnt/usb rw shared:1 - vfat /dev/sdb1 rw" the dash is word 7 and vfat word 8, counted
        // from 0.
        std::size_t dash = 6;
        while (dash < w.size() && w[dash] != "-") ++dash;
        if (dash + 1 >= w.size()) continue;
        const std::string mountPoint = unescaped(w[4]);
        if (!holds(mountPoint, path) || (found && mountPoint.size() < bestLength)) continue;
        bestLength = mountPoint.size();
        found = true;
        type = std::string(w[dash + 1]);
    }
    return type;
}

bool isPortableFileSystemType(const std::string &type) {
    static const char *const kKernel[] = {"vfat", "msdos", "exfat", "ntfs", "ntfs3", "fuseblk"};
    for (const char *known : kKernel)
        if (type == known) return true;
    std::string subtype;
    if (type.starts_with("fuse.")) subtype = type.substr(5);
    else if (type.starts_with("fuseblk.")) subtype = type.substr(8);
    else return false;
    // "fuse.exfat" leaves "exfat", which contains "fat"; "fuse.sshfs" matches neither.
    return subtype.find("fat") != std::string::npos || subtype.find("ntfs") != std::string::npos;
}

NameRules nameRulesForFolder(const std::string &folder) {
    std::error_code error;
    std::filesystem::path existing = std::filesystem::absolute(folder, error);
    if (error) return NameRules::Posix;
    while (!std::filesystem::exists(existing, error) && existing.has_relative_path()) existing = existing.parent_path();
    // The table lists mount points with symbolic links resolved, so a link into another mount has
    // to be followed before prefixes are compared.
    const std::filesystem::path resolved = std::filesystem::canonical(existing, error);
    if (error) return NameRules::Posix;
    std::ifstream table("/proc/self/mountinfo");
    if (!table) return NameRules::Posix;
    std::ostringstream text;
    text << table.rdbuf();
    return isPortableFileSystemType(fileSystemTypeIn(text.str(), resolved.string())) ? NameRules::Portable
                                                                                      : NameRules::Posix;
}

}  // namespace joblist
