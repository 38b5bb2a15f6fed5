/*
 * Places widgets by frames measured from the container's lower left corner and keeps them there
 * when the container is resized. Setting a frame, attaching and a container's resize event all
 * lead to applyFrame, which turns the stored frame into Qt geometry. Being attached and being
 * hidden are separate flags, so a view hidden while detached stays hidden when it is attached.
 */
#include "platform/qt/qt_view.h"

#include <QEvent>

#include "platform/qt/geometry_conversion.h"

namespace platform::qt {

QtViewCore::QtViewCore(QWidget *widget, Start start) : widget_(widget) {
    attached_ = start == Start::AttachedToParent;
    if (attached_ && widget->parentWidget() != nullptr) watchContainer(widget->parentWidget());
    if (!attached_) widget->hide();
}

QtViewCore::~QtViewCore() {
    if (watched_) watched_->removeEventFilter(this);
}

QtViewCore *QtViewCore::of(View *view) { return dynamic_cast<QtViewCore *>(view); }

Rect QtViewCore::viewFrame() const {
    // The stored frame comes first, so a caller reads back exactly what it set, without rounding
    // to whole pixels.
    if (placed_) return *placed_;
    if (!widget_) return {};
    if (QWidget *container = widget_->parentWidget(); container != nullptr)
        return fromQtChildRect(widget_->geometry(), container->height());
    return makeRect(0, 0, widget_->width(), widget_->height());
}

void QtViewCore::setViewFrame(const Rect &frame) {
    placed_ = frame;
    applyFrame();
}

void QtViewCore::addViewSubview(View *view) {
    if (QtViewCore *child = of(view); child != nullptr && widget_) child->attachTo(widget_);
}

void QtViewCore::replaceViewSubview(View *oldView, View *newView) {
    QtViewCore *leaving = of(oldView);
    QtViewCore *arriving = of(newView);
    if (arriving == nullptr || !widget_) return;
    // A view that was never given a frame takes the place of the one it replaces.
    if (!arriving->placed_ && leaving != nullptr) arriving->placed_ = leaving->viewFrame();
    if (leaving != nullptr && leaving != arriving) leaving->detach();
    arriving->attachTo(widget_);
}

void QtViewCore::setViewHidden(bool hidden) {
    hidden_ = hidden;
    if (attached_ && widget_) widget_->setVisible(!hidden);
}

void QtViewCore::attachTo(QWidget *container) {
    if (!widget_) return;
    // setParent hides the widget, which is why its visibility is set again below from hidden_.
    if (widget_->parentWidget() != container) widget_->setParent(container);
    attached_ = true;
    watchContainer(container);
    applyFrame();
    widget_->setVisible(!hidden_);
    widget_->raise();
}

void QtViewCore::detach() {
    // The widget stays a child of its container (which owns it), out of sight.
    attached_ = false;
    if (widget_) widget_->hide();
}

void QtViewCore::applyFrame() {
    if (!placed_ || !widget_) return;
    // Qt measures from the top, so the result depends on the container's height: a view 50 high at
    // y 10 has its top at 240 in a container of 300, and at 340 once that has grown to 400.
    if (QWidget *container = widget_->parentWidget(); container != nullptr)
        widget_->setGeometry(toQtChildRect(*placed_, container->height()));
    else
        widget_->resize(static_cast<int>(placed_->size.width), static_cast<int>(placed_->size.height));
}

// Only one container is watched at a time. detach leaves the filter in place, so a view out of
// sight still follows its container's size.
void QtViewCore::watchContainer(QWidget *container) {
    if (watched_ == container) return;
    if (watched_) watched_->removeEventFilter(this);
    watched_ = container;
    if (container != nullptr) container->installEventFilter(this);
}

bool QtViewCore::eventFilter(QObject *watched, QEvent *event) {
    if (watched == watched_ && event->type() == QEvent::Resize) applyFrame();
    return QObject::eventFilter(watched, event);
}

}  // namespace platform::qt
