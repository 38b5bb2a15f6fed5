// Text fields, the progress bar and the check box over their Qt widgets.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include "platform/qt/qt_view.h"

namespace platform::qt {

// A static text field (a label).
class QtTextField : public QtViewAdapter<TextField> {
public:
    explicit QtTextField(QLabel *label, Start start = Start::AttachedToParent);
    void setStringValue(const std::string &text) override;
    void setIntegerValue(long value) override;
    std::string stringValue() const override;

private:
    QPointer<QLabel> label_;
};

// A progress bar from 0 to 100.
class QtProgressIndicator : public QtViewAdapter<ProgressIndicator> {
public:
    explicit QtProgressIndicator(QProgressBar *bar, Start start = Start::AttachedToParent);
    void setDoubleValue(double value) override;
    double doubleValue() const override { return value_; }

private:
    QPointer<QProgressBar> bar_;
    double value_ = 0;
};

class QtCheckBox : public QtViewAdapter<CheckBox> {
public:
    explicit QtCheckBox(QCheckBox *box, Start start = Start::AttachedToParent);
    int state() const override;

private:
    QPointer<QCheckBox> box_;
};

}  // namespace platform::qt
