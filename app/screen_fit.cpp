/*
 * Clamps each axis of a window's origin separately to the visible area, with y growing upwards.
 */
#include "app/screen_fit.h"

#include <algorithm>

namespace app {

platform::Rect keepFrameOnScreen(const platform::Rect &frame, const platform::Rect &visibleArea) {
    if (visibleArea.size.width <= 0 || visibleArea.size.height <= 0) return frame;
    platform::Rect kept = frame;
    const double right = visibleArea.origin.x + visibleArea.size.width;
    const double top = visibleArea.origin.y + visibleArea.size.height;
    // Each second bound wins: left over right, top over bottom.
    kept.origin.x = std::max(std::min(kept.origin.x, right - kept.size.width), visibleArea.origin.x);
    // With an area from 0 to 800 and a frame 900 high, y becomes -100: the top edge stays at 800
    // and the bottom hangs out.
    kept.origin.y = std::min(std::max(kept.origin.y, visibleArea.origin.y), top - kept.size.height);
    return kept;
}

}  // namespace app
