/*
 * Builds Qt labels and buttons and wires keys, tab order and focus to them. makeHelpButton
 * combines the button, shortcut and tooltip helpers, while FocusWhenShown filters a view's events
 * to move the focus after a Show.
 */
#include "desktop/widget_kit.h"

#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

namespace desktop {

QLabel *plainLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // Ignored drops the text's width as a size hint, so a layout may shrink the label below it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

QPushButton *button(const QString &text, const char *name, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Inside a QDialog a push button is auto-default unless this is turned off.
    b->setAutoDefault(false);
    return b;
}

QPushButton *makeHelpButton(QWidget *parent) {
    //% "Help"
    QPushButton *b = button(qtTrId("common.help"), "helpButton", parent);
    pressOnKeys(b, {QKeySequence(Qt::Key_F1)});
    showKeyInTooltip(b, QKeySequence(Qt::Key_F1));
    return b;
}

void pressOnKeys(QPushButton *b, std::initializer_list<QKeySequence> keys) {
    for (const QKeySequence &key : keys) {
        auto *shortcut = new QShortcut(key, b);
        shortcut->setContext(Qt::WindowShortcut);
        // click() does nothing on a disabled button, so its keys do nothing then either.
        QObject::connect(shortcut, &QShortcut::activated, b, &QPushButton::click);
    }
}

void showKeyInTooltip(QPushButton *b, const QKeySequence &key) {
    QString name = b->text();
    name.remove(QLatin1Char('&'));
    b->setToolTip(QStringLiteral("%1 (%2)").arg(name, key.toString(QKeySequence::NativeText)));
}

void chainTabOrder(std::initializer_list<QWidget *> controls) {
    QWidget *previous = nullptr;
    for (QWidget *control : controls) {
        if (previous != nullptr) QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

// The view is the QObject parent and deletes this filter.
FocusWhenShown::FocusWhenShown(QWidget *view, QWidget *first) : QObject(view), first_(first) {
    view->installEventFilter(this);
}

bool FocusWhenShown::eventFilter(QObject *watched, QEvent *event) {
    // Show arrives before the view's children are visible, so the focus waits for the event loop;
    // by then the view may be hidden again or its window inactive, hence the checks.
    if (event->type() == QEvent::Show && first_)
        QTimer::singleShot(0, first_, [first = first_] {
            if (first && first->isVisible() && first->window()->isActiveWindow()) first->setFocus(Qt::TabFocusReason);
        });
    return QObject::eventFilter(watched, event);
}

}  // namespace desktop
