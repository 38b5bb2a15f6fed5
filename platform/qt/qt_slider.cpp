/*
 * Presents a QSlider that counts stops as a control with a value from 0 to 100. Reading and
 * writing both go through the two static conversions, so a value read back is the position of the
 * nearest stop and not always the number written.
 */
#include "platform/qt/qt_slider.h"

#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

namespace platform::qt {

// At least two stops are kept, because positionOfStop divides by stops - 1.
QtSlider::QtSlider(QSlider *slider, int stops, Start start)
    : QtViewAdapter(slider, start), slider_(slider), stops_(std::max(stops, 2)) {
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(0, stops_ - 1);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setTickInterval(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setValue(stops_ - 1);
}

long QtSlider::positionOfStop(int index, int stops) {
    // Integer division drops the fraction: 2 of 4 stops is 66, not 67.
    return static_cast<long>(index) * 100 / (stops - 1);
}

int QtSlider::stopNearest(long position, int stops) {
    // With 4 stops, position 50 gives 1.5, which lround takes up to stop 2; position 120 gives 4
    // and is clamped to stop 3.
    const double index = static_cast<double>(position) * (stops - 1) / 100.0;
    return std::clamp(static_cast<int>(std::lround(index)), 0, stops - 1);
}

long QtSlider::integerValue() const { return slider_ ? positionOfStop(slider_->value(), stops_) : 0; }

void QtSlider::setIntegerValue(long value) {
    if (!slider_) return;
    const QSignalBlocker quiet(slider_);
    slider_->setValue(stopNearest(value, stops_));
}

}  // namespace platform::qt
