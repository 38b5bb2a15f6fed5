// Views over QWidgets. A view's frame is kept in its container's
// coordinates with the origin at the lower left, as the window logic gives
// it, and re-applied whenever the container changes size, so that a view
// stays anchored to its container's bottom edge.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "platform/views.h"

namespace platform::qt {

// The part of every view adapter that does the work; View's operations in
// the adapters below forward here.
class QtViewCore : public QObject {
public:
    // Detached: the widget is not (yet) a subview of anything and is hidden
    // until a container adds it. AttachedToParent: it is shown in its
    // parent widget as it stands (controls placed by a Qt layout).
    enum class Start { Detached, AttachedToParent };

    QtViewCore(QWidget *widget, Start start);
    ~QtViewCore() override;

    QWidget *widget() const { return widget_; }
    // Whether a container holds the view (as opposed to hidden by setHidden).
    bool isAttached() const { return attached_; }

    Rect viewFrame() const;
    void setViewFrame(const Rect &frame);
    void addViewSubview(View *view);
    void replaceViewSubview(View *oldView, View *newView);
    void setViewHidden(bool hidden);
    bool isViewHidden() const { return hidden_; }

    // The core behind a view of this layer; null for any other view.
    static QtViewCore *of(View *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attachTo(QWidget *container);
    void detach();
    void applyFrame();
    void watchContainer(QWidget *container);

    QPointer<QWidget> widget_;
    QPointer<QWidget> watched_;
    std::optional<Rect> placed_;  // the frame last set; absent: the widget's own geometry
    bool attached_ = false;
    bool hidden_ = false;
};

// A platform view interface (View or one of its controls) over a widget.
template <class Interface>
class QtViewAdapter : public Interface, public QtViewCore {
public:
    QtViewAdapter(QWidget *widget, Start start) : QtViewCore(widget, start) {}

    Rect frame() const override { return viewFrame(); }
    void setFrame(const Rect &frame) override { setViewFrame(frame); }
    void addSubview(View *view) override { addViewSubview(view); }
    void replaceSubview(View *oldView, View *newView) override { replaceViewSubview(oldView, newView); }
    void setHidden(bool hidden) override { setViewHidden(hidden); }
    bool isHidden() const override { return isViewHidden(); }
};

// A plain container or panel.
using QtView = QtViewAdapter<View>;

}  // namespace platform::qt
