#include "platform/qt/qt_window.h"

#include <QGuiApplication>
#include <QScreen>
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

void QtWindow::center() {
    if (!window_) return;
    const QRect area = screenArea();
    Rect centred = frame();
    centred.origin.x = std::floor((area.width() - centred.size.width) / 2);
    centred.origin.y = std::floor((area.height() - centred.size.height) / 2);
    setFrame(centred, true, false);
}

}  // namespace platform::qt
