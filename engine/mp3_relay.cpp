/*
 * Strips each packet down to its own main data, then lays such frames into a new stream with
 * recomputed back pointers. Both classes measure positions in data-area bytes only, with headers,
 * CRCs and side information left out, so a reservoir that spans several frames is one contiguous
 * range. In the layer, written_ never passes data_end_, and the gap between them is the room the
 * next frame can borrow.
 */
#include "engine/mp3_relay.h"

#include <algorithm>
#include <cstring>

namespace mp3 {

namespace {

// The farthest back any frame's main data can begin.
constexpr int kLongestReach = 511;

}  // namespace

bool StreamUnpacker::add(std::span<const uint8_t> packet, uint32_t skip_start, uint32_t skip_end, LooseFrame &out) {
    const std::optional<FrameHeader> header = parse_header(packet);
    if (!header || packet.size() != static_cast<size_t>(header->frame_bytes)) return false;
    const std::optional<SideInfo> side = parse_side_info(packet, *header);
    if (!side) return false;

    const int data_offset = header->data_offset();
    const int64_t data_start = data_end_;
    // Appended before the range check below, so a frame refused for its main data still leaves its
    // bytes for later frames to reach back into.
    data_.insert(data_.end(), packet.begin() + data_offset, packet.end());
    data_end_ += header->data_bytes();

    const int64_t main_start = data_start - side->main_data_begin;
    const int64_t main_end = main_start + side->main_data_bytes();
    if (main_start < data_base_ || main_end > data_end_) return false;

    out.header = *header;
    out.head.assign(packet.begin(), packet.begin() + data_offset);
    out.main.assign(data_.begin() + (main_start - data_base_), data_.begin() + (main_end - data_base_));
    out.main_data_begin = side->main_data_begin;
    out.skip_start = skip_start;
    out.skip_end = skip_end;

    // Later frames reach at most kLongestReach bytes back from their own
    // data area, which starts at data_end_.
    const int64_t keep_from = std::max<int64_t>(data_base_, data_end_ - kLongestReach);
    // Trimming waits for 64 KiB of surplus, so the erase, which shifts the remaining bytes, does
    // not run for each packet.
    if (keep_from - data_base_ > 65536) {
        data_.erase(data_.begin(), data_.begin() + (keep_from - data_base_));
        data_base_ = keep_from;
    }
    return true;
}

// With data_end_ 1000 and written_ 700, a reach of 511 gives 300, while a reach of 255 gives 255
// and leaves 45 bytes zero.
int StreamLayer::reservoir(int reach) const {
    return static_cast<int>(std::min<int64_t>(reach, data_end_ - written_));
}

bool StreamLayer::fits(const LooseFrame &frame) const {
    const int reach = frame.header.max_main_data_begin();
    return static_cast<int64_t>(frame.main.size()) <= reservoir(reach) + frame.header.data_bytes();
}

void StreamLayer::write(int64_t position, const std::vector<uint8_t> &bytes) {
    size_t done = 0;
    for (Open &open : open_) {
        if (done == bytes.size()) break;
        const int64_t data_bytes = static_cast<int64_t>(open.frame.bytes.size()) - open.data_offset;
        const int64_t at = position + static_cast<int64_t>(done);
        // Skips frames whose data area ends at or before the position; after a partial copy the
        // next frame continues at its first data byte.
        if (at >= open.data_start + data_bytes) continue;
        const int64_t into = at - open.data_start;
        const size_t n = static_cast<size_t>(std::min<int64_t>(data_bytes - into, static_cast<int64_t>(bytes.size() - done)));
        memcpy(open.frame.bytes.data() + open.data_offset + into, bytes.data() + done, n);
        done += n;
    }
}

bool StreamLayer::add(const LooseFrame &frame) {
    if (!fits(frame)) return false;
    const int reservoir_bytes = reservoir(frame.header.max_main_data_begin());
    Open open;
    open.frame.bytes.assign(static_cast<size_t>(frame.header.frame_bytes), 0);
    std::copy(frame.head.begin(), frame.head.end(), open.frame.bytes.begin());
    open.frame.skip_start = frame.skip_start;
    open.frame.skip_end = frame.skip_end;
    open.data_start = data_end_;
    open.data_offset = frame.header.data_offset();
    set_main_data_begin(open.frame.bytes, frame.header, reservoir_bytes);
    // Queued before write(), since the main data may run on into this frame's own data area.
    open_.push_back(std::move(open));

    const int64_t main_start = data_end_ - reservoir_bytes;
    data_end_ += frame.header.data_bytes();
    write(main_start, frame.main);
    written_ = main_start + static_cast<int64_t>(frame.main.size());
    ++frames_added_;
    return true;
}

std::vector<LaidFrame> StreamLayer::take_complete() {
    // The next frame's main data begins at written_ or later, and at most
    // kLongestReach bytes before its data area (at data_end_).
    const int64_t settled = std::max(written_, data_end_ - kLongestReach);
    std::vector<LaidFrame> done;
    while (!open_.empty()) {
        const Open &first = open_.front();
        const int64_t end = first.data_start + static_cast<int64_t>(first.frame.bytes.size()) - first.data_offset;
        if (end > settled) break;
        done.push_back(std::move(open_.front().frame));
        open_.pop_front();
    }
    return done;
}

std::vector<LaidFrame> StreamLayer::finish() {
    std::vector<LaidFrame> done;
    for (Open &open : open_) done.push_back(std::move(open.frame));
    open_.clear();
    // Closes the reservoir: the frames holding that free space are gone, so a frame added later
    // must start in its own data area.
    written_ = data_end_;
    return done;
}

}  // namespace mp3
