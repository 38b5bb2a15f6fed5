// What an MP3 of ours records, inside the file, about the source it was made
// from and the settings it was made with: an ID3v2 user text frame (TXXX)
// written through the muxer's metadata. A later run reads it back from the
// tag alone to tell whether an output is ours, for which source, and whether
// it is up to date. The record never holds an absolute path: the source is
// named relative to the folder it was found under.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/engine.h"

// The metadata key (the TXXX frame's description) of the record.
inline constexpr const char kSourceRecordKey[] = "mp3mill-source";

struct SourceRecord {
    std::string source;    // e.g. "Music/Album/01.flac"; never absolute, never ".."
    int64_t size = -1;     // bytes
    int64_t mtime_ns = 0;  // modification time, nanoseconds since the epoch
    std::string hash;      // content hash, "murmur3:<32 hex digits>"; "" when not taken
    std::string settings;  // output_settings_text of the settings used
    bool operator==(const SourceRecord &) const = default;

    // Same size and modification time (the default test, as rsync makes it).
    bool same_state(const SourceRecord &other) const { return size == other.size && mtime_ns == other.mtime_ns; }
    // Same size and content hash (for sources whose times cannot be trusted).
    bool same_content(const SourceRecord &other) const {
        return size == other.size && !hash.empty() && hash == other.hash;
    }
};

// "mp3mill-source 1 size=... mtime=... hash=... settings=... source=..."; the
// source comes last and takes the rest of the text, spaces included.
std::string source_record_text(const SourceRecord &record);
// The record in text, or nothing when it is not one (a tag of someone else's,
// a source that is absolute or climbs out with "..").
std::optional<SourceRecord> parse_source_record(std::string_view text);

// Fills size, mtime_ns and (with_hash) hash of the file at path, all taken
// from one open descriptor. False when it cannot be opened or read.
bool read_source_fingerprint(const char *path, bool with_hash, SourceRecord &into);

// The record of the MP3 at path, read from its tag only (nothing decoded);
// nothing when the file is not an MP3 with our record.
std::optional<SourceRecord> read_output_record(const char *path);

// The output settings an MP3 records: what decides its audio and its tags.
// copy_audio: the source's MP3 frames copied rather than encoded; span: the
// part of the source the output holds.
std::string output_settings_text(const BatchSettings &settings, bool copy_audio, const SourceSpan &span = {});
