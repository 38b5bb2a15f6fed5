// The main window over a QMainWindow whose central widget is the content
// view. Frames are in screen coordinates measured from the lower-left corner
// of the screen's available area, y up, and include a title bar allowance of
// 20 above the content.
#pragma once

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <functional>

#include "platform/views.h"

namespace platform::qt {

class QtWindow : public QObject, public Window {
public:
    explicit QtWindow(QMainWindow *window);
    ~QtWindow() override;

    Rect frame() const override;
    // Resizes at once; the resize is not animated, so the frame read back
    // right after is the frame set.
    void setFrame(const Rect &frame, bool display, bool animate) override;
    void center() override;
    // The screen's available area, less what the window manager's frame
    // adds beyond the allowance of 20 on top and around the other edges.
    Rect visibleScreenFrame() const override;
    void allowResizingAbove(const Size &minimum) override;
    void setResizeAction(std::function<void()> action) override { resizeAction_ = std::move(action); }
    void setCloseRequestHandler(std::function<bool()> handler) override { closeHandler_ = std::move(handler); }
    bool isActive() const override;
    void bringToFront() override;

    QMainWindow *mainWindow() const { return window_; }
    // The QMainWindow behind a window of this layer; null for others.
    static QMainWindow *widgetOf(Window *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect screenArea() const;

    QPointer<QMainWindow> window_;
    std::function<void()> resizeAction_;
    std::function<bool()> closeHandler_;
};

}  // namespace platform::qt
