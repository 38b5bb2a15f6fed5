// The tags of a source that output names can be made from, as the probe
// read them (raw text; "" where the source has none).
#pragma once

#include <string>

struct AVDictionary;

namespace joblist {

struct TrackTags {
    std::string title;
    std::string artist;
    std::string albumArtist;
    std::string album;
    std::string track;  // as written: "3", "03", "3/12"
    std::string disc;   // as written: "1", "1/2"
    std::string date;   // as written: "2019", "2019-05-01"
    std::string genre;
    bool operator==(const TrackTags &) const = default;
};

// The naming tags of an FFmpeg dictionary (keys matched in any letter case,
// as FFmpeg's demuxers name them: "album_artist", "track", "disc", "date").
TrackTags trackTagsFrom(const AVDictionary *tags);

}  // namespace joblist
