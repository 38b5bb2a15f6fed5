// Keeping a window frame on the screen.
#pragma once

#include "platform/geometry.h"

namespace app {

// The frame moved (never resized) into the visible area: the states resize
// the window about its lower-left corner, which near the top or right edge
// of the screen would push the title bar off it. When the frame is larger
// than the area, its top and left edges stay visible, as they hold the
// title bar and the first column. An empty area leaves the frame as it is.
platform::Rect keepFrameOnScreen(const platform::Rect &frame, const platform::Rect &visibleArea);

}  // namespace app
