// The album step of a batch with loudness tags: the measures of an album's
// entries are kept until its last entry has ended, then integrated as one
// piece of audio, and the album values are written into every MP3 of the
// album. Private to the engine.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/loudness.h"

class AlbumLoudness {
public:
    // albums[i]: entry i's album (entries with the same number form one),
    // negative for none. Nothing is kept when disabled.
    AlbumLoudness(bool enabled, const int32_t *albums, int32_t count);

    // Entry i has ended with its measure and output ("" when it left none).
    // A stopped entry (`complete` false) keeps its album from getting values:
    // they would not describe the whole album. When i is the album's last
    // entry, its values are written into the album's outputs before this
    // returns. Thread-safe; the writing happens outside the lock.
    void entry_ended(int32_t index, LoudnessMeasure &&measure, const std::string &output, bool complete);

private:
    struct Member {
        LoudnessMeasure measure;
        std::string output;
    };
    struct Album {
        int32_t remaining = 0;
        bool complete = true;
        std::vector<Member> members;
    };

    static void write_album(std::vector<Member> &members);

    const bool enabled_;
    std::vector<int32_t> album_of_;
    std::mutex mutex_;
    std::unordered_map<int32_t, Album> albums_;  // guarded by mutex_
};
