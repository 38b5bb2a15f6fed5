/*
 * Runs the work on a second thread while the calling thread keeps processing events, and returns
 * only when the work has ended. The flag done is what ends the loop.
 */
#include "platform/qt/qt_busy_indicator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <atomic>
#include <memory>
#include <thread>

namespace platform::qt {

namespace {
constexpr qint64 kShowAfterMs = 500;
}

void QtBusyIndicator::runWhileBusy(const std::function<void()> &work) {
    std::atomic<bool> done{false};
    // The captured references stay valid because the thread is joined before the function returns.
    std::thread worker([&] {
        work();
        done.store(true, std::memory_order_release);
    });

    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> dialog;
    while (!done.load(std::memory_order_acquire)) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        if (!dialog && clock.elapsed() >= kShowAfterMs) {
            dialog = std::make_unique<QProgressDialog>(label_, QString(), 0, 0, parent_);
            dialog->setObjectName(QStringLiteral("busyDialog"));
            dialog->setWindowModality(Qt::WindowModal);
            dialog->setMinimumDuration(0);
            // There is no way to interrupt the work, so none is offered.
            dialog->setCancelButton(nullptr);
            QApplication::setOverrideCursor(Qt::BusyCursor);
            dialog->show();
        }
        // processEvents returns early when nothing is pending; without this pause the loop would
        // keep a processor busy.
        if (!done.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.join();
    if (dialog) {
        dialog->close();
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace platform::qt
