/*
 * Pairs ReplayGain values with their tag names for track and album, and recognises such tags by
 * key.
 */
#include "engine/replaygain_tags.h"

extern "C" {
#include <libavutil/avstring.h>
}

std::vector<id3v2::UserText> track_texts(const ReplayGainValues &values) {
    return {{"REPLAYGAIN_TRACK_GAIN", replaygain_gain_text(values.gain_db)},
            {"REPLAYGAIN_TRACK_PEAK", replaygain_peak_text(values.peak)}};
}

std::vector<id3v2::UserText> album_texts(const ReplayGainValues &values) {
    return {{"REPLAYGAIN_ALBUM_GAIN", replaygain_gain_text(values.gain_db)},
            {"REPLAYGAIN_ALBUM_PEAK", replaygain_peak_text(values.peak)}};
}

// Compares just the 11 characters of the prefix, so "replaygain_track_gain" matches; a null key
// gives false.
bool is_replaygain_key(const char *key) { return key != nullptr && av_strncasecmp(key, "REPLAYGAIN_", 11) == 0; }
