// Splitting one library between several machines without a coordinator:
// every input belongs to exactly one of N shards, by a hash of its path
// relative to the folder it was found under, so the same command with
// K = 0 .. N-1 on N machines converts each file once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace joblist {

struct Shard {
    uint32_t index = 0;  // K, 0 .. count-1
    uint32_t count = 1;  // N
    bool operator==(const Shard &) const = default;
};

// "K/N" with 0 <= K < N; nothing for any other text.
std::optional<Shard> parseShard(const std::string &text);

// 64-bit FNV-1a of the bytes: the same on every machine and every run.
uint64_t stableHash(const std::string &bytes);

// Whether the input recorded as recordedSource (see recordedSourceOf)
// belongs to shard.
bool inShard(const std::string &recordedSource, const Shard &shard);

}  // namespace joblist
