#include "platform/qt/qt_timers.h"

#include <algorithm>
#include <cmath>

namespace platform::qt {

QtTimer::QtTimer(double intervalSeconds, std::function<void()> tick)
    : timer_(std::make_unique<QTimer>()), tick_(std::make_shared<std::function<void()>>(std::move(tick))) {
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(std::max(1, static_cast<int>(std::lround(intervalSeconds * 1000))));
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [tick = tick_, this] {
        // The tick may invalidate this timer (or drop its last owner); it
        // runs on its own copy of the function.
        if (!valid_) return;
        auto keep = tick;
        if (*keep) (*keep)();
    });
    timer_->start();
}

QtTimer::~QtTimer() { timer_->stop(); }

void QtTimer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    timer_->stop();
}

std::shared_ptr<Timer> QtTimers::scheduledRepeatingTimer(double intervalSeconds, std::function<void()> tick) {
    return std::make_shared<QtTimer>(intervalSeconds, std::move(tick));
}

}  // namespace platform::qt
