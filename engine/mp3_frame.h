// MPEG audio layer III frames as bytes: the header, the side information's
// main_data_begin and main-data length, and the Xing/LAME header frame.
// What the joining of separately encoded stretches of one stream needs, and
// what its tests read back. Private to the engine (and its tests).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace mp3 {

struct FrameHeader {
    int version = 0;         // 1: MPEG-1, 2: MPEG-2, 25: MPEG-2.5
    int bit_rate = 0;        // bits per second
    int sample_rate = 0;     // Hz
    bool padding = false;    // one more byte (slot) in this frame
    bool crc = false;        // a 16-bit CRC follows the header
    int channels = 0;        // 1 or 2
    int frame_bytes = 0;     // the whole frame, header included
    int side_info_bytes = 0; // 17/32 (MPEG-1), 9/17 (MPEG-2 and 2.5)
    int granules = 0;        // 2 (MPEG-1) or 1
    int samples = 0;         // 1152 or 576
    // Bytes before the data area: header, CRC and side information.
    int data_offset() const { return 4 + (crc ? 2 : 0) + side_info_bytes; }
    int data_bytes() const { return frame_bytes - data_offset(); }
    // The farthest main_data_begin can reach back (9 or 8 bits).
    int max_main_data_begin() const { return version == 1 ? 511 : 255; }
};

// The layer III header at the start of `bytes` (at least 4), or nothing when
// it is no valid layer III header (free format included: it has no size).
std::optional<FrameHeader> parse_header(std::span<const uint8_t> bytes);

// What the side information of a whole frame says about its main data.
struct SideInfo {
    int main_data_begin = 0;  // bytes back from the start of the data area
    int main_data_bits = 0;   // part2_3_length summed over granules and channels
    int main_data_bytes() const { return (main_data_bits + 7) / 8; }
};

// The side information of `frame` (a whole frame as parse_header saw it).
std::optional<SideInfo> parse_side_info(std::span<const uint8_t> frame, const FrameHeader &header);

// Rewrites main_data_begin in a frame's side information. When the frame
// carries a CRC it is computed anew (it covers the side information).
void set_main_data_begin(std::span<uint8_t> frame, const FrameHeader &header, int main_data_begin);

// The frame's CRC as the layer III rule computes it (header bytes 2-3 and
// the side information).
uint16_t frame_crc(std::span<const uint8_t> frame, const FrameHeader &header);

// The Xing (VBR) or Info (CBR) header frame with LAME's extension, as far as
// present.
struct XingHeader {
    bool vbr = false;  // "Xing" rather than "Info"
    std::optional<uint32_t> frames;   // audio frames after this one
    std::optional<uint32_t> bytes;    // bytes from this frame to the end of the audio
    std::optional<std::array<uint8_t, 100>> toc;
    bool lame = false;          // the LAME extension follows
    std::string encoder;        // its 9-byte version string
    int encoder_delay = 0;      // samples the decoder drops at the start
    int end_padding = 0;        // and at the end
    uint32_t music_length = 0;  // bytes of this frame and the audio
    uint16_t music_crc = 0;     // CRC-16 of the audio frames
    uint16_t tag_crc = 0;       // CRC-16 of this frame's first 190 bytes
    bool tag_crc_matches = false;
};

// The Xing/Info header in `frame` (a whole first frame), or nothing.
std::optional<XingHeader> parse_xing(std::span<const uint8_t> frame);

// CRC-16 as the LAME header uses it (polynomial 0x8005, bit-reflected, 0 start).
uint16_t lame_crc16(std::span<const uint8_t> bytes, uint16_t crc = 0);

// Length of an ID3v2 tag at the start of `bytes` (0 when none).
size_t id3v2_length(std::span<const uint8_t> bytes);

}  // namespace mp3
