// Between the platform's geometry (points, origin at the lower left, y up)
// and Qt's (pixels, origin at the top left, y down).
#pragma once

#include <QRect>

#include "platform/geometry.h"

namespace platform::qt {

// Points to whole pixels (a point is a pixel here).
int px(double points);

// A child's frame in a container of the given height.
QRect toQtChildRect(const Rect &frame, int containerHeight);
Rect fromQtChildRect(const QRect &geometry, int containerHeight);

// A window's content geometry for a frame measured from the lower-left
// corner of the screen area, and back.
QRect contentGeometryForFrame(const Rect &frame, const QRect &screenArea);
Rect frameForContentGeometry(const QRect &content, const QRect &screenArea);

}  // namespace platform::qt
