/*
 * Looks up the application's pictures, either loading them from the compiled-in resources or
 * painting the sort triangles on demand. Each public lookup calls initResources first, because
 * resource paths resolve only once the library's data is registered.
 */
#include "platform/qt/app_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QApplication>

// The resources live in a static library; nothing would pull their object
// file into the executable without this reference.
static void initMp3millResources() { Q_INIT_RESOURCE(resources); }

namespace platform::qt {

namespace {

// The colour is read from the palette at the time of the call, so a pixmap made earlier keeps its
// old colour after a theme change.
QPixmap sortIndicator(bool ascending) {
    QPixmap pixmap(10, 10);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QApplication::palette().color(QPalette::ButtonText));
    QPainterPath triangle;
    if (ascending) {
        // Since y grows downwards, the tip at y 2 and the base at y 8 make this one point up.
        triangle.moveTo(5, 2);
        triangle.lineTo(9, 8);
        triangle.lineTo(1, 8);
    } else {
        triangle.moveTo(1, 2);
        triangle.lineTo(9, 2);
        triangle.lineTo(5, 8);
    }
    triangle.closeSubpath();
    painter.drawPath(triangle);
    return pixmap;
}

}  // namespace

void initResources() {
    // The static's initializer runs once, on the first call; later calls only pass over it.
    static const bool done = [] {
        initMp3millResources();
        return true;
    }();
    (void)done;
}

QPixmap applicationImage(const std::string &name) {
    initResources();
    if (name == "red_pic") return QPixmap(QStringLiteral(":/mp3mill/images/red_pic.png"));
    if (name == "NSAscendingSortIndicator") return sortIndicator(true);
    if (name == "NSDescendingSortIndicator") return sortIndicator(false);
    return {};
}

QIcon applicationIcon() {
    initResources();
    return QIcon(QStringLiteral(":/mp3mill/icons/mp3mill.png"));
}

}  // namespace platform::qt
