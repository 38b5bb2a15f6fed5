// Taking layer III streams apart into frames with their own main data, and
// laying such frames out again as one stream. An MP3 frame's main data may
// begin in the data areas of earlier frames (the bit reservoir: the side
// information's main_data_begin points back), so frames of separately
// encoded streams cannot be cut and pasted; laid out anew, every frame's main
// data starts where its main_data_begin says, within the reservoir's reach,
// and ends within the frame's own data area. Private to the engine.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "engine/mp3_frame.h"

namespace mp3 {

// One frame with its own main data, independent of the frames around it.
struct LooseFrame {
    FrameHeader header;
    std::vector<uint8_t> head;  // header, CRC and side information (data_offset() bytes)
    std::vector<uint8_t> main;  // the frame's main data (whole bytes; the ancillary bytes after it left out)
    int main_data_begin = 0;    // as the frame's own stream had it
    // The encoder's sample counts to drop (skip-samples side data): at the
    // start of the stream (on its first frame) and at its end.
    uint32_t skip_start = 0;
    uint32_t skip_end = 0;
};

// Takes one encoder's frames (one packet each, in order) apart.
class StreamUnpacker {
public:
    // False when the packet is no whole layer III frame or its main data lies
    // outside what the stream has had so far.
    bool add(std::span<const uint8_t> packet, uint32_t skip_start, uint32_t skip_end, LooseFrame &out);

private:
    std::vector<uint8_t> data_;  // the data areas so far (the last few kept)
    int64_t data_base_ = 0;      // stream position of data_[0]
    int64_t data_end_ = 0;       // stream position after the last data area
};

// A frame laid out, ready to be written.
struct LaidFrame {
    std::vector<uint8_t> bytes;
    uint32_t skip_start = 0;
    uint32_t skip_end = 0;
};

// Lays loose frames out as one stream, each frame's main data as early as
// the reservoir allows (the bytes it leaves free are zero, ancillary data of
// the frames before). Copyable, so that a caller can try a continuation.
class StreamLayer {
public:
    // The free bytes before the next frame's data area that its main data
    // can use (the reservoir), for a frame that reaches `reach` bytes back.
    int reservoir(int reach) const;

    // Whether a frame whose own stream had it at `main_data_begin` keeps at
    // least that reservoir here: then it and every frame of its stream after
    // it fit (each has at least the room it had there).
    bool continues(const LooseFrame &frame) const { return reservoir(frame.header.max_main_data_begin()) >= frame.main_data_begin; }

    // Whether the frame's main data fits after the frames laid so far.
    bool fits(const LooseFrame &frame) const;

    // Lays the frame out; false (nothing changed) when it does not fit.
    bool add(const LooseFrame &frame);

    // The frames no later main data can reach any more, in order.
    std::vector<LaidFrame> take_complete();

    // Every frame still held, the rest of their data areas zero.
    std::vector<LaidFrame> finish();

    int64_t frames_added() const { return frames_added_; }

private:
    struct Open {
        LaidFrame frame;
        int64_t data_start = 0;  // stream position of its data area
        int data_offset = 0;     // where the data area starts in the frame
    };
    void write(int64_t position, const std::vector<uint8_t> &bytes);

    std::deque<Open> open_;
    int64_t written_ = 0;     // stream position after the last main data
    int64_t data_end_ = 0;    // stream position after the last data area
    int64_t frames_added_ = 0;
};

}  // namespace mp3
