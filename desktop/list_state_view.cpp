/*
 * Lays out the view in which files are listed and a conversion is set up: the table on top, then
 * three rows for the list, the options and the commands. The constructor creates the controls and
 * stores them in the class's pointers; buildQualityView runs twice to fill those of the two
 * quality panels. Keys, tab order and accessible names come last, because they need controls that
 * already exist. Both panels' controls stand in one tab chain, which works because Qt passes over
 * hidden widgets.
 */
#include "desktop/list_state_view.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "desktop/widget_kit.h"

namespace desktop {

using platform::qt::JobTableWidget;

ListStateView::ListStateView(QWidget *parent) : QWidget(parent) {
    helpButton = makeHelpButton(this);

    this->setObjectName(QStringLiteral("secondView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    table = new JobTableWidget(this);
    table->setObjectName(QStringLiteral("jobTable"));
    // The stretch of 1 gives the table the spare height when the window grows; the rows below are
    // added without one.
    column->addWidget(table, 1);

    // Made without a parent: column->addLayout takes ownership of it, as it does for the two rows
    // that follow.
    auto *listRow = new QHBoxLayout;
    //% "Add…"
    addMoreButton = button(qtTrId("second.add"), "addMoreButton", this);
    //% "Delete"
    deleteButton = button(qtTrId("second.delete"), "deleteButton", this);
    //% "Output Folder…"
    folderButton = button(qtTrId("second.folder"), "folderButton", this);
    addMoreFolderButton = button(qtTrId("common.add_folder"), "addMoreFolderButton", this);
    // The order of these calls, not that of creation, sets the order on screen; the stretch pushes
    // folderButton to the right edge.
    listRow->addWidget(addMoreButton);
    listRow->addWidget(addMoreFolderButton);
    listRow->addWidget(deleteButton);
    listRow->addStretch(1);
    listRow->addWidget(folderButton);
    column->addLayout(listRow);

    auto *optionsRow = new QHBoxLayout;
    // The quality panel's container holds one of the two quality views,
    // each placed by its frame.
    curQualityView = new QWidget(this);
    curQualityView->setObjectName(QStringLiteral("curQualityView"));
    // The container has no layout, so it does not size the views inside it, and both start at its
    // top left corner. The fixed size keeps the options row still whichever view is seen.
    curQualityView->setFixedSize(kQualityWidth, kQualityHeight);
    // The slider, labels and switch button are passed by reference and are null until this call
    // returns, so their uses in the tab chain and for accessible names have to stay below.
    firstQualityView = buildQualityView(4, slider1, qualityTitle1, rate1, moreQualityButton,
                                           //% "160 kbit/s"
                                           qtTrId("quality.low1"),
                                           //% "More Choices"
                                           qtTrId("quality.more"));
    secondQualityView = buildQualityView(9, slider2, qualityTitle2, rate2, fewerQualityButton,
                                            //% "32 kbit/s"
                                            qtTrId("quality.low2"),
                                            //% "Fewer Choices"
                                            qtTrId("quality.fewer"));
    firstQualityView->setObjectName(QStringLiteral("firstQualityView"));
    secondQualityView->setObjectName(QStringLiteral("secondQualityView"));
    optionsRow->addWidget(curQualityView);
    optionsRow->addStretch(1);
    //% "Delete the source files after converting"
    trashFile = new QCheckBox(qtTrId("second.trash"), this);
    trashFile->setObjectName(QStringLiteral("trashFile"));
    optionsRow->addWidget(trashFile);
    column->addLayout(optionsRow);

    auto *commandRow = new QHBoxLayout;
    commandRow->addWidget(helpButton);
    //% "Start Over"
    resetButton = button(qtTrId("second.reset"), "resetButton", this);
    commandRow->addWidget(resetButton);
    //% "Preferences…"
    preferencesButton = button(qtTrId("second.preferences"), "preferencesButton", this);
    preferencesButton->setToolTip(QKeySequence(Qt::CTRL | Qt::Key_Comma).toString(QKeySequence::NativeText));
    commandRow->addWidget(preferencesButton);
    commandRow->addStretch(1);
    //% "Convert"
    convertButton = button(qtTrId("second.convert"), "convertButton", this);
    QFont bold = convertButton->font();
    bold.setBold(true);
    convertButton->setFont(bold);
    convertButton->setMinimumWidth(120);
    commandRow->addWidget(convertButton);
    column->addLayout(commandRow);

    pressOnKeys(addMoreButton, {QKeySequence::Open});
    pressOnKeys(deleteButton, {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    // Qt reports the main key as Key_Return and the keypad's as Key_Enter, so both are listed; the
    // tooltip names just the first.
    pressOnKeys(convertButton, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    showKeyInTooltip(addMoreButton, QKeySequence::Open);
    showKeyInTooltip(deleteButton, QKeySequence(Qt::Key_Delete));
    showKeyInTooltip(convertButton, QKeySequence(Qt::Key_Return));
    showKeyInTooltip(preferencesButton, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // Tab follows the eye; the table is one stop, its rows are reached with
    // the arrows.
    chainTabOrder({table, addMoreButton, addMoreFolderButton, deleteButton, folderButton, slider1, moreQualityButton,
                   slider2, fewerQualityButton, trashFile, helpButton, resetButton, preferencesButton, convertButton});
    new FocusWhenShown(this, table);
    // Controls whose text does not say what they are, or not fully.
    //% "Files to convert"
    table->setAccessibleName(qtTrId("access.table"));
    //% "MP3 quality, four choices"
    slider1->setAccessibleName(qtTrId("access.slider1"));
    //% "MP3 quality, nine choices"
    slider2->setAccessibleName(qtTrId("access.slider2"));
    //% "Show the nine choices of quality"
    moreQualityButton->setAccessibleDescription(qtTrId("access.more_choices"));
    //% "Show the four choices of quality"
    fewerQualityButton->setAccessibleDescription(qtTrId("access.fewer_choices"));
}

// Needs curQualityView to exist, since it becomes the parent of the view and so its owner. The
// widgets the caller keeps are handed back through the reference parameters. stops picks object
// names alone: 4 gives rate1, slider1 and moreQualityButton, any other value the second set. It
// does not set the slider's range.
QWidget *ListStateView::buildQualityView(int stops, QSlider *&slider, QLabel *&title, QLabel *&rate,
                                         QPushButton *&switchButton, const QString &lowText,
                                         const QString &switchText) {
    auto *view = new QWidget(curQualityView);
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    // Title and the bit rate in force on the left, the slider with its
    // lowest and highest rate in the middle, the switch on the right.
    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    title = new QLabel(qtTrId("quality.title"), view);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // Starts without text, unlike the marks under the slider, which are fixed here.
    rate = new QLabel(view);
    rate->setObjectName(stops == 4 ? QStringLiteral("rate1") : QStringLiteral("rate2"));
    heading->addWidget(title);
    heading->addWidget(rate);
    row->addLayout(heading);

    auto *scale = new QVBoxLayout;
    scale->setSpacing(0);
    slider = new QSlider(Qt::Horizontal, view);
    slider->setObjectName(stops == 4 ? QStringLiteral("slider1") : QStringLiteral("slider2"));
    scale->addWidget(slider);
    auto *marks = new QHBoxLayout;
    // Copied from the title, which is already bold, so bold has to be turned off again: a 10 point
    // title gives marks of 8.5 points.
    QFont small = title->font();
    small.setBold(false);
    small.setPointSizeF(small.pointSizeF() * 0.85);
    auto *low = new QLabel(lowText, view);
    //% "320 kbit/s"
    auto *high = new QLabel(qtTrId("quality.high"), view);
    for (QLabel *label : {low, high}) label->setFont(small);
    marks->addWidget(low);
    // Keeps the two marks under the opposite ends of the slider at whatever width it gets.
    marks->addStretch(1);
    marks->addWidget(high);
    scale->addLayout(marks);
    // The slider's column takes the spare width, while the heading and the switch button are added
    // without a stretch.
    row->addLayout(scale, 1);

    switchButton = button(switchText, stops == 4 ? "moreQualityButton" : "fewerQualityButton", view);
    row->addWidget(switchButton);
    return view;
}

}  // namespace desktop
