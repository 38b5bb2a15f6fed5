// The MP3 frame layer: headers, side information, the re-laying of frames
// with their main data, and the Xing/LAME header.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/mp3_frame.h"
#include "engine/mp3_relay.h"
#include "tests/engine/engine_test_util.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

using namespace enginetest;

std::span<const uint8_t> asBytes(const std::string &s) { return {reinterpret_cast<const uint8_t *>(s.data()), s.size()}; }

// The frames of a file after its ID3v2 tag, as bytes.
std::vector<std::vector<uint8_t>> framesOf(const std::string &file) {
    std::vector<std::vector<uint8_t>> frames;
    const std::span<const uint8_t> bytes = asBytes(file);
    size_t at = mp3::id3v2_length(bytes);
    while (at + 4 <= bytes.size()) {
        const auto header = mp3::parse_header(bytes.subspan(at));
        if (!header || at + static_cast<size_t>(header->frame_bytes) > bytes.size()) break;
        frames.emplace_back(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + header->frame_bytes));
        at += static_cast<size_t>(header->frame_bytes);
    }
    return frames;
}

// Decodes raw MP3 frames (no container) with FFmpeg's decoder, erroring out
// on any damage; the samples of channel 0 as bits, or empty on an error.
std::vector<uint32_t> decodeFrames(const std::vector<std::vector<uint8_t>> &frames) {
    std::vector<uint32_t> out;
    const AVCodec *codec = avcodec_find_decoder_by_name("mp3float");
    AVCodecContext *decoder = avcodec_alloc_context3(codec);
    decoder->err_recognition = AV_EF_EXPLODE | AV_EF_BUFFER | AV_EF_BITSTREAM | AV_EF_CRCCHECK;
    if (avcodec_open2(decoder, codec, nullptr) < 0) return {};
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    bool ok = true;
    for (const auto &bytes : frames) {
        av_new_packet(packet, static_cast<int>(bytes.size()));
        memcpy(packet->data, bytes.data(), bytes.size());
        ok = ok && avcodec_send_packet(decoder, packet) >= 0;
        av_packet_unref(packet);
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            const auto *samples = reinterpret_cast<const uint32_t *>(frame->extended_data[0]);
            out.insert(out.end(), samples, samples + frame->nb_samples);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    return ok ? out : std::vector<uint32_t>{};
}

// A frame header as bytes: MPEG-1 layer III, no CRC unless asked.
std::vector<uint8_t> headerBytes(int rateIndex, int sampleIndex, bool padding, bool mono, bool crc = false,
                                 int versionBits = 3) {
    const uint32_t h = (0x7ffu << 21) | (uint32_t(versionBits) << 19) | (1u << 17) | (crc ? 0u : 1u << 16) |
                       (uint32_t(rateIndex) << 12) | (uint32_t(sampleIndex) << 10) | (padding ? 1u << 9 : 0u) |
                       (mono ? 3u << 6 : 0u);
    return {uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h)};
}

TEST(Mp3Frame, HeadersGiveSizeLayoutAndReach) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool valid;
        int frameBytes, sideInfo, samples, reach;
    };
    const Case cases[] = {
        {headerBytes(14, 0, false, false), true, 1044, 32, 1152, 511},  // 320 kbit/s 44.1 kHz
        {headerBytes(14, 0, true, false), true, 1045, 32, 1152, 511},   // ... padded
        {headerBytes(9, 1, false, true), true, 384, 17, 1152, 511},     // 128 kbit/s 48 kHz mono
        {headerBytes(8, 0, false, false, false, 2), true, 208, 17, 576, 255},  // MPEG-2 64 kbit/s 22.05 kHz
        {headerBytes(1, 2, false, true, false, 0), true, 72, 9, 576, 255},     // MPEG-2.5 8 kbit/s 8 kHz mono
        {headerBytes(0, 0, false, false), false, 0, 0, 0, 0},   // free format: no size
        {headerBytes(15, 0, false, false), false, 0, 0, 0, 0},  // bad bit rate index
        {headerBytes(5, 3, false, false), false, 0, 0, 0, 0},   // reserved sample rate
        {headerBytes(5, 0, false, false, false, 1), false, 0, 0, 0, 0},  // reserved version
        {{0xff, 0xfa, 0x90}, false, 0, 0, 0, 0},                         // too short
    };
    for (const Case &c : cases) {
        const auto header = mp3::parse_header(c.bytes);
        ASSERT_EQ(header.has_value(), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(header->frame_bytes, c.frameBytes);
        EXPECT_EQ(header->side_info_bytes, c.sideInfo);
        EXPECT_EQ(header->samples, c.samples);
        EXPECT_EQ(header->max_main_data_begin(), c.reach);
    }
    std::vector<uint8_t> layer2 = headerBytes(14, 0, false, false);
    layer2[1] = static_cast<uint8_t>((layer2[1] & ~0x06) | 0x04);
    EXPECT_FALSE(mp3::parse_header(layer2).has_value());
}

// main_data_begin written into a frame reads back, its neighbours' bits are
// kept, and a CRC-protected frame gets the CRC of its new side information.
TEST(Mp3Frame, MainDataBeginIsRewrittenWithItsCrc) {
    for (const bool crc : {false, true}) {
        for (const int version : {3, 2}) {
            std::vector<uint8_t> frame = headerBytes(9, 0, false, false, crc, version);
            const auto header = mp3::parse_header(frame);
            ASSERT_TRUE(header);
            frame.resize(static_cast<size_t>(header->frame_bytes), 0xa5);
            const int reach = header->max_main_data_begin();
            for (const int value : {0, 1, 200, reach}) {
                const auto before = mp3::parse_side_info(frame, *header);
                mp3::set_main_data_begin(frame, *header, value);
                const auto after = mp3::parse_side_info(frame, *header);
                ASSERT_TRUE(after);
                EXPECT_EQ(after->main_data_begin, value);
                EXPECT_EQ(after->main_data_bits, before->main_data_bits);
                if (crc) {
                    EXPECT_EQ(mp3::frame_crc(frame, *header), (frame[4] << 8) | frame[5]);
                }
            }
        }
    }
}

class Mp3Stream : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<fixtures::TempDir>();
        // Noise with bursts: frames of very different sizes, the reservoir in use.
        ASSERT_TRUE(fixtures::runFfmpeg({"-f", "lavfi", "-i",
                                         "anoisesrc=d=4:c=pink:a=0.5,volume='if(lt(mod(t,1),0.3),1,0.05)':eval=frame",
                                         "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0",
                                         "-id3v2_version", "0", (*dir_ / "lame.mp3").string()}));
    }
    static void TearDownTestSuite() { dir_.reset(); }
    static std::unique_ptr<fixtures::TempDir> dir_;
};
std::unique_ptr<fixtures::TempDir> Mp3Stream::dir_;

// A LAME stream taken apart into frames with their own main data and laid
// out again decodes to the very same samples, and every laid frame keeps the
// reservoir rule; the layer never holds more than the reservoir can reach.
TEST_F(Mp3Stream, TakenApartAndLaidOutAgainDecodesTheSame) {
    const auto original = framesOf(bytesOf(*dir_ / "lame.mp3"));
    ASSERT_GT(original.size(), 100u);
    mp3::StreamUnpacker unpacker;
    mp3::StreamLayer layer;
    std::vector<std::vector<uint8_t>> laid;
    int usedReservoir = 0;
    for (const auto &bytes : original) {
        mp3::LooseFrame frame;
        ASSERT_TRUE(unpacker.add(bytes, 0, 0, frame));
        if (frame.main_data_begin > 0) ++usedReservoir;
        ASSERT_TRUE(layer.continues(frame));
        ASSERT_TRUE(layer.add(frame));
        for (auto &done : layer.take_complete()) laid.push_back(std::move(done.bytes));
        EXPECT_LE(layer.frames_added() - static_cast<int64_t>(laid.size()), 2 + 511 / 100);
    }
    for (auto &done : layer.finish()) laid.push_back(std::move(done.bytes));
    EXPECT_GT(usedReservoir, 10);
    ASSERT_EQ(laid.size(), original.size());

    // Where main data lies, checked frame by frame on the laid stream.
    int64_t dataSoFar = 0;
    for (const auto &bytes : laid) {
        const auto header = mp3::parse_header(bytes);
        ASSERT_TRUE(header);
        const auto side = mp3::parse_side_info(bytes, *header);
        EXPECT_LE(side->main_data_begin, std::min<int64_t>(dataSoFar, header->max_main_data_begin()));
        EXPECT_LE(side->main_data_bytes(), side->main_data_begin + header->data_bytes());
        dataSoFar += header->data_bytes();
    }
    const std::vector<uint32_t> before = decodeFrames(original), after = decodeFrames(laid);
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(before == after);
}

// Frames that need more than the stream has left are refused, not laid;
// ones that reach no further back than the stream allows are laid.
TEST(Mp3Layer, RefusesWhatDoesNotFitAndStuffsWhatReachesTooFar) {
    const std::vector<uint8_t> head = [] {
        std::vector<uint8_t> h = headerBytes(9, 0, false, false);  // 128 kbit/s: 417 bytes, 381 of data
        h.resize(36, 0);
        return h;
    }();
    const auto header = *mp3::parse_header(head);
    const auto loose = [&](size_t mainBytes, int ownBegin) {
        mp3::LooseFrame f;
        f.header = header;
        f.head = head;
        f.main.assign(mainBytes, 0x5a);
        f.main_data_begin = ownBegin;
        return f;
    };
    mp3::StreamLayer layer;
    EXPECT_FALSE(layer.fits(loose(382, 0)));  // more than its own data area, nothing before it
    EXPECT_FALSE(layer.add(loose(382, 0)));
    EXPECT_EQ(layer.frames_added(), 0);
    ASSERT_TRUE(layer.add(loose(10, 0)));   // leaves 371 bytes
    EXPECT_EQ(layer.reservoir(511), 371);
    EXPECT_TRUE(layer.continues(loose(10, 371)));
    EXPECT_FALSE(layer.continues(loose(10, 372)));
    ASSERT_TRUE(layer.add(loose(10, 0)));   // 742 bytes free, 511 of them in reach
    EXPECT_EQ(layer.reservoir(511), 511);
    EXPECT_EQ(layer.reservoir(255), 255);
    ASSERT_TRUE(layer.add(loose(381 + 511, 0)));  // the whole reach and its own area
    EXPECT_EQ(layer.reservoir(511), 0);
    auto laid = layer.take_complete();
    for (auto &f : layer.finish()) laid.push_back(std::move(f));
    ASSERT_EQ(laid.size(), 3u);
    EXPECT_EQ(mp3::parse_side_info(laid[1].bytes, header)->main_data_begin, 371);
    EXPECT_EQ(mp3::parse_side_info(laid[2].bytes, header)->main_data_begin, 511);
    // The first frame's data area: its own 10 bytes, the second's 10, zero
    // stuffing up to where the third's reach begins, then the third's data.
    const std::vector<uint8_t> &first = laid[0].bytes;
    EXPECT_EQ(first[36 + 19], 0x5a);
    EXPECT_EQ(first[36 + 20], 0);
    EXPECT_EQ(first[36 + 250], 0);
    EXPECT_EQ(first[36 + 251], 0x5a);
}

}  // namespace
