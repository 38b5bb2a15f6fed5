// The whole batch's progress as a person reads it: files finished of the
// total, the overall percentage and, once it can be told, the time left.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace joblist {

// Seconds left at `percent` of the batch after `elapsedSeconds`, assuming the
// rest goes at the pace so far. Nothing until there is a pace to go by (at
// least 1 % done and 2 seconds gone).
std::optional<int64_t> estimateSecondsLeft(int percent, double elapsedSeconds);

// "0:12", "3:05", "1:02:03": minutes and seconds, hours when there are any.
std::string clockText(int64_t seconds);

}  // namespace joblist
