/*
 * Passes values between the window logic and the Qt widgets. The widgets are held by guarded
 * pointers, so once one is deleted, setters leave it alone and getters still give an answer.
 */
#include "platform/qt/qt_controls.h"

#include <algorithm>
#include <cmath>

namespace platform::qt {

QtTextField::QtTextField(QLabel *label, Start start) : QtViewAdapter(label, start), label_(label) {}

void QtTextField::setStringValue(const std::string &text) {
    if (label_) label_->setText(QString::fromStdString(text));
}

void QtTextField::setIntegerValue(long value) {
    if (label_) label_->setText(QString::number(value));
}

std::string QtTextField::stringValue() const { return label_ ? label_->text().toStdString() : std::string(); }

QtProgressIndicator::QtProgressIndicator(QProgressBar *bar, Start start) : QtViewAdapter(bar, start), bar_(bar) {
    bar->setRange(0, 100);
    bar->setValue(0);
}

void QtProgressIndicator::setDoubleValue(double value) {
    // The exact value is kept beside the bar's whole number: 33.6 shows as 34, but doubleValue
    // still returns 33.6.
    value_ = std::clamp(value, 0.0, 100.0);
    if (bar_) bar_->setValue(static_cast<int>(std::lround(value_)));
}

QtCheckBox::QtCheckBox(QCheckBox *box, Start start) : QtViewAdapter(box, start), box_(box) {}

int QtCheckBox::state() const {
    // A check box whose widget is gone reads as off.
    if (!box_) return CheckStateOff;
    switch (box_->checkState()) {
    case Qt::Checked:
        return CheckStateOn;
    case Qt::PartiallyChecked:
        return CheckStateMixed;
    case Qt::Unchecked:
        break;
    }
    return CheckStateOff;
}

}  // namespace platform::qt
