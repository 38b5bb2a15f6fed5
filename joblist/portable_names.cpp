/*
 * Makes names fit the rules of the target file system and builds keys that show when two paths
 * would clash there. cleanComponent works on one name, and cleanRelativePath applies it to each
 * part between slashes; collisionKey folds letter case and utf16Units counts length. Where they
 * read characters, sequenceLength checks the bytes first, so a byte that is not valid UTF-8 is
 * handled alone. Under Posix rules a name keeps its bytes apart from slashes, NULs, a leading dot
 * and what exceeds the length limit, and the key is the path itself.
 */
#include "joblist/portable_names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "joblist/name_pattern.h"

namespace joblist {

namespace {

// Length of the valid UTF-8 sequence at s[i] (1 to 4), or 0 when none
// starts there (no overlong forms, no surrogates, nothing past U+10FFFF).
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) return 1;
    std::size_t length = 0;
    // Only the second byte's range ever narrows: E0 and F0 raise its start to shut out overlong
    // forms, ED lowers its end to shut out surrogates, and F4 lowers it to stop at U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;
        if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length is tested first, so the reads of later bytes stay inside s.
    if (s.size() - i < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
    return length;
}

// Needs a length that sequenceLength returned for this position, not 0. The bytes C3 89 give 3 <<
// 6 | 9 = 0xC9.
uint32_t decode(std::string_view s, std::size_t i, std::size_t length) {
    const auto b = [&](std::size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(s[i + k])); };
    switch (length) {
    case 1: return b(0);
    case 2: return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    case 3: return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    default: return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    }
}

void encode(uint32_t c, std::string &out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Covers ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic; other characters come back
// unchanged. 0xD7 is the multiplication sign and 0x3A2 is unassigned, so both are left out of
// their ranges.
uint32_t lowerCase(uint32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c | 1;  // upper case even, lower case odd
    // Here the upper case is odd: 0x139 becomes 0x13A, and 0x13A stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

bool forbiddenOnPortable(unsigned char c) {
    return c < 0x20 || c == 0x7F || std::string_view("\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos;
}

bool reservedDeviceName(std::string_view base) {
    std::string upper(base);
    for (char &c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
    if (std::find(kPlain.begin(), kPlain.end(), upper) != kPlain.end()) return true;
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
           upper[3] <= '9';
}

// At most maxBytes bytes, never ending inside a character.
std::string cutToBytes(std::string text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[end] is the first byte to go. If it continues a character, the cut moves back to that
    // character's lead byte: 61 C3 A9 cut to 2 bytes leaves only 61.
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

void dropTrailingDotsAndSpaces(std::string &text) {
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
}

}  // namespace

std::string cleanComponent(const std::string &component, NameRules rules, std::size_t maxBytes) {
    std::string name;
    if (rules == NameRules::Portable) {
        for (std::size_t i = 0; i < component.size();) {
            const std::size_t length = sequenceLength(component, i);
            if (length == 0 || (length == 1 && forbiddenOnPortable(static_cast<unsigned char>(component[i])))) {
                name += '_';
                i += length == 0 ? 1 : length;
                continue;
            }
            name.append(component, i, length);
            i += length;
        }
        // Comes before the device-name test, so that "CON." is seen as "CON" and becomes "CON_".
        dropTrailingDotsAndSpaces(name);
        const std::size_t dot = name.find('.');
        // The underscore goes before the first dot, since the name counts as reserved whatever
        // follows it: "con.txt" becomes "con_.txt".
        if (reservedDeviceName(std::string_view(name).substr(0, dot))) name.insert(dot == std::string::npos ? name.size() : dot, 1, '_');
    } else {
        name = component;
        for (char &c : name)
            if (c == '/' || c == '\0') c = '-';
    }
    name = cutToBytes(std::move(name), maxBytes);
    // The cut may have left a dot or space at the end that was inside the name before.
    if (rules == NameRules::Portable) dropTrailingDotsAndSpaces(name);
    return withoutDotName(std::move(name));
}

std::string cleanRelativePath(const std::string &path, NameRules rules) {
    std::string out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        // Empty parts are skipped, so "a//b/" gives "a/b" and a leading slash disappears.
        if (slash > start) {
            if (!out.empty()) out += '/';
            out += cleanComponent(path.substr(start, slash - start), rules);
        }
        start = slash + 1;
    }
    return out;
}

std::string collisionKey(const std::string &path, NameRules rules) {
    if (rules == NameRules::Posix) return path;
    std::string key;
    // lowerCase keeps each character's UTF-8 length, so the key is exactly as long as the path.
    key.reserve(path.size());
    for (std::size_t i = 0; i < path.size();) {
        const std::size_t length = sequenceLength(path, i);
        if (length == 0) {
            key += path[i++];
            continue;
        }
        encode(lowerCase(decode(path, i, length)), key);
        i += length;
    }
    return key;
}

std::size_t utf16Units(const std::string &text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        // Characters past U+FFFF take a surrogate pair, so a four-byte sequence counts 2; an
        // invalid byte counts 1.
        units += length == 4 ? 2 : 1;
        i += length == 0 ? 1 : length;
    }
    return units;
}

}  // namespace joblist
