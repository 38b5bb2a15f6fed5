// Checks of the MP3 files the application writes, read back with
// libavformat and libavcodec.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "tests/support/media_fixtures.h"

namespace fixtures {

// A constant bit rate shows as audio packets whose sizes differ by at most
// the one padding byte of an MP3 frame.
inline bool isCbr(const MediaInfo &info) {
    if (info.packetSizes.empty()) return false;
    auto [low, high] = std::minmax_element(info.packetSizes.begin(), info.packetSizes.end());
    return *high - *low <= 1;
}

// The application's output: one MP3 stream, 44100 Hz, stereo, CBR at bitRate.
inline void expectMp3(const MediaInfo &info, int64_t bitRate) {
    ASSERT_TRUE(info.opened);
    EXPECT_EQ(info.formatName, "mp3");
    ASSERT_EQ(info.streams.size(), 1u);
    EXPECT_EQ(info.streams[0].codecName, "mp3");
    EXPECT_EQ(info.streams[0].sampleRate, 44100);
    EXPECT_EQ(info.streams[0].channels, 2);
    EXPECT_EQ(info.streams[0].bitRate, bitRate);
    EXPECT_TRUE(isCbr(info));
}

}  // namespace fixtures
