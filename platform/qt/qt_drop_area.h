// The drop area of the first state: a label showing an invitation to drop
// files, which takes drops of files and hands the drag's steps to the
// window logic's cuImageView.
#pragma once

#include <QLabel>

namespace app {
class cuImageView;
}

namespace platform::qt {

class DropAreaWidget : public QLabel {
    Q_OBJECT
public:
    explicit DropAreaWidget(const QString &hint, QWidget *parent = nullptr);

    void setLogic(app::cuImageView *logic) { logic_ = logic; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setHighlighted(bool highlighted);

    app::cuImageView *logic_ = nullptr;
    bool accepting_ = false;
};

}  // namespace platform::qt
