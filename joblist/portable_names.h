// File names every file system takes. Output names only: a source is never
// renamed.
#pragma once

#include <string>

namespace joblist {

// What the file system under the output folder takes in a name.
enum class NameRules {
    Posix,     // any byte but '/' and NUL (ext4, btrfs, xfs, tmpfs ...)
    Portable,  // FAT, exFAT and NTFS: no \ : * ? " < > | or control
               // characters, no trailing dot or space, no reserved device
               // name, letter case does not tell names apart
};

// One component of an output path as the rules take it. Portable: the
// forbidden characters and bytes that are not UTF-8 become '_', trailing
// dots and spaces go, and a reserved name (CON, PRN, AUX, NUL, COM1-9,
// LPT1-9, with any extension) gets '_' appended. Every rule: at most
// maxBytes bytes (cut at a character boundary), never empty, ".", ".." or
// starting with a dot.
std::string cleanComponent(const std::string &component, NameRules rules, std::size_t maxBytes = 255);

// Every '/'-separated component of a relative path cleaned.
std::string cleanRelativePath(const std::string &path, NameRules rules);

// The text two names share when the file system does not tell them apart:
// the name itself under Posix, its letters in one case under Portable
// (ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters).
std::string collisionKey(const std::string &path, NameRules rules);

// The UTF-16 code units of a UTF-8 text (a byte that is not UTF-8 counts one).
std::size_t utf16Units(const std::string &text);

}  // namespace joblist
