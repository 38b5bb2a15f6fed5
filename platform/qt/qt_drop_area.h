// The drop area of the first state: a label showing an invitation to drop
// files, which takes drops of files and hands the drag's steps to its drop
// target.
#pragma once

#include <QLabel>

#include "platform/drop_target.h"

namespace platform::qt {

class DropAreaWidget : public QLabel {
    Q_OBJECT
public:
    explicit DropAreaWidget(const QString &hint, QWidget *parent = nullptr);

    void setTarget(DropTarget *target) { logic_ = target; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setHighlighted(bool highlighted);

    DropTarget *logic_ = nullptr;
    bool accepting_ = false;
};

}  // namespace platform::qt
