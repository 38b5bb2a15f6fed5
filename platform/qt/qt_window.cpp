#include "platform/qt/qt_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "platform/qt/geometry_conversion.h"

namespace platform::qt {

QtWindow::QtWindow(QMainWindow *window) : window_(window) {}

QMainWindow *QtWindow::widgetOf(Window *window) {
    auto *qtWindow = dynamic_cast<QtWindow *>(window);
    return qtWindow != nullptr ? qtWindow->mainWindow() : nullptr;
}

QRect QtWindow::screenArea() const {
    QScreen *screen = window_ ? window_->screen() : nullptr;
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

Rect QtWindow::frame() const {
    if (!window_) return {};
    return frameForContentGeometry(window_->geometry(), screenArea());
}

void QtWindow::setFrame(const Rect &frame, bool display, bool /*animate*/) {
    if (!window_) return;
    const QRect content = contentGeometryForFrame(frame, screenArea());
    // The window is as large as its state view, no more: the user does not
    // resize it, the states do.
    window_->setFixedSize(content.size());
    window_->setGeometry(content);
    // The central widget follows at once rather than at the next layout pass,
    // so that the views placed in it right after see its new height.
    if (QWidget *central = window_->centralWidget(); central != nullptr) central->setGeometry(0, 0, content.width(), content.height());
    if (display) window_->update();
}

Rect QtWindow::visibleScreenFrame() const {
    const QRect area = screenArea();
    Rect visible = makeRect(0, 0, area.width(), area.height());
    if (!window_) return visible;
    // The decoration around the content, as the window manager draws it
    // (none before the window is first shown, or without a window manager).
    const QRect outer = window_->frameGeometry();
    const QRect inner = window_->geometry();
    const int left = std::max(0, inner.left() - outer.left());
    const int right = std::max(0, outer.right() - inner.right());
    const int bottom = std::max(0, outer.bottom() - inner.bottom());
    const int top = inner.top() - outer.top();
    visible.origin = Point{double(left), double(bottom)};
    visible.size.width = area.width() - left - right;
    // The frame counts 20 above the content for the title bar; a real one
    // that is taller takes the rest from the screen's top.
    visible.size.height = area.height() - bottom - (top - px(kTitleBarAllowance));
    return visible;
}

void QtWindow::center() {
    if (!window_) return;
    const QRect area = screenArea();
    Rect centred = frame();
    centred.origin.x = std::floor((area.width() - centred.size.width) / 2);
    centred.origin.y = std::floor((area.height() - centred.size.height) / 2);
    setFrame(centred, true, false);
}

}  // namespace platform::qt
