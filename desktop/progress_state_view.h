// The third state of the main window: the files running, the files
// waiting, the whole batch's bar, percentage and line, and cancel.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace desktop {

class ProgressStateView : public QWidget {
public:
    explicit ProgressStateView(QWidget *parent);

    QLabel *labelCurName = nullptr;
    QLabel *labelMethod = nullptr;
    QLabel *labelRemaining = nullptr;
    QLabel *displayProgress = nullptr;
    QLabel *labelOverall = nullptr;
    QProgressBar *indicator = nullptr;
    QPushButton *helpButton = nullptr;
    QPushButton *cancelButton = nullptr;
};

}  // namespace desktop
