/*
 * Shows an invitation to drop files and passes each drag on to the target held in logic_. Entering
 * asks the target whether it will copy the files and keeps the answer in accepting_, which the
 * move and leave steps go by. Leaving or dropping takes the highlight off again. A drop is
 * prepared at once but performed later from the event loop; with no target set, drags are refused.
 */
#include "platform/qt/qt_drop_area.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QTimer>

#include "platform/qt/url_paths.h"
#include "platform/table_view.h"

namespace platform::qt {

DropAreaWidget::DropAreaWidget(const QString &hint, QWidget *parent) : QLabel(parent) {
    setObjectName(QStringLiteral("dropArea"));
    setAcceptDrops(true);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::RichText);
    setText(QStringLiteral("<img src=\":/mp3mill/icons/mp3mill.png\"><br><br>%1")
                .arg(hint.toHtmlEscaped()));
    setHighlighted(false);
}

// The style matches by object name, so it takes effect only while the label keeps the name given
// in the constructor.
void DropAreaWidget::setHighlighted(bool highlighted) {
    setStyleSheet(highlighted ? QStringLiteral("QLabel#dropArea { border: 2px dashed palette(highlight); "
                                               "border-radius: 12px; background: palette(alternate-base); "
                                               "font-size: 15px; }")
                              : QStringLiteral("QLabel#dropArea { border: 2px dashed palette(mid); "
                                               "border-radius: 12px; font-size: 15px; }"));
}

void DropAreaWidget::dragEnterEvent(QDragEnterEvent *event) {
    accepting_ = false;
    if (logic_ != nullptr && !droppedPaths(event->mimeData()).empty() &&
        logic_->draggingEntered() == DragOperationCopy) {
        accepting_ = true;
        event->setDropAction(Qt::CopyAction);
        event->accept();
        setHighlighted(true);
        return;
    }
    event->ignore();
}

void DropAreaWidget::dragMoveEvent(QDragMoveEvent *event) {
    if (!accepting_) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DropAreaWidget::dragLeaveEvent(QDragLeaveEvent *event) {
    setHighlighted(false);
    // The target hears of an exit only if it agreed to the entry, so a refused drag leaves it
    // untouched.
    if (accepting_ && logic_ != nullptr) logic_->draggingExited();
    accepting_ = false;
    event->accept();
}

void DropAreaWidget::dropEvent(QDropEvent *event) {
    setHighlighted(false);
    accepting_ = false;
    std::vector<std::string> paths = droppedPaths(event->mimeData());
    if (logic_ == nullptr || paths.empty() || !logic_->prepareForDragOperation()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The intake probes the files and may alert; it runs once the drag has
    // ended, so that the drag source is not kept waiting on a dialog.
    QTimer::singleShot(0, this, [this, paths = std::move(paths)] {
        // The target may have been changed or cleared since the drop, so logic_ is read again
        // here; with this as the timer's context, destroying the widget cancels the call.
        if (logic_ != nullptr) logic_->performDragOperation(paths);
    });
}

}  // namespace platform::qt
