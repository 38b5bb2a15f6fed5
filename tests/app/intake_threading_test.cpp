// A large drop probed on the busy indicator's thread, several files at once.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/app/harness.h"
#include "tests/app/media.h"
#include "tests/support/media_fixtures.h"

namespace {

using Paths = std::vector<std::string>;

const media::Files &F() { return media::files(); }

// A large drop is probed several files at once, off the main thread, and
// still gives the jobs, alerts and log lines of probing one file after
// another: list order, duplicates once, one alert per refused path.
TEST(Intake, LargeDropKeepsTheOrderAndAlertsOfOneProbeAtATime) {
    fixtures::TempDir in;
    Paths drop, expected;
    std::size_t refused = 0;  // files refused, each once
    for (int i = 0; i < 60; ++i) {
        const std::string name = "take_" + std::to_string(i);
        if (i % 7 == 3) {
            drop.push_back(media::copyTo(F().junk, in.path(), name + ".wav"));
            ++refused;
        } else {
            drop.push_back(media::copyTo(i % 2 ? F().flac : F().mono48, in.path(), name + (i % 2 ? ".flac" : ".wav")));
            expected.push_back(drop.back());
        }
        if (i % 10 == 5) {
            // A path given again: a job is added once, a refused file named once.
            drop.push_back(drop[drop.size() / 2]);
        }
    }
    fakes::Window w;
    w.localization.overrides["refused_files"] = "%1";
    w.dropArea.performDragOperation(drop);
    EXPECT_EQ(w.busy.runs, 1);
    EXPECT_EQ(w.inputs(), expected);
    EXPECT_TRUE(w.listInStep());
    // More than three refused: one alert that counts them.
    EXPECT_EQ(w.alertCount("wx"), 0u);
    ASSERT_EQ(w.panels.alerts.size(), 1u);
    EXPECT_EQ(w.panels.alerts[0].message, std::to_string(refused));
    EXPECT_EQ(w.log.countPrefix("duration:"), expected.size());
    for (const joblist::NodeInfo &node : w.c().jobList().nodeArray())
        EXPECT_EQ(node.aChannels, node.inputFile.ends_with(".flac") ? 2u : 1u) << node.inputFile;
}

}  // namespace
