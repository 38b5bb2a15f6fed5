/*
 * Imitates a drawer with a frameless tool window that is placed against one edge of its parent
 * window. The drawer filters the parent's events to follow its moves and resizes and to appear and
 * vanish with it. The flag open_ records what the caller wants, independently of whether the panel
 * is visible at the moment, and place computes the position from the parent's current geometry.
 */
#include "platform/qt/qt_drawer.h"

#include <QScreen>
#include <algorithm>

#include <QEvent>
#include <QLabel>

#include "platform/qt/geometry_conversion.h"
#include "platform/qt/qt_window.h"

namespace platform::qt {

namespace {
constexpr Qt::WindowFlags kPanelFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
}  // namespace

QtDrawer::QtDrawer(const Size &contentSize, RectEdge preferredEdge) : edge_(preferredEdge) {
    panel_ = new QWidget(nullptr, kPanelFlags);
    panel_->setObjectName(QStringLiteral("drawer"));
    // Together with the no-focus flag, this keeps the keyboard focus in the main window when the
    // panel appears.
    panel_->setAttribute(Qt::WA_ShowWithoutActivating);
    panel_->setAutoFillBackground(true);
    panel_->resize(px(contentSize.width), px(contentSize.height));
}

QtDrawer::~QtDrawer() {
    // Stops the parent from passing further events to a drawer that is being destroyed.
    if (parent_) parent_->removeEventFilter(this);
    // The parent window may have deleted the panel already.
    delete panel_.data();
}

void QtDrawer::setParentWindow(Window *window) {
    QWidget *parent = QtWindow::widgetOf(window);
    // Setting the same parent again changes nothing, so the event filter is not installed anew.
    if (!panel_ || parent == parent_.data()) return;
    if (parent_) parent_->removeEventFilter(this);
    parent_ = parent;
    // A child tool window stays above its parent and goes with it.
    const QSize size = panel_->size();
    // setParent hides the widget and replaces its flags. The flags are passed again so that the
    // panel stays a window of its own, and an open panel has to be shown again below.
    panel_->setParent(parent, kPanelFlags);
    panel_->resize(size);
    if (parent != nullptr) parent->installEventFilter(this);
    if (open_) {
        place();
        panel_->show();
    }
}

void QtDrawer::setMinContentSize(const Size &size) {
    if (panel_) panel_->setMinimumSize(px(size.width), px(size.height));
}

void QtDrawer::setMaxContentSize(const Size &size) {
    if (panel_) panel_->setMaximumSize(px(size.width), px(size.height));
}

Size QtDrawer::contentSize() const {
    if (!panel_) return {};
    return Size{static_cast<double>(panel_->width()), static_cast<double>(panel_->height())};
}

void QtDrawer::addLabel(const LabelSpec &wanted) {
    if (!panel_) return;
    auto *label = new QLabel(QString::fromStdString(wanted.text), panel_);
    label->setTextFormat(Qt::PlainText);
    // The frame is converted with the panel's height at this moment; a later change of height does
    // not move the label.
    label->setGeometry(toQtChildRect(wanted.frame, panel_->height()));
    QFont font = label->font();
    font.setPointSizeF(wanted.fontSize);
    label->setFont(font);
    label->setWordWrap(true);
    // Long texts wrap inside the frame and are centred vertically.
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFrameShape(wanted.bordered ? QFrame::Box : QFrame::NoFrame);
    label->setAutoFillBackground(wanted.drawsBackground);
    label->setTextInteractionFlags(wanted.editable ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
    if (wanted.redText) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(palette);
    }
    // A child added to a panel that is already visible stays hidden until it is shown itself.
    label->show();
}

void QtDrawer::openOnEdge(RectEdge edge) {
    edge_ = edge;
    open_ = true;
    if (!panel_) return;
    place();
    // While the parent is hidden only open_ is set; the parent's Show event then brings the panel
    // up.
    if (!parent_ || parent_->isVisible()) panel_->show();
}

void QtDrawer::close() {
    if (!open_) return;
    open_ = false;
    if (panel_) panel_->hide();
}

void QtDrawer::place() {
    if (!parent_ || !panel_) return;
    // The frame geometry includes the title bar and borders, so the panel touches the outer edge
    // of the window.
    const QRect window = parent_->frameGeometry();
    const QSize size = panel_->size();
    QPoint at;
    switch (edge_) {
    case RectEdge::MinY:  // below the bottom edge
        // Centred on the edge: a window at x 100 and 600 wide with a panel 400 wide gives x = 100
        // + 200 / 2 = 200.
        at = QPoint(window.x() + (window.width() - size.width()) / 2, window.y() + window.height());
        break;
    case RectEdge::MaxY:
        at = QPoint(window.x() + (window.width() - size.width()) / 2, window.y() - size.height());
        break;
    case RectEdge::MinX:
        at = QPoint(window.x() - size.width(), window.y() + (window.height() - size.height()) / 2);
        break;
    case RectEdge::MaxX:
        at = QPoint(window.x() + window.width(), window.y() + (window.height() - size.height()) / 2);
        break;
    }
    // A window near the screen's edge, or large (a big list, a high scale
    // factor), would push the note off the screen: it is kept on it, over
    // the window's edge if need be.
    if (const QScreen *screen = parent_->screen(); screen != nullptr) {
        const QRect area = screen->availableGeometry();
        // right() is the last pixel inside the area, hence the + 1: on an area from 0 to 1919, a
        // panel 300 wide may start at 1620 at most. The inner max keeps the upper limit from
        // falling below the lower one, which std::clamp does not allow; a panel wider than the
        // screen starts at the left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    }
    panel_->move(at);
}

bool QtDrawer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parent_.data() && open_ && panel_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            place();
            break;
        case QEvent::Show:
            place();
            panel_->show();
            break;
        case QEvent::Hide:
            // open_ stays true here, so the panel returns when the parent is shown again.
            panel_->hide();
            break;
        default:
            break;
        }
    }
    // The event is only observed and still reaches the parent window.
    return QObject::eventFilter(watched, event);
}

std::unique_ptr<Drawer> QtDrawerFactory::createDrawer(const Size &contentSize, RectEdge preferredEdge) {
    return std::make_unique<QtDrawer>(contentSize, preferredEdge);
}

}  // namespace platform::qt
