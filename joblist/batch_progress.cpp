/*
 * Works out the time left in a batch from its percentage and elapsed time, and spells seconds as
 * clock text.
 */
#include "joblist/batch_progress.h"

#include <cmath>

namespace joblist {

std::optional<int64_t> estimateSecondsLeft(int percent, double elapsedSeconds) {
    if (percent < 1 || elapsedSeconds < 2.0) return std::nullopt;
    if (percent >= 100) return 0;
    // At 30 % after 10 seconds this is 10 * 70 / 30 = 23.3, rounded up to 24.
    return static_cast<int64_t>(std::ceil(elapsedSeconds * (100 - percent) / percent));
}

std::string clockText(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const int64_t h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const auto two = [](int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    if (h > 0) return std::to_string(h) + ":" + two(m) + ":" + two(s);
    return std::to_string(m) + ":" + two(s);
}

}  // namespace joblist
