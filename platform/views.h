// Windows, views and controls: the operations the window logic needs of them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/geometry.h"

namespace platform {

class View {
public:
    virtual ~View() = default;
    // The view's frame in its container's coordinates.
    virtual Rect frame() const = 0;
    virtual void setFrame(const Rect &frame) = 0;
    // Adds a subview to this container.
    virtual void addSubview(View *view) = 0;
    // Swaps one subview for another at the same place.
    virtual void replaceSubview(View *oldView, View *newView) = 0;
    virtual void setHidden(bool hidden) = 0;
    virtual bool isHidden() const = 0;
};

class Window {
public:
    virtual ~Window() = default;
    // Frame in screen coordinates, title bar included.
    virtual Rect frame() const = 0;
    // Sets the frame; redraws when display, animates when animate.
    virtual void setFrame(const Rect &frame, bool display, bool animate) = 0;
    // Puts the window in the middle of the screen.
    virtual void center() = 0;
    // The part of the window's screen that a window may use (without the
    // desktop's panels), in the coordinates of frame(): a frame inside it
    // keeps the whole window, title bar included, on the screen.
    virtual Rect visibleScreenFrame() const = 0;
    // Lets the user make the window larger than the frame last set, never
    // smaller than minimum (a frame size, title bar included); the next
    // setFrame fixes the size again.
    virtual void allowResizingAbove(const Size &minimum) = 0;
    // Called after the window changed size, by the user or by setFrame.
    virtual void setResizeAction(std::function<void()> action) = 0;
    // Asked when the user closes the window: false keeps it open. None:
    // the window closes.
    virtual void setCloseRequestHandler(std::function<bool()> shouldClose) = 0;
    // Whether the window has the keyboard (the user is working in it).
    virtual bool isActive() const = 0;
    // Raises the window above the others and gives it the keyboard.
    virtual void bringToFront() = 0;
};

class TextField : public View {
public:
    virtual void setStringValue(const std::string &text) = 0;
    virtual void setIntegerValue(long value) = 0;
    virtual std::string stringValue() const = 0;
};

class ProgressIndicator : public View {
public:
    // Range 0 to 100.
    virtual void setDoubleValue(double value) = 0;
    virtual double doubleValue() const = 0;
};

class Slider : public View {
public:
    // The current value with its fractional part dropped.
    virtual long integerValue() const = 0;
    virtual void setIntegerValue(long value) = 0;
};

// Check box states.
enum CheckState : int { CheckStateMixed = -1, CheckStateOff = 0, CheckStateOn = 1 };

class CheckBox : public View {
public:
    virtual int state() const = 0;
};

}  // namespace platform
