/*
 * Reads and patches MPEG layer III frames at byte and bit level, and measures an ID3v2 tag.
 * parse_header comes first: the FrameHeader it returns supplies the offsets and lengths that the
 * side info, CRC and Xing code work with. No state is kept between calls, and only
 * set_main_data_begin changes the caller's bytes. The parsers check the length of their input, but
 * frame_crc and set_main_data_begin do not, so these two need a span that covers the header, CRC
 * and side info.
 */
#include "engine/mp3_frame.h"

#include <cstring>

namespace mp3 {

namespace {

// Bit rates (kbit/s) by index: MPEG-1 layer III, then MPEG-2/2.5 layer III.
constexpr int kBitRates[2][15] = {
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
constexpr int kSampleRates[3] = {44100, 48000, 32000};  // MPEG-1; /2 MPEG-2, /4 MPEG-2.5

// Reads bits from a byte span, most significant first.
class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    // position_ counts bits: at 9 it reads byte 1 with a shift of 6. Nothing is checked against
    // the end of the span, so the caller must make sure the bits exist.
    uint32_t read(int bits) {
        uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++position_) {
            const uint8_t byte = bytes_[position_ / 8];
            value = (value << 1) | ((byte >> (7 - position_ % 8)) & 1u);
        }
        return value;
    }
    void skip(int bits) { position_ += static_cast<size_t>(bits); }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

uint32_t read_be32(const uint8_t *p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

std::optional<FrameHeader> parse_header(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4) return std::nullopt;
    const uint32_t h = read_be32(bytes.data());
    if ((h >> 21) != 0x7ff) return std::nullopt;
    const uint32_t version_bits = (h >> 19) & 3, layer_bits = (h >> 17) & 3;
    const uint32_t rate_index = (h >> 12) & 15, sample_index = (h >> 10) & 3;
    // Refuses the reserved version and sample rate, layers other than III, and the invalid bit
    // rate index 15. Index 0 (free format) names no bit rate, so no frame length could be computed
    // from it.
    if (version_bits == 1 || layer_bits != 1 || rate_index == 0 || rate_index == 15 || sample_index == 3)
        return std::nullopt;
    FrameHeader header;
    // 25 stands for MPEG-2.5.
    header.version = version_bits == 3 ? 1 : version_bits == 2 ? 2 : 25;
    const bool mpeg1 = header.version == 1;
    header.bit_rate = kBitRates[mpeg1 ? 0 : 1][rate_index] * 1000;
    header.sample_rate = kSampleRates[sample_index] / (mpeg1 ? 1 : header.version == 2 ? 2 : 4);
    header.padding = ((h >> 9) & 1) != 0;
    // The bit is inverted: 0 means that a two-byte CRC follows the header.
    header.crc = ((h >> 16) & 1) == 0;
    header.channels = ((h >> 6) & 3) == 3 ? 1 : 2;
    header.granules = mpeg1 ? 2 : 1;
    header.samples = 576 * header.granules;
    header.side_info_bytes = mpeg1 ? (header.channels == 1 ? 17 : 32) : (header.channels == 1 ? 9 : 17);
    // 144 is 1152 samples / 8 bits, and 72 is the same for 576. At 128 kbit/s and 44100 Hz,
    // 18432000 / 44100 truncates to 417 bytes, or 418 with padding.
    header.frame_bytes = (mpeg1 ? 144 : 72) * header.bit_rate / header.sample_rate + (header.padding ? 1 : 0);
    // Ensures that the data never starts beyond the frame's end, which parse_xing relies on when
    // it subtracts the two pointers.
    if (header.frame_bytes < header.data_offset()) return std::nullopt;
    return header;
}

std::optional<SideInfo> parse_side_info(std::span<const uint8_t> frame, const FrameHeader &header) {
    if (frame.size() < static_cast<size_t>(header.data_offset())) return std::nullopt;
    BitReader bits(frame.subspan(static_cast<size_t>(4 + (header.crc ? 2 : 0))));
    SideInfo info;
    const bool mpeg1 = header.version == 1;
    // Counts the bytes before this frame at which its main data starts, in the bit reservoir.
    info.main_data_begin = static_cast<int>(bits.read(mpeg1 ? 9 : 8));
    bits.skip(mpeg1 ? (header.channels == 1 ? 5 : 3) : (header.channels == 1 ? 1 : 2));  // private bits
    if (mpeg1) bits.skip(4 * header.channels);                                            // scfsi
    // The field widths must add up to side_info_bytes. MPEG-1 stereo: 9 + 3 + 8 bits, then four
    // times 59, is 256 bits or 32 bytes. MPEG-2 stereo: 8 + 2, then twice 63, is 136 bits or 17
    // bytes.
    for (int granule = 0; granule < header.granules; ++granule) {
        for (int channel = 0; channel < header.channels; ++channel) {
            info.main_data_bits += static_cast<int>(bits.read(12));  // part2_3_length
            // big_values, global_gain, scalefac_compress, the block or
            // region fields, then preflag (MPEG-1 only), scalefac_scale,
            // count1table_select.
            bits.skip(9 + 8 + (mpeg1 ? 4 : 9) + 1 + 22 + (mpeg1 ? 3 : 2));
        }
    }
    return info;
}

// CRC-16 with polynomial 0x8005, most significant bit first, over the last two header bytes and
// the side info. The stored CRC in bytes 4 and 5 is left out, and the side info is taken from byte
// 6, so this applies only to frames with header.crc set.
uint16_t frame_crc(std::span<const uint8_t> frame, const FrameHeader &header) {
    uint16_t crc = 0xffff;
    const auto add = [&crc](uint8_t byte) {
        for (int i = 7; i >= 0; --i) {
            const bool top = ((crc >> 15) ^ (byte >> i)) & 1;
            crc = static_cast<uint16_t>(crc << 1);
            if (top) crc ^= 0x8005;
        }
    };
    add(frame[2]);
    add(frame[3]);
    for (int i = 0; i < header.side_info_bytes; ++i) add(frame[static_cast<size_t>(6 + i)]);
    return crc;
}

// The value must fit its field: 0 to 511 for MPEG-1, 0 to 255 otherwise; higher bits are lost.
void set_main_data_begin(std::span<uint8_t> frame, const FrameHeader &header, int main_data_begin) {
    uint8_t *side = frame.data() + 4 + (header.crc ? 2 : 0);
    if (header.version == 1) {
        // The nine bits straddle two bytes: 301 puts 150 in the first and 1 in the top bit of the
        // second, whose other seven bits belong to later fields and are kept.
        side[0] = static_cast<uint8_t>(main_data_begin >> 1);
        side[1] = static_cast<uint8_t>((side[1] & 0x7f) | ((main_data_begin & 1) << 7));
    } else {
        side[0] = static_cast<uint8_t>(main_data_begin);
    }
    // Comes after the write because the CRC covers the bytes just changed.
    if (header.crc) {
        const uint16_t crc = frame_crc(frame, header);
        frame[4] = static_cast<uint8_t>(crc >> 8);
        frame[5] = static_cast<uint8_t>(crc);
    }
}

// Works least significant bit first with 0xa001, the mirror image of 0x8005, so its results are
// not interchangeable with those of frame_crc. Passing the result for one block as crc continues
// the sum over the next.
uint16_t lame_crc16(std::span<const uint8_t> bytes, uint16_t crc) {
    for (const uint8_t byte : bytes) {
        crc ^= byte;
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xa001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

std::optional<XingHeader> parse_xing(std::span<const uint8_t> frame) {
    const std::optional<FrameHeader> header = parse_header(frame);
    if (!header || frame.size() < static_cast<size_t>(header->frame_bytes)) return std::nullopt;
    const uint8_t *p = frame.data() + header->data_offset();
    const uint8_t *end = frame.data() + header->frame_bytes;
    if (end - p < 8) return std::nullopt;
    XingHeader xing;
    if (memcmp(p, "Xing", 4) == 0)
        xing.vbr = true;
    else if (memcmp(p, "Info", 4) != 0)
        return std::nullopt;
    // The optional fields follow each other without gaps, so each one present must be stepped over
    // for the next to be found.
    const uint32_t flags = read_be32(p + 4);
    p += 8;
    if (flags & 1) {
        if (end - p < 4) return std::nullopt;
        xing.frames = read_be32(p);
        p += 4;
    }
    if (flags & 2) {
        if (end - p < 4) return std::nullopt;
        xing.bytes = read_be32(p);
        p += 4;
    }
    if (flags & 4) {
        if (end - p < 100) return std::nullopt;
        std::array<uint8_t, 100> toc{};
        memcpy(toc.data(), p, 100);
        xing.toc = toc;
        p += 100;
    }
    if (flags & 8) p += 4;  // quality
    // Too little room for the encoder's extension is no failure: the fields read so far are
    // returned and lame is not set.
    if (end - p < 36) return xing;
    xing.lame = true;
    xing.encoder.assign(reinterpret_cast<const char *>(p), 9);
    const uint8_t *delay = p + 21;
    // Two 12-bit numbers share three bytes: 24 03 e8 gives a delay of 0x240 = 576 and a padding of
    // 0x3e8 = 1000.
    xing.encoder_delay = (delay[0] << 4) | (delay[1] >> 4);
    xing.end_padding = ((delay[1] & 0x0f) << 8) | delay[2];
    xing.music_length = read_be32(p + 28);
    xing.music_crc = static_cast<uint16_t>((p[32] << 8) | p[33]);
    xing.tag_crc = static_cast<uint16_t>((p[34] << 8) | p[35]);
    // The tag's CRC runs from the first byte of the frame up to, but not including, the CRC
    // itself.
    const size_t covered = static_cast<size_t>(p + 34 - frame.data());
    xing.tag_crc_matches = lame_crc16(frame.first(covered)) == xing.tag_crc;
    return xing;
}

size_t id3v2_length(std::span<const uint8_t> bytes) {
    if (bytes.size() < 10 || memcmp(bytes.data(), "ID3", 3) != 0) return 0;
    // Seven bits per byte, counting neither header nor footer: 00 00 02 01 is 257, so the tag
    // takes 267 bytes, or 277 with a footer.
    const size_t size = (size_t{bytes[6]} << 21) | (size_t{bytes[7]} << 14) | (size_t{bytes[8]} << 7) | bytes[9];
    const bool footer = (bytes[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

}  // namespace mp3
