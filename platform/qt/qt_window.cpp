#include "platform/qt/qt_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "platform/qt/geometry_conversion.h"

namespace platform::qt {

QtWindow::QtWindow(QMainWindow *window) : window_(window) {
    if (window_) window_->installEventFilter(this);
}

QtWindow::~QtWindow() {
    if (window_) window_->removeEventFilter(this);
}

bool QtWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_) {
        if (event->type() == QEvent::Resize && resizeAction_) {
            resizeAction_();
        } else if (event->type() == QEvent::Close && closeHandler_ && !closeHandler_()) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void QtWindow::allowResizingAbove(const Size &minimum) {
    if (!window_) return;
    const QRect content = contentGeometryForFrame(makeRect(0, 0, minimum.width, minimum.height), screenArea());
    window_->setMinimumSize(content.size());
    window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

bool QtWindow::isActive() const {
    // A minimized window may keep the keyboard where no other window takes
    // it; the user sees it no more all the same.
    return window_ && window_->isActiveWindow() && !window_->isMinimized() && window_->isVisible();
}

void QtWindow::bringToFront() {
    if (!window_) return;
    if (window_->isMinimized()) window_->showNormal();
    window_->raise();
    window_->activateWindow();
}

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
    // The window is as large as its state view: the states size it, and only
    // allowResizingAbove lets the user change that.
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
