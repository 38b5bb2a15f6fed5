// The main window over a QMainWindow whose central widget is the content
// view. Frames are in screen coordinates measured from the lower-left corner
// of the screen's available area, y up, and include a title bar allowance of
// 20 above the content.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include "platform/views.h"

namespace platform::qt {

class QtWindow : public Window {
public:
    explicit QtWindow(QMainWindow *window);

    Rect frame() const override;
    // Resizes at once; the resize is not animated, so the frame read back
    // right after is the frame set.
    void setFrame(const Rect &frame, bool display, bool animate) override;
    void center() override;
    // The screen's available area, less what the window manager's frame
    // adds beyond the allowance of 20 on top and around the other edges.
    Rect visibleScreenFrame() const override;

    QMainWindow *mainWindow() const { return window_; }
    // The QMainWindow behind a window of this layer; null for others.
    static QMainWindow *widgetOf(Window *window);

private:
    QRect screenArea() const;

    QPointer<QMainWindow> window_;
};

}  // namespace platform::qt
