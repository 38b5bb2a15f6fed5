/*
 * Copies the naming tags out of an FFmpeg dictionary into strings that TrackTags owns, trying
 * several spellings of a key where formats differ. Values stay as written, so "3/12" is not split
 * here.
 */
#include "joblist/track_tags.h"

extern "C" {
#include <libavutil/dict.h>
}

namespace joblist {

namespace {

// The order of keys is their priority, and an empty value counts as missing: with "date" empty and
// "year" set to "2019", the result is "2019".
std::string valueOf(const AVDictionary *tags, std::initializer_list<const char *> keys) {
    for (const char *key : keys) {
        const AVDictionaryEntry *entry = av_dict_get(tags, key, nullptr, 0);
        if (entry != nullptr && entry->value != nullptr && entry->value[0] != '\0') return entry->value;
    }
    return {};
}

}  // namespace

TrackTags trackTagsFrom(const AVDictionary *tags) {
    TrackTags t;
    if (tags == nullptr) return t;
    t.title = valueOf(tags, {"title"});
    t.artist = valueOf(tags, {"artist"});
    // Vorbis comments and APE tags spell it without the underscore, some
    // taggers with a space.
    t.albumArtist = valueOf(tags, {"album_artist", "albumartist", "album artist"});
    t.album = valueOf(tags, {"album"});
    t.track = valueOf(tags, {"track", "tracknumber"});
    t.disc = valueOf(tags, {"disc", "discnumber"});
    t.date = valueOf(tags, {"date", "year", "originaldate"});
    t.genre = valueOf(tags, {"genre"});
    return t;
}

}  // namespace joblist
