// Geometry in points. Origin at the lower left, as window frames are given in
// screen coordinates with y growing upwards; a window's frame includes its
// title bar allowance.
#pragma once

namespace platform {

// A window's frame is this much taller than its content view.
inline constexpr double kTitleBarAllowance = 20;

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point &) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size &) const = default;
};

struct Rect {
    Point origin;
    Size size;
    bool operator==(const Rect &) const = default;
};

inline Rect makeRect(double x, double y, double width, double height) {
    return Rect{Point{x, y}, Size{width, height}};
}

}  // namespace platform
