// The ReplayGain 2.0 tags of an MP3, as players read them: ID3v2 TXXX frames
// REPLAYGAIN_TRACK_GAIN ("-6.52 dB"), REPLAYGAIN_TRACK_PEAK ("0.988553") and
// their ALBUM counterparts. Private to the engine.
#pragma once

#include <vector>

#include "engine/id3v2_user_text.h"
#include "engine/loudness.h"

// The room kept in the padding of an MP3's ID3v2 tag when it gets loudness
// tags: the track values go into it before the file is put in place.
inline constexpr int kReplayGainTagRoom = 512;

std::vector<id3v2::UserText> track_texts(const ReplayGainValues &values);
std::vector<id3v2::UserText> album_texts(const ReplayGainValues &values);

// A source's tag that holds loudness values of the source (REPLAYGAIN_...,
// any letter case), which do not describe the MP3.
bool is_replaygain_key(const char *key);
