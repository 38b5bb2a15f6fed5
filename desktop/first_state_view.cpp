#include "desktop/first_state_view.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/widget_kit.h"

namespace desktop {

using platform::qt::DropAreaWidget;

FirstStateView::FirstStateView(QWidget *parent) : QWidget(parent) {
    helpButton = makeHelpButton(this);

    this->setObjectName(QStringLiteral("firstView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(14);

    //% "Drop audio or video files here"
    dropArea = new DropAreaWidget(qtTrId("first.drop_hint"), this);
    column->addWidget(dropArea, 1);

    // After a batch in which every file converted: how many, and the way to them.
    auto *summaryRow = new QHBoxLayout;
    labelSummary = plainLabel(QString(), this);
    labelSummary->setObjectName(QStringLiteral("labelSummary"));
    labelSummary->hide();
    summaryRow->addWidget(labelSummary, 1);
    //% "Open Folder"
    openFolderButton = button(qtTrId("first.open_folder"), "openFolderButton", this);
    openFolderButton->hide();
    summaryRow->addWidget(openFolderButton);
    column->addLayout(summaryRow);

    auto *row = new QHBoxLayout;
    row->addWidget(helpButton);
    row->addStretch(1);
    //% "Add Files…"
    addFilesButton = button(qtTrId("first.add_files"), "addFilesButton", this);
    //% "Add Folder…"
    addFolderButton = button(qtTrId("common.add_folder"), "addFolderButton", this);
    row->addWidget(addFolderButton);
    row->addWidget(addFilesButton);
    column->addLayout(row);

    pressOnKeys(addFilesButton, {QKeySequence::Open});
    showKeyInTooltip(addFilesButton, QKeySequence::Open);
    // Tab follows the eye: a row from left to right, rows from top to bottom.
    chainTabOrder({openFolderButton, helpButton, addFolderButton, addFilesButton});
    new FocusWhenShown(this, addFilesButton);
    //% "Drop area: drop audio or video files here"
    dropArea->setAccessibleName(qtTrId("access.drop_area"));
}

}  // namespace desktop
