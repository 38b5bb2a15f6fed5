// Output names made from a source's tags: "{albumartist}/{album}/{track:02}
// {title}". A pattern is parsed once (an unknown field is an error naming
// it) and rendered per job into the output's path below its folder.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "joblist/track_tags.h"

namespace joblist {

// The fields a pattern may use, in the order the help lists them.
inline constexpr const char *kPatternFields[] = {"title", "artist", "albumartist", "album", "track",
                                                 "disc",  "year",   "genre",       "stem",  "folder"};

// What a pattern is rendered from: the tags, and the source's own names.
struct NameSource {
    TrackTags tags;
    std::string stem;    // the source's file name without its extension
    std::string folder;  // the name of the folder the source is in
};

// Why a pattern cannot be used; message is one line for the user.
struct PatternError {
    std::string message;
};

class NamePattern {
public:
    // {field} or, for track and disc, {field:0N} (zero-padded to N digits).
    // A / separates folders; every other character is kept as written.
    static std::variant<NamePattern, PatternError> parse(std::string_view text);

    // The output's path below its folder, without an extension: components
    // joined by '/'. Tag values are data, never paths: '/' and NUL in a
    // value become '-'; a component that comes out empty, "." or ".." is
    // "_", and one that starts with a dot gets '_' in its place. Missing
    // tags read "Unknown Artist", "Unknown Album", "Unknown Genre"; a
    // missing title is the stem; a missing number is nothing.
    std::string render(const NameSource &source) const;

    const std::string &text() const { return text_; }

private:
    enum class Field { Literal, Separator, Title, Artist, AlbumArtist, Album, Track, Disc, Year, Genre, Stem, Folder };
    struct Piece {
        Field field = Field::Literal;
        std::string literal;  // Literal only
        int width = 0;        // zero padding of a number
    };
    std::string text_;
    std::vector<Piece> pieces_;
};

// Checks a pattern: "" when it can be used, else the reason.
std::string patternProblem(std::string_view text);

// A path component made safe as the pattern's rule says (empty, "." and
// ".." become "_"; a leading dot becomes '_').
std::string withoutDotName(std::string component);

}  // namespace joblist
