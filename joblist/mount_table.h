// Which file system a folder is on, from the mount table: statfs cannot
// tell one FUSE file system from another, the mount table names them
// ("fuseblk", "fuse.exfat").
#pragma once

#include <string>
#include <string_view>

#include "joblist/portable_names.h"

namespace joblist {

// The file-system type of the mount that holds path (an absolute, resolved
// path), as one line of /proc/self/mountinfo text names it: "ext4", "vfat",
// "fuseblk", "fuse.exfat". "" when no line holds it.
std::string fileSystemTypeIn(std::string_view mountinfo, const std::string &path);

// True for the types whose names follow the FAT rules: vfat, msdos, exfat,
// ntfs, ntfs3, and FUSE mounts of them (fuseblk, which is how ntfs-3g and
// exfat-fuse mount block devices, and fuse subtypes naming fat, exfat or ntfs).
bool isPortableFileSystemType(const std::string &type);

// The rules for names in folder, from this process's mount table. A folder
// not yet made is judged by the nearest one above it that exists. Posix when
// the table cannot be read.
NameRules nameRulesForFolder(const std::string &folder);

}  // namespace joblist
