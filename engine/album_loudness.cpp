/*
 * Counts down the entries of each album and, at zero, merges their measures and writes one set of
 * tags to their outputs. Each entry must be reported exactly once, or its album's count never ends
 * at the right call.
 */
#include "engine/album_loudness.h"

#include <syslog.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/replaygain_tags.h"
#include "engine/tag_rewrite.h"

AlbumLoudness::AlbumLoudness(bool enabled, const int32_t *albums, int32_t count) : enabled_(enabled) {
    if (!enabled_ || albums == nullptr || count <= 0) return;
    album_of_.assign(albums, albums + count);
    // Albums {7, 7, -1} give album 7 a count of 2; the third entry belongs to none.
    for (const int32_t album : album_of_)
        if (album >= 0) ++albums_[album].remaining;
}

void AlbumLoudness::entry_ended(int32_t index, LoudnessMeasure &&measure, const std::string &output, bool complete) {
    if (!enabled_ || index < 0 || static_cast<size_t>(index) >= album_of_.size() || album_of_[index] < 0) return;
    std::vector<Member> members;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Album &album = albums_[album_of_[index]];
        // A failed entry (no output) has no audio in the album; an output
        // whose audio went unmeasured leaves the album's loudness unknown.
        album.complete = album.complete && complete && (output.empty() || measure.usable());
        if (album.complete && !output.empty()) album.members.push_back({std::move(measure), output});
        if (--album.remaining > 0) return;
        // Moved out so that the file writes hold no lock; for an incomplete album the local list
        // stays empty and nothing is written.
        if (album.complete) members = std::move(album.members);
        album.members.clear();
    }
    if (!members.empty()) write_album(members);
}

void AlbumLoudness::write_album(std::vector<Member> &members) {
    LoudnessMeasure album;
    for (Member &member : members) album.merge(std::move(member.measure));
    if (!album.usable()) return;
    const std::vector<id3v2::UserText> texts = album_texts(replaygain_values(album));
    // A file that cannot be rewritten is logged, and the others still get their values.
    for (const Member &member : members)
        if (!replace_user_texts(member.output, texts))
            syslog(LOG_WARNING, "album gain not written: %s", strerror(errno));
}
