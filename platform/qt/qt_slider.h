// A slider from 0 to 100 that stops only at its evenly spaced ticks.
//
// The QSlider underneath counts stops (0 .. stops-1), so the user cannot
// leave it between two ticks; the value reported is the stop's position on
// the 0..100 scale with its fractional part dropped (four stops: 0, 33, 66,
// 100).
#pragma once

#include <QPointer>
#include <QSlider>

#include "platform/qt/qt_view.h"

namespace platform::qt {

class QtSlider : public QtViewAdapter<Slider> {
public:
    QtSlider(QSlider *slider, int stops, Start start = Start::AttachedToParent);

    long integerValue() const override;
    // Moves to the stop nearest to value without sending the slider's action.
    void setIntegerValue(long value) override;

    // The position of stop index on the 0..100 scale, fraction dropped.
    static long positionOfStop(int index, int stops);
    // The stop nearest to a position on the 0..100 scale.
    static int stopNearest(long position, int stops);

private:
    QPointer<QSlider> slider_;
    int stops_;
};

}  // namespace platform::qt
