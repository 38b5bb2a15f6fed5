// The record every output carries, and the one placement that replaces: an
// output of ours for the same source gives way in one step; anything else
// found at the name by the time the output is complete stays.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "engine/source_record.h"
#include "tests/engine/engine_test_util.h"

namespace {

using namespace enginetest;

TEST(SourceRecordOutput, RecordsTheSourceAndReplacesOnlyOurOwnOutputOfIt) {
    fixtures::TempDir dir;
    ASSERT_TRUE(fixtures::makeTone(dir / "a.flac", 0.3));
    ASSERT_TRUE(fixtures::makeTone(dir / "b.flac", 0.6));
    const std::string ours = (dir / "ours.mp3").string(), theirs = (dir / "theirs.mp3").string();
    std::ofstream(theirs) << "not an mp3 of ours";

    AVConvert *ctx = convert_context_get();
    BatchSettings settings;
    settings.bit_rate = 128000;
    const auto entry = [](const fs::path &input, const std::string &output, const std::string &source,
                          uint8_t flags = 0) {
        BatchEntry e{input.string(), output};
        e.output_stem = output.substr(0, output.size() - 4);
        e.record_source = source;
        e.flags = flags;
        return e;
    };
    ASSERT_TRUE(convert_batch_setup(ctx, {entry(dir / "a.flac", ours, "Music/a.flac")}, settings));
    convert_batch(ctx);
    ASSERT_EQ(statuses(ctx), std::vector<int>{FILE_STATUS_DONE});
    const std::optional<SourceRecord> record = read_output_record(ours.c_str());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->source, "Music/a.flac");
    EXPECT_EQ(record->size, static_cast<int64_t>(fs::file_size(dir / "a.flac")));
    EXPECT_EQ(record->settings, output_settings_text(settings, false));
    SourceRecord now;
    ASSERT_TRUE(read_source_fingerprint((dir / "a.flac").c_str(), true, now));
    EXPECT_EQ(record->hash, now.hash);
    EXPECT_EQ(record->mtime_ns, now.mtime_ns);
    struct stat before {};
    ASSERT_EQ(stat(ours.c_str(), &before), 0);

    // The same source again, replacing: in place. A replace aimed at a file
    // that is not ours, or ours of another source, takes a numbered name.
    ASSERT_TRUE(convert_batch_setup(ctx,
                                    {entry(dir / "b.flac", ours, "Music/a.flac", ENTRY_REPLACE_OUTPUT),
                                     entry(dir / "b.flac", theirs, "Music/b.flac", ENTRY_REPLACE_OUTPUT),
                                     entry(dir / "b.flac", ours, "Other/a.flac", ENTRY_REPLACE_OUTPUT),
                                     entry(dir / "a.flac", (dir / "skipped.mp3").string(), "Music/a.flac", ENTRY_SKIP)},
                                    settings));
    convert_batch(ctx);
    EXPECT_EQ(statuses(ctx), (std::vector<int>{FILE_STATUS_DONE, FILE_STATUS_DONE, FILE_STATUS_DONE, FILE_STATUS_SKIPPED}));
    EXPECT_STREQ(ctx->output_paths[1], (dir / "theirs_0.mp3").c_str());
    EXPECT_STREQ(ctx->output_paths[2], (dir / "ours_0.mp3").c_str());
    struct stat after {};
    ASSERT_EQ(stat(ours.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_NEAR(static_cast<double>(fixtures::readMedia(ours).decodedSamples) / 44100, 0.6, 0.05);
    EXPECT_EQ(bytesOf(theirs), "not an mp3 of ours");
    EXPECT_FALSE(fs::exists(dir / "skipped.mp3"));
    // Nothing hidden left beside them.
    for (const auto &file : fs::directory_iterator(dir.path()))
        EXPECT_NE(file.path().filename().string()[0], '.') << file.path();
}

}  // namespace
