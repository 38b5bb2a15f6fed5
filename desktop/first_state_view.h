// The first state of the main window: the drop area, the line that tells
// how the last batch went with the way to its folder, and the commands that
// start a list.
#pragma once

#include <QWidget>

#include "platform/qt/qt_drop_area.h"

class QLabel;
class QPushButton;

namespace desktop {

class FirstStateView : public QWidget {
public:
    explicit FirstStateView(QWidget *parent);

    platform::qt::DropAreaWidget *dropArea = nullptr;
    QLabel *labelSummary = nullptr;
    QPushButton *openFolderButton = nullptr;
    QPushButton *helpButton = nullptr;
    QPushButton *addFilesButton = nullptr;
    QPushButton *addFolderButton = nullptr;
};

}  // namespace desktop
