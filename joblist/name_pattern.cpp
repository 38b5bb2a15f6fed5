/*
 * Turns a pattern text into a list of pieces once, then joins those pieces with a source's tags
 * for each name. parse cuts the text into literals, separators and fields, or stops at the first
 * error; render walks the pieces in order, gathers one component at a time and closes it at each
 * separator and at the end. Slashes in tag values become dashes, so only the pattern's own
 * separators make folders. render changes nothing in the pattern, so one pattern can serve many
 * sources.
 */
#include "joblist/name_pattern.h"

#include <algorithm>
#include <cctype>

namespace joblist {

namespace {

std::string trimmed(const std::string &text) {
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    auto begin = std::find_if_not(text.begin(), text.end(), space);
    // The backward search stops at begin, so a text of nothing but whitespace gives an empty
    // string instead of letting the two ends cross.
    auto end = std::find_if_not(text.rbegin(), std::string::const_reverse_iterator(begin), space).base();
    return std::string(begin, end);
}

// A tag value as one piece of a name: never a separator, never a NUL.
std::string asData(std::string value) {
    for (char &c : value)
        if (c == '/' || c == '\0') c = '-';
    return value;
}

// The number a track or disc tag starts with ("3/12" gives 3, "03" gives 3);
// nothing when it starts with none.
std::string numberOf(const std::string &tag, int width) {
    const std::string text = trimmed(tag);
    std::size_t end = 0;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end == 0) return {};
    std::string digits = text.substr(0, end);
    // Leading zeros go before the padding is added, so "007" with width 2 becomes "7" and then
    // "07". The limit of size - 1 keeps one digit when all are zeros: "000" gives "0". A number
    // longer than the width stays whole.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

// The first four digits in a row of a date ("2019-05-01", "May 2019").
std::string yearOf(const std::string &date) {
    // Adding to i, rather than subtracting from the unsigned size, keeps a date shorter than four
    // characters from wrapping round.
    for (std::size_t i = 0; i + 4 <= date.size(); ++i) {
        const bool four = std::all_of(date.begin() + static_cast<std::ptrdiff_t>(i),
                                      date.begin() + static_cast<std::ptrdiff_t>(i + 4),
                                      [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
        if (four) return date.substr(i, 4);
    }
    return {};
}

std::string orElse(const std::string &tag, const char *fallback) {
    const std::string value = trimmed(tag);
    return value.empty() ? std::string(fallback) : value;
}

}  // namespace

std::string withoutDotName(std::string component) {
    // Whole dot names are caught first, since replacing only the first character would turn ".."
    // into "_.". Other names keep their length: ".live" becomes "_live".
    if (component.empty() || component == "." || component == "..") return "_";
    if (component[0] == '.') component[0] = '_';
    return component;
}

std::variant<NamePattern, PatternError> NamePattern::parse(std::string_view text) {
    // The same names stand in kPatternFields in the header. A new field needs an entry in both, a
    // Field value and a case in render.
    static const std::pair<std::string_view, Field> kFields[] = {
        {"title", Field::Title}, {"artist", Field::Artist}, {"albumartist", Field::AlbumArtist},
        {"album", Field::Album}, {"track", Field::Track},   {"disc", Field::Disc},
        {"year", Field::Year},   {"genre", Field::Genre},   {"stem", Field::Stem},
        {"folder", Field::Folder}};
    NamePattern pattern;
    pattern.text_ = std::string(text);
    std::string literal;
    const auto flush = [&] {
        if (!literal.empty()) pattern.pieces_.push_back({Field::Literal, std::move(literal), 0});
        // A moved-from string has no promised content, so it is emptied before the next literal is
        // gathered.
        literal.clear();
    };
    bool anyField = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/') {
            flush();
            pattern.pieces_.push_back({Field::Separator, {}, 0});
            continue;
        }
        if (c != '{') {
            literal += c;
            continue;
        }
        // Everything up to the first } belongs to the field, so a slash or a second { before it is
        // refused as part of the name or width.
        const std::size_t close = text.find('}', i + 1);
        if (close == std::string_view::npos)
            return PatternError{"the name pattern has a { without its }"};
        const std::string_view inside = text.substr(i + 1, close - i - 1);
        // Without a colon this is npos and the name is all of inside. {track:02} splits into
        // "track" and "02", which gives width 2.
        const std::size_t colon = inside.find(':');
        const std::string_view name = inside.substr(0, colon);
        const auto known = std::find_if(std::begin(kFields), std::end(kFields),
                                        [&](const auto &f) { return f.first == name; });
        if (known == std::end(kFields))
            return PatternError{"unknown field {" + std::string(name) + "} in the name pattern"};
        int width = 0;
        if (colon != std::string_view::npos) {
            const std::string_view format = inside.substr(colon + 1);
            const bool number = known->second == Field::Track || known->second == Field::Disc;
            if (!number || format.size() != 2 || format[0] != '0' || format[1] < '1' || format[1] > '9')
                return PatternError{"{" + std::string(inside) + "}: only {track} and {disc} take a width, as {track:02}"};
            width = format[1] - '0';
        }
        flush();
        pattern.pieces_.push_back({known->second, {}, width});
        anyField = true;
        // Moves to the closing brace; the loop's own step then passes it.
        i = close;
    }
    flush();
    if (!anyField) return PatternError{"the name pattern has no field, so every file would get the same name"};
    return pattern;
}

std::string NamePattern::render(const NameSource &source) const {
    const TrackTags &t = source.tags;
    std::string path, component;
    // An empty last component still goes through when path is empty, so the pattern {track} for a
    // source without a track number gives "_" and the result is never an empty string.
    const auto endComponent = [&](bool last) {
        // Separators in a row, or one at either end, make no empty folder;
        // after a trailing one the last folder is the file's name.
        if (component.empty() && (!last || !path.empty())) return;
        if (!path.empty()) path += '/';
        // A number left out ("{track:02} {title}" without a track) leaves
        // no stray space at the start or end.
        path += withoutDotName(trimmed(component));
        component.clear();
    };
    for (const Piece &piece : pieces_) {
        switch (piece.field) {
        case Field::Literal: component += piece.literal; break;
        case Field::Separator: endComponent(false); break;
        case Field::Title: component += asData(orElse(t.title, source.stem.c_str())); break;
        case Field::Artist: component += asData(orElse(t.artist, "Unknown Artist")); break;
        case Field::AlbumArtist:
            // The test is on the trimmed value, so an album artist of spaces alone also gives way
            // to the artist.
            component += asData(orElse(trimmed(t.albumArtist).empty() ? t.artist : t.albumArtist, "Unknown Artist"));
            break;
        case Field::Album: component += asData(orElse(t.album, "Unknown Album")); break;
        case Field::Track: component += asData(numberOf(t.track, piece.width)); break;
        case Field::Disc: component += asData(numberOf(t.disc, piece.width)); break;
        // yearOf returns four digits or nothing, so there is no separator to replace.
        case Field::Year: component += yearOf(t.date); break;
        case Field::Genre: component += asData(orElse(t.genre, "Unknown Genre")); break;
        case Field::Stem: component += asData(source.stem); break;
        case Field::Folder: component += asData(source.folder); break;
        }
    }
    endComponent(true);
    return path;
}

std::string patternProblem(std::string_view text) {
    // Runs the full parse and drops the pattern, so this check and a later parse of the same text
    // agree.
    const auto parsed = NamePattern::parse(text);
    if (const auto *error = std::get_if<PatternError>(&parsed)) return error->message;
    return "";
}

}  // namespace joblist
