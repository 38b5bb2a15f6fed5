// Several entries converted at once: the record still reads as one list
// converted in order, a stop finishes every entry in flight, and the files
// are the same bytes as those of a batch that converts one entry at a time.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "tests/engine/engine_test_util.h"

namespace {

using namespace enginetest;

class ParallelBatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<fixtures::TempDir>();
        const fixtures::TempDir &d = *dir_;
        makeAll({{"-f", "lavfi", "-i", "color=c=red:size=32x32", "-frames:v", "1", (d / "red.png").string()}});
        makeAll({
            {"-f", "lavfi", "-i", "sine=duration=2", "-i", (d / "red.png").string(), "-map", "0", "-map", "1",
             "-c:a", "flac", "-c:v", "copy", "-disposition:v", "attached_pic", "-metadata", "title=Pic",
             "-metadata", "genre=Pop", (d / "pic.flac").string()},
            toneArgs(44100, 44100, 2, {"-c:a", "flac", (d / "short.flac").string()}),
            toneArgs(60 * 44100, 44100, 2, {"-c:a", "flac", (d / "long.flac").string()}),
            toneArgs(125393, 48000, 2, {"-c:a", "pcm_f32le", (d / "rate48k.wav").string()}),
            toneArgs(44100, 44100, 1, {"-c:a", "flac", "-metadata", "title=Mono", (d / "mono.flac").string()}),
            toneArgs(66150, 44100, 2, {"-c:a", "aac", (d / "tone.m4a").string()}),
            toneArgs(66150, 44100, 2, {"-c:a", "libvorbis", (d / "tone.ogg").string()}),
            {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=2", "-f", "lavfi", "-i",
             "sine=sample_rate=22050:duration=2", "-map", "0", "-map", "1", "-c:v", "mpeg4", "-c:a", "flac",
             (d / "video.mkv").string()},
        });
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static fs::path in(const std::string &name) { return *dir_ / name; }
    static fs::path out(const std::string &name) { return *dir_ / ("out_" + name); }
    static void removeOutput(const fs::path &path) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }

    static std::unique_ptr<fixtures::TempDir> dir_;
};
std::unique_ptr<fixtures::TempDir> ParallelBatchTest::dir_;

TEST(WorkerCount, AutomaticIsOnePerCpuAndNeverMoreThanEntries) {
    const int cpus = available_cpu_count();
    ASSERT_GE(cpus, 1);
    struct Case {
        int32_t requested, count;
        int expected;
    };
    const Case cases[] = {
        {0, 1000, cpus}, {0, 1, 1}, {1, 16, 1}, {4, 16, 4}, {8, 3, 3}, {-2, 5, std::min(cpus, 5)}, {3, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(effective_worker_count(c.requested, c.count), c.expected) << c.requested << " of " << c.count;
}

// A long entry 0 and short entries 1 to 3, four at once: the short ones end
// first and show their final status, but current_index stays on entry 0
// until it ends and then moves past all four at once.
TEST_F(ParallelBatchTest, IndexWaitsForTheLowestUnfinishedEntry) {
    std::vector<std::pair<fs::path, fs::path>> entries = {{in("long.flac"), out("ooo_0.mp3")}};
    for (int i = 1; i <= 3; ++i) entries.emplace_back(in("short.flac"), out("ooo_" + std::to_string(i) + ".mp3"));
    AVConvert *ctx = prepareBatch(entries, 320000, AV_CODEC_ID_MP3, 4);
    std::thread batch([ctx] { convert_batch(ctx); });

    bool sawShortOnesDoneAhead = false;
    std::string problem;  // the batch thread must be joined before failing
    for (;;) {
        const int index = ctx->current_index.load(std::memory_order_acquire);
        const int finished = ctx->files_finished.load(std::memory_order_relaxed);
        const int overall = ctx->overall_percent.load(std::memory_order_relaxed);
        if (index != -1 && index != 0 && index != 4) problem = "index stood at " + std::to_string(index);
        if (overall < 0 || overall > 100) problem = "overall " + std::to_string(overall);
        if (index == 0 && finished == 3) {
            bool done = ctx->file_status[0].load() == FILE_STATUS_PENDING;
            for (int i = 1; i <= 3; ++i) done = done && ctx->file_status[i].load() == FILE_STATUS_DONE;
            sawShortOnesDoneAhead = sawShortOnesDoneAhead || done;
        }
        if (index == 4 || !problem.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    batch.join();
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(sawShortOnesDoneAhead);
    EXPECT_EQ(statuses(ctx), std::vector<int>(4, FILE_STATUS_DONE));
    EXPECT_EQ(ctx->files_finished.load(), 4);
    EXPECT_EQ(ctx->overall_percent.load(), 100);
    for (const auto &[input, output] : entries) expectMp3(fixtures::readMedia(output), 320000);
}

// A stop with three long entries in flight: each is finished as a valid,
// shorter MP3 and stays pending; the entries after them are never started
// and get no file; the batch ends one past the highest entry started.
TEST_F(ParallelBatchTest, StopFinishesEveryEntryInFlightAndStartsNoOther) {
    std::vector<std::pair<fs::path, fs::path>> entries;
    for (int i = 0; i < 6; ++i) {
        const fs::path output = out("stop_" + std::to_string(i) + ".mp3");
        removeOutput(output);
        entries.emplace_back(in(i < 3 ? "long.flac" : "short.flac"), output);
    }
    AVConvert *ctx = prepareBatch(entries, 320000, AV_CODEC_ID_MP3, 3);
    std::thread batch([ctx] { convert_batch(ctx); });

    // Stop once the long entries are well under way (the outputs are out of
    // sight until they are complete): the mean over all six reads 6 % when
    // the three running ones stand at 12 %.
    while (ctx->overall_percent.load() < 6 && ctx->files_finished.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ctx->stop_requested.store(true);
    batch.join();

    ASSERT_EQ(ctx->files_finished.load(), 3) << "a long entry ended before the stop";
    EXPECT_EQ(statuses(ctx), std::vector<int>(6, FILE_STATUS_PENDING));
    EXPECT_EQ(ctx->current_index.load(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const fixtures::MediaInfo partial = fixtures::readMedia(entries[i].second);
        expectMp3(partial, 320000);
        EXPECT_GT(partial.decodedSamples, 0);
        EXPECT_LT(partial.decodedSamples, 60 * 44100);
    }
    for (int i = 3; i < 6; ++i) EXPECT_FALSE(fs::exists(entries[i].second)) << i;
}

// The same mixed list, one entry at a time and six at once, with a failing
// entry in the middle: the same statuses and, file for file, the same bytes;
// at the plain settings and with every option away from them.
TEST_F(ParallelBatchTest, ParallelOutputIsByteIdenticalToOneAtATime) {
    const char *inputs[] = {"rate48k.wav", "mono.flac", "missing.flac", "tone.m4a",
                            "tone.ogg",    "video.mkv", "short.flac",   "pic.flac"};
    BatchSettings plain;
    plain.bit_rate = 192000;
    BatchSettings options;
    options.tag_mode = TagMode::AllTagsAndCover;
    options.id3_version = Id3Version::V2_3;
    options.rate_control = RateControl::VariableQuality;
    options.vbr_quality = 2;
    const std::pair<const char *, BatchSettings> settingsCases[] = {{"plain", plain}, {"options", options}};
    for (const auto &[label, base] : settingsCases) {
        SCOPED_TRACE(label);
        std::vector<std::vector<int>> statusesByRun;
        auto output = [&](int workers, const char *name) {
            return out(std::string(label) + "_w" + std::to_string(workers) + "_" + name + ".mp3");
        };
        for (const int workers : {1, 6}) {
            std::vector<std::pair<fs::path, fs::path>> entries;
            for (const char *name : inputs) {
                removeOutput(output(workers, name));
                entries.emplace_back(in(name), output(workers, name));
            }
            BatchSettings settings = base;
            settings.worker_count = workers;
            AVConvert *ctx = prepareBatch(entries, settings);
            convert_batch(ctx);
            EXPECT_EQ(ctx->current_index.load(), static_cast<int>(entries.size()));
            statusesByRun.push_back(statuses(ctx));
        }
        EXPECT_EQ(statusesByRun[0], statusesByRun[1]);
        EXPECT_EQ(statusesByRun[0][2], FILE_STATUS_FAILED);
        for (const char *name : inputs) {
            if (std::string(name) == "missing.flac") continue;
            SCOPED_TRACE(name);
            const std::string one = bytesOf(output(1, name));
            const std::string many = bytesOf(output(6, name));
            ASSERT_GT(one.size(), 1000u);
            EXPECT_TRUE(one == many) << one.size() << " vs " << many.size() << " bytes";
        }
        // The options are in force: the picture input's file has its cover.
        EXPECT_EQ(fixtures::readMedia(output(1, "pic.flac")).attachedPicture.empty(), base.tag_mode == TagMode::TitleArtistAlbum);
    }
}

}  // namespace
