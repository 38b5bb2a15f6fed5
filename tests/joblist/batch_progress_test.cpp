// The whole batch's progress as the window and the command line show it.
#include <gtest/gtest.h>

#include "joblist/batch_progress.h"

namespace {

TEST(BatchProgress, TimeLeftOnlyOnceThereIsAPace) {
    struct Case {
        int percent;
        double elapsed;
        std::optional<int64_t> left;
    };
    const Case cases[] = {
        {0, 30.0, std::nullopt},   // nothing done yet
        {50, 1.5, std::nullopt},   // too early to tell
        {25, 10.0, 30},            // a quarter in 10 s: 30 s to go
        {37, 7.0, 12},             // rounded up, never promises too little
        {100, 60.0, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(joblist::estimateSecondsLeft(c.percent, c.elapsed), c.left) << c.percent;
}

TEST(BatchProgress, ClockText) {
    EXPECT_EQ(joblist::clockText(12), "0:12");
    EXPECT_EQ(joblist::clockText(185), "3:05");
    EXPECT_EQ(joblist::clockText(3723), "1:02:03");
    EXPECT_EQ(joblist::clockText(-4), "0:00");
}

}  // namespace
