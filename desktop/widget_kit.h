// The small pieces every state view of the main window is built from: plain
// labels, buttons, keys that press them and show in their tooltips, the Tab
// order, and the focus a state gives when it is shown.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <initializer_list>

class QKeySequence;
class QLabel;
class QPushButton;
class QWidget;

namespace desktop {

// A label that shows its text as it is (file names are never markup) and
// is cut at the view's edge rather than widening it.
QLabel *plainLabel(const QString &text, QWidget *parent);
// A push button named for the tests; Enter never presses it by default.
QPushButton *button(const QString &text, const char *name, QWidget *parent);
// The "Help" button each state has.
QPushButton *makeHelpButton(QWidget *parent);
// Keys that press the button. A shortcut is live only while its button is
// visible, so each state's keys act in that state alone.
void pressOnKeys(QPushButton *b, std::initializer_list<QKeySequence> keys);
// The command's name with its key, as its tooltip: "Convert (Return)".
void showKeyInTooltip(QPushButton *b, const QKeySequence &key);
// Tab and Shift+Tab go through the controls in the order given.
void chainTabOrder(std::initializer_list<QWidget *> controls);

// Gives a state's first control the keyboard whenever the state is shown,
// so that focus is visible and the keys work from the start.
class FocusWhenShown : public QObject {
public:
    FocusWhenShown(QWidget *view, QWidget *first);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> first_;
};

}  // namespace desktop
