// Repeating timers on the main thread. A QTimer is driven by the thread's
// event dispatcher, which nested loops (QDialog::exec, QMessageBox::exec)
// run as well, so the timer keeps firing while a modal panel is up.
#pragma once

#include <QTimer>
#include <memory>

#include "platform/services.h"

namespace platform::qt {

class QtTimer : public Timer {
public:
    QtTimer(double intervalSeconds, std::function<void()> tick);
    ~QtTimer() override;
    void invalidate() override;
    bool isValid() const override { return valid_; }

private:
    std::unique_ptr<QTimer> timer_;
    std::shared_ptr<std::function<void()>> tick_;
    bool valid_ = true;
};

class QtTimers : public Timers {
public:
    std::shared_ptr<Timer> scheduledRepeatingTimer(double intervalSeconds, std::function<void()> tick) override;
};

}  // namespace platform::qt
