/*
 * Rebuilds an ID3v2 tag in a new buffer, leaving the given one untouched. with_user_texts copies
 * the header, walks the frames and copies those it keeps, appends the new TXXX frames, pads, and
 * writes the size field last, when the length is known. Anything unexpected on the way ends in
 * nullopt, so a caller gets a complete tag or none. The version byte decides how frame sizes are
 * read and written: syncsafe in 2.4, plain big-endian in 2.3.
 */
#include "engine/id3v2_user_text.h"

#include <cstring>

namespace id3v2 {

namespace {

// Four bytes of identifier, four of size, two of flags.
constexpr size_t kFrameHeaderSize = 10;
// Four bytes of seven bits each hold at most 268435455.
constexpr uint32_t kMaxSyncsafe = (1u << 28) - 1;

// Assumes the top bit of each byte is clear; callers check is_syncsafe first, as a set bit would
// spill into the neighbouring group.
uint32_t syncsafe(const uint8_t *p) {
    return (uint32_t{p[0]} << 21) | (uint32_t{p[1]} << 14) | (uint32_t{p[2]} << 7) | uint32_t{p[3]};
}

bool is_syncsafe(const uint8_t *p) { return ((p[0] | p[1] | p[2] | p[3]) & 0x80) == 0; }

// Bits above the 28th are dropped. 300 is 2 * 128 + 44 and becomes 00 00 02 2c.
void put_syncsafe(uint8_t *p, uint32_t value) {
    p[0] = static_cast<uint8_t>((value >> 21) & 0x7f);
    p[1] = static_cast<uint8_t>((value >> 14) & 0x7f);
    p[2] = static_cast<uint8_t>((value >> 7) & 0x7f);
    p[3] = static_cast<uint8_t>(value & 0x7f);
}

void put_be32(uint8_t *p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

bool frame_id_char(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// ASCII only and independent of the locale, unlike std::tolower.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ascii(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The description of a TXXX frame's body in ASCII; "" when it is not one
// (or the text is not ASCII), so that it matches no description given.
std::string description_of(const uint8_t *body, size_t size) {
    if (size < 2) return {};
    const uint8_t encoding = body[0];
    std::string text;
    if (encoding == 0 || encoding == 3) {  // Latin-1, UTF-8: one byte per ASCII character
        for (size_t i = 1; i < size && body[i] != 0; ++i) {
            if (body[i] >= 0x80) return {};
            text += static_cast<char>(body[i]);
        }
        return text;
    }
    if (encoding == 1 || encoding == 2) {  // UTF-16 with byte order mark, UTF-16BE
        size_t i = 1;
        bool little = false;
        // The byte order mark selects the order and is stepped over. UTF-16BE has none, so its
        // text starts right after the encoding byte.
        if (encoding == 1 && size >= 3) {
            little = body[1] == 0xff && body[2] == 0xfe;
            i = 3;
        }
        // Stops at a zero unit or when fewer than two bytes remain, so an odd last byte is never
        // read as half a unit.
        for (; i + 1 < size; i += 2) {
            const unsigned unit = little ? body[i] | (body[i + 1] << 8) : (body[i] << 8) | body[i + 1];
            if (unit == 0) break;
            if (unit >= 0x80) return {};
            text += static_cast<char>(unit);
        }
        return text;
    }
    return {};
}

bool is_replaced(const std::string &description, const std::vector<UserText> &texts) {
    // Empty also stands for a description that could not be read, so such frames are kept even if
    // texts holds an empty description.
    if (description.empty()) return false;
    for (const UserText &text : texts)
        if (same_ascii(description, text.description)) return true;
    return false;
}

// A TXXX frame in Latin-1 (the texts are ASCII), both strings ended by a NUL
// as the muxer writes its own.
void append_frame(std::vector<uint8_t> &out, int version, const UserText &text) {
    // Encoding byte, description, NUL, value, NUL: a 21-character description with the value
    // "-6.52 dB" gives 1 + 21 + 1 + 8 + 1 = 32.
    const uint32_t body = static_cast<uint32_t>(1 + text.description.size() + 1 + text.value.size() + 1);
    const size_t at = out.size();
    out.resize(at + kFrameHeaderSize);
    std::memcpy(&out[at], "TXXX", 4);
    // The two forms differ from 128 up: a body of 200 is 00 00 01 48 in 2.4 and 00 00 00 c8 in
    // 2.3. A body too large for syncsafe also pushes the tag over the limit with_user_texts checks
    // at the end.
    if (version == 4)
        put_syncsafe(&out[at + 4], body);
    else
        put_be32(&out[at + 4], body);
    out[at + 8] = out[at + 9] = 0;
    out.push_back(0);
    out.insert(out.end(), text.description.begin(), text.description.end());
    out.push_back(0);
    out.insert(out.end(), text.value.begin(), text.value.end());
    out.push_back(0);
}

}  // namespace

size_t tag_size(const uint8_t *head, size_t length) {
    if (length < kHeaderSize || std::memcmp(head, "ID3", 3) != 0 || head[3] == 0xff || head[4] == 0xff ||
        !is_syncsafe(head + 6))
        return 0;
    return kHeaderSize + syncsafe(head + 6);
}

std::optional<std::vector<uint8_t>> with_user_texts(const std::vector<uint8_t> &tag,
                                                    const std::vector<UserText> &texts, size_t minimum_size) {
    const size_t size = tag_size(tag.data(), tag.size());
    // The buffer must hold exactly one tag; a truncated one, or one with audio after it, is
    // refused.
    if (size == 0 || size != tag.size()) return std::nullopt;
    const int version = tag[3];
    // Unsynchronisation, an extended header, a footer: not what the muxer
    // writes, and not rewritten here.
    if ((version != 3 && version != 4) || tag[5] != 0) return std::nullopt;

    std::vector<uint8_t> out(tag.begin(), tag.begin() + kHeaderSize);
    size_t at = kHeaderSize;
    // A zero where an identifier would begin marks the start of padding; fewer than ten bytes left
    // cannot hold a frame either.
    while (at + kFrameHeaderSize <= size && tag[at] != 0) {
        const uint8_t *frame = &tag[at];
        for (int i = 0; i < 4; ++i)
            if (!frame_id_char(frame[i])) return std::nullopt;
        if (version == 4 && !is_syncsafe(frame + 4)) return std::nullopt;
        const size_t body = version == 4 ? syncsafe(frame + 4)
                                         : (size_t{frame[4]} << 24) | (size_t{frame[5]} << 16) |
                                               (size_t{frame[6]} << 8) | size_t{frame[7]};
        // The loop condition keeps size - at at ten or more, so this subtraction cannot wrap,
        // whereas adding a huge body to at could where size_t has 32 bits.
        if (body > size - at - kFrameHeaderSize) return std::nullopt;
        const bool replaced = std::memcmp(frame, "TXXX", 4) == 0 &&
                              is_replaced(description_of(frame + kFrameHeaderSize, body), texts);
        if (!replaced) out.insert(out.end(), frame, frame + kFrameHeaderSize + body);
        at += kFrameHeaderSize + body;
    }
    // What follows the frames must be padding.
    for (; at < size; ++at)
        if (tag[at] != 0) return std::nullopt;

    for (const UserText &text : texts) append_frame(out, version, text);
    // Pads with zeros up to the minimum; a tag already longer keeps its length.
    if (out.size() < minimum_size) out.resize(minimum_size, 0);
    if (out.size() - kHeaderSize > kMaxSyncsafe) return std::nullopt;
    out[5] = 0;
    // The size field leaves out the ten header bytes: a tag of 2000 bytes stores 1990, as 00 00 0f
    // 46.
    put_syncsafe(&out[6], static_cast<uint32_t>(out.size() - kHeaderSize));
    return out;
}

}  // namespace id3v2
