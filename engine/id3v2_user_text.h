// User text frames (TXXX) in the ID3v2 tag at the start of an MP3 file:
// a tag is read as it stands and written again with frames replaced or
// added, every other frame byte for byte as it was. ID3v2.3 and 2.4 tags
// without unsynchronisation, extended header or footer (as the MP3 muxer
// writes them). Private to the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace id3v2 {

inline constexpr size_t kHeaderSize = 10;

// The size of the whole tag (header, frames and padding) whose header is
// the first kHeaderSize bytes of head; 0 when they are no ID3v2 header.
size_t tag_size(const uint8_t *head, size_t length);

struct UserText {
    std::string description;  // ASCII
    std::string value;        // ASCII
};

// `tag` (a whole tag, tag_size bytes) with a TXXX frame for each of texts,
// written in place of the frames with the same description (ASCII letters
// compared without regard to case) or after the other frames. The result
// keeps the tag's version and is never shorter than minimum_size bytes:
// the padding takes up what the frames leave. Nothing for a tag this
// writer does not know.
std::optional<std::vector<uint8_t>> with_user_texts(const std::vector<uint8_t> &tag,
                                                    const std::vector<UserText> &texts, size_t minimum_size);

}  // namespace id3v2
