/*
 * Builds the page shown during a conversion as one column, from the title down to the row with
 * help and cancel. The constructor does all the work; afterwards the class only offers its widget
 * pointers, which MainWindowLayout wraps in adapters so that the controller can update them. The
 * widgets are children of the view, and Qt deletes them with it.
 */
#include "desktop/progress_state_view.h"

#include <QFont>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/widget_kit.h"

namespace desktop {

ProgressStateView::ProgressStateView(QWidget *parent) : QWidget(parent) {
    // Made first but placed last, in the command row; the tab order is set explicitly further
    // down.
    helpButton = makeHelpButton(this);

    this->setObjectName(QStringLiteral("thirdView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 16);
    column->setSpacing(10);

    //% "Converting…"
    auto *title = new QLabel(qtTrId("third.title"), this);
    QFont big = title->font();
    big.setBold(true);
    // A default font of 10 points gives a title of 13 points.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    column->addWidget(title);
    column->addSpacing(10);

    //% "File:"
    labelCurName = plainLabel(qtTrId("third.file"), this);
    labelCurName->setObjectName(QStringLiteral("labelCurName"));
    //% "Method:"
    labelMethod = plainLabel(qtTrId("third.method"), this);
    labelMethod->setObjectName(QStringLiteral("labelMethod"));
    column->addWidget(labelCurName);
    column->addWidget(labelMethod);

    auto *waitingRow = new QHBoxLayout;
    //% "Files waiting:"
    waitingRow->addWidget(new QLabel(qtTrId("third.remaining"), this));
    labelRemaining = plainLabel(QStringLiteral("0"), this);
    labelRemaining->setObjectName(QStringLiteral("labelRemaining"));
    // The stretch gives the number the rest of the row, so it stays next to its caption however
    // many digits it has.
    waitingRow->addWidget(labelRemaining, 1);
    column->addLayout(waitingRow);
    column->addSpacing(12);

    indicator = new QProgressBar(this);
    indicator->setObjectName(QStringLiteral("indicator"));
    // The percentage has a label of its own below the bar.
    indicator->setTextVisible(false);
    // Hiding the bar (cancel) leaves the rest of the this where it is.
    QSizePolicy keep = indicator->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    // sizePolicy() returned a copy, so the change takes effect only when it is set back.
    indicator->setSizePolicy(keep);
    column->addWidget(indicator);

    auto *percentRow = new QHBoxLayout;
    // The leading stretch pushes number and sign to the right edge. They are separate labels, so
    // an update writes just the number, such as 42.
    percentRow->addStretch(1);
    displayProgress = new QLabel(QStringLiteral("0"), this);
    displayProgress->setObjectName(QStringLiteral("displayProgress"));
    displayProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    percentRow->setSpacing(2);
    percentRow->addWidget(displayProgress);
    percentRow->addWidget(new QLabel(QStringLiteral("%"), this));
    column->addLayout(percentRow);
    labelOverall = plainLabel(QString(), this);
    labelOverall->setObjectName(QStringLiteral("labelOverall"));
    column->addWidget(labelOverall);
    // Takes up the spare height, which keeps the command row at the bottom.
    column->addStretch(1);

    auto *commandRow = new QHBoxLayout;
    commandRow->addWidget(helpButton);
    commandRow->addStretch(1);
    //% "Cancel"
    cancelButton = button(qtTrId("third.cancel"), "cancelButton", this);
    commandRow->addWidget(cancelButton);
    column->addLayout(commandRow);

    pressOnKeys(cancelButton, {QKeySequence(Qt::Key_Escape)});
    showKeyInTooltip(cancelButton, QKeySequence(Qt::Key_Escape));
    chainTabOrder({helpButton, cancelButton});
    new FocusWhenShown(this, cancelButton);
    //% "Progress of the whole batch"
    indicator->setAccessibleName(qtTrId("access.progress"));
    // A description: the name is the number itself.
    //% "Percent of the whole batch"
    displayProgress->setAccessibleDescription(qtTrId("access.percent"));
}

}  // namespace desktop
