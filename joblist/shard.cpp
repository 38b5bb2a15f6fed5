/*
 * Parses a "K/N" text into a Shard and assigns inputs to shards by the remainder of their hash.
 * Machines agree on the split only while stableHash gives them the same value for the same bytes.
 */
#include "joblist/shard.h"

#include <charconv>

namespace joblist {

namespace {

std::optional<uint32_t> decimal(const std::string &text, std::size_t from, std::size_t to) {
    uint32_t value = 0;
    const char *first = text.data() + from, *last = text.data() + to;
    const auto [end, error] = std::from_chars(first, last, value);
    // Rejects empty parts, values over 32 bits and leftovers, so "/4", "1/4x" and "1/2/3" all
    // fail.
    if (first == last || error != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Shard> parseShard(const std::string &text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::optional<uint32_t> index = decimal(text, 0, slash);
    const std::optional<uint32_t> count = decimal(text, slash + 1, text.size());
    if (!index || !count || *count == 0 || *index >= *count) return std::nullopt;
    return Shard{*index, *count};
}

uint64_t stableHash(const std::string &bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        // Without the cast, bytes from 0x80 up would sign-extend where char is signed and change
        // the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

bool inShard(const std::string &recordedSource, const Shard &shard) {
    // The first test also keeps a count of 0 away from the modulo.
    return shard.count <= 1 || stableHash(recordedSource) % shard.count == shard.index;
}

}  // namespace joblist
