// The second state of the main window: the job table, the commands on the
// list, the quality panel with its two views, and convert.
#pragma once

#include <QWidget>

#include "platform/qt/qt_table_view.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace desktop {

class ListStateView : public QWidget {
public:
    explicit ListStateView(QWidget *parent);

    // The size of each quality view inside the panel.
    static constexpr int kQualityWidth = 372;
    static constexpr int kQualityHeight = 58;

    platform::qt::JobTableWidget *table = nullptr;
    QPushButton *addMoreButton = nullptr;
    QPushButton *addMoreFolderButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *folderButton = nullptr;
    QWidget *curQualityView = nullptr;
    QWidget *firstQualityView = nullptr;
    QWidget *secondQualityView = nullptr;
    QSlider *slider1 = nullptr;
    QSlider *slider2 = nullptr;
    QLabel *rate1 = nullptr;
    QLabel *rate2 = nullptr;
    QLabel *qualityTitle1 = nullptr;
    QLabel *qualityTitle2 = nullptr;
    QPushButton *moreQualityButton = nullptr;
    QPushButton *fewerQualityButton = nullptr;
    QCheckBox *trashFile = nullptr;
    QPushButton *helpButton = nullptr;
    QPushButton *resetButton = nullptr;
    QPushButton *preferencesButton = nullptr;
    QPushButton *convertButton = nullptr;

private:
    QWidget *buildQualityView(int stops, QSlider *&slider, QLabel *&title, QLabel *&rate, QPushButton *&switchButton,
                              const QString &lowText, const QString &switchText);
};

}  // namespace desktop
