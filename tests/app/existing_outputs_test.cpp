// The window keeping an MP3 copy in step: with the preference "When an MP3 of
// that name exists", outputs already in place are skipped or replaced, and
// the end of the batch counts them and names the files skipped for a name
// held by a file mp3mill did not make.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/source_record.h"
#include "tests/app/harness.h"
#include "tests/app/media.h"
#include "tests/support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;

class WindowExistingOutputs : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *name : {"first.wav", "second.wav", "third.wav"}) {
            sources.push_back((in / name).string());
            fs::copy_file(media::files().wav, sources.back());
        }
        // first: ours, up to date; second: a file of the user's.
        SourceRecord record;
        record.source = "first.wav";
        record.settings = output_settings_text(BatchSettings{}, false);
        ASSERT_TRUE(read_source_fingerprint(sources[0].c_str(), true, record));
        ASSERT_TRUE(fixtures::runFfmpeg({"-f", "lavfi", "-i", "sine=duration=0.1", "-metadata",
                                         std::string(kSourceRecordKey) + "=" + source_record_text(record),
                                         (out / "first.mp3").string()}));
        std::ofstream(out / "second.mp3") << "the user's own";
        w.localization.overrides["report.converted_many_up_to_date"] = "%1 files converted, %2 up to date";
        w.localization.overrides["report.converted_many_skipped"] = "%1 files converted, %2 skipped";
        w.localization.overrides["report.converted_one_skipped"] = "1 file converted, %1 skipped";
        w.localization.overrides["report.skipped_not_ours"] = "%1: skipped, %2 is not ours";
    }

    // Converts the three with the preference; entry 0 as the plan left it,
    // the others converted.
    const fakes::FakeBatchRunner::Start &convert(ExistingOutput existing) {
        platform::Preferences preferences;
        preferences.existing_output = existing;
        w.c().setPreferences(preferences);
        w.add(sources);
        w.chooseFolder(out.path().string());
        w.c().action_convert();
        return w.runner.starts.back();
    }

    void end(const std::vector<uint8_t> &statuses) {
        for (std::size_t i = 0; i < statuses.size(); ++i) {
            w.runner.setEntry(i, statuses[i], FAILURE_NONE, statuses[i] == FILE_STATUS_DONE ? 1000 : 0);
            if (statuses[i] == FILE_STATUS_DONE) w.runner.shot.entries[i].outputPath = w.runner.starts.back().entries[i].output;
        }
        w.runner.shot.currentIndex = w.runner.shot.fileCount;
        w.runner.isRunning = false;
        ASSERT_TRUE(w.timers.latest()->fire());
    }

    fixtures::TempDir in, out;
    fakes::Window w;
    std::vector<std::string> sources;
};

TEST_F(WindowExistingOutputs, UpdateSkipsWhatIsUpToDateAndNeverTakesTheUsersFile) {
    const auto &started = convert(ExistingOutput::Update);
    ASSERT_EQ(started.entries.size(), 3u);
    EXPECT_EQ(started.entries[0].flags, ENTRY_SKIP);
    EXPECT_EQ(started.entries[0].output, (out / "first.mp3").string());
    EXPECT_EQ(started.entries[1].flags, 0);
    EXPECT_EQ(started.entries[1].output, (out / "second_0.mp3").string());
    EXPECT_EQ(started.entries[2].record_source, "third.wav");
    end({FILE_STATUS_SKIPPED, FILE_STATUS_DONE, FILE_STATUS_DONE});
    EXPECT_EQ(w.labelSummary.stringValue(), "2 files converted, 1 up to date");
    EXPECT_FALSE(w.labelSummary.isHidden());
    EXPECT_EQ(w.alertCount("report.heading"), 0u);
}

TEST_F(WindowExistingOutputs, SkipNamesTheFilesWhoseNameIsHeldByAFileNotOurs) {
    const auto &started = convert(ExistingOutput::Skip);
    EXPECT_EQ(started.entries[0].flags, ENTRY_SKIP);
    EXPECT_EQ(started.entries[1].flags, ENTRY_SKIP);
    EXPECT_EQ(started.entries[2].flags, 0);
    end({FILE_STATUS_SKIPPED, FILE_STATUS_SKIPPED, FILE_STATUS_DONE});
    EXPECT_EQ(w.labelSummary.stringValue(), "1 file converted, 2 skipped");
    ASSERT_EQ(w.alertCount("report.heading"), 1u);
    EXPECT_EQ(w.panels.alerts.back().informativeText, "second.wav: skipped, second.mp3 is not ours");
}

}  // namespace
