/*
 * Converts rectangles between the two coordinate systems by measuring y from the opposite edge.
 * Positions and sizes are rounded to whole pixels separately, and each pair of functions undoes
 * the other for whole-pixel values.
 */
#include "platform/qt/geometry_conversion.h"

#include <cmath>

namespace platform::qt {

int px(double points) { return static_cast<int>(std::lround(points)); }

QRect toQtChildRect(const Rect &frame, int containerHeight) {
    const int height = px(frame.size.height);
    // In a container 200 high, a frame at y 20 with height 30 gets the top 200 - 20 - 30 = 150.
    return QRect(px(frame.origin.x), containerHeight - px(frame.origin.y) - height, px(frame.size.width), height);
}

Rect fromQtChildRect(const QRect &geometry, int containerHeight) {
    return makeRect(geometry.x(), containerHeight - (geometry.y() + geometry.height()), geometry.width(),
                    geometry.height());
}

QRect contentGeometryForFrame(const Rect &frame, const QRect &screenArea) {
    // Not QRect::bottom(), which is one less than y plus height.
    const int screenBottom = screenArea.y() + screenArea.height();
    const int contentHeight = px(frame.size.height) - px(kTitleBarAllowance);
    const int top = screenBottom - px(frame.origin.y) - contentHeight;
    return QRect(screenArea.x() + px(frame.origin.x), top, px(frame.size.width), contentHeight);
}

Rect frameForContentGeometry(const QRect &content, const QRect &screenArea) {
    const int screenBottom = screenArea.y() + screenArea.height();
    return makeRect(content.x() - screenArea.x(), screenBottom - (content.y() + content.height()), content.width(),
                    content.height() + px(kTitleBarAllowance));
}

}  // namespace platform::qt
