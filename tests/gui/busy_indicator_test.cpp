// Work off the main thread while the window stays painted: the main thread
// goes on running its timers, and a busy dialog shows only for long work.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <thread>

#include "platform/qt/qt_busy_indicator.h"

namespace {

// Whether the busy dialog is up, checked on the main thread while work runs.
struct Sighting {
    bool dialogSeen = false;
    int ticks = 0;
};

Sighting runFor(std::chrono::milliseconds duration) {
    QWidget window;
    window.show();
    platform::qt::QtBusyIndicator busy(QStringLiteral("Reading files…"));
    busy.setParentWindow(&window);
    Sighting seen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++seen.ticks;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("busyDialog") && top->isVisible()) seen.dialogSeen = true;
    });
    timer.start(50);
    bool ran = false;
    busy.runWhileBusy([&] {
        std::this_thread::sleep_for(duration);
        ran = true;
    });
    EXPECT_TRUE(ran);
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->objectName() == QStringLiteral("busyDialog") && top->isVisible()) << "closed at the end";
    return seen;
}

TEST(QtBusyIndicator, ShowsOnlyForWorkLongerThanHalfASecond) {
    const Sighting quick = runFor(std::chrono::milliseconds(150));
    EXPECT_FALSE(quick.dialogSeen);
    const Sighting slow = runFor(std::chrono::milliseconds(1200));
    EXPECT_TRUE(slow.dialogSeen);
    EXPECT_GE(slow.ticks, 5) << "the main thread kept running its timers";
}

}  // namespace
