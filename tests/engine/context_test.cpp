// The record as a fresh process sees it, its path copies, and the progress
// formula. Runs as its own executable so that nothing has touched the record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/engine.h"

namespace {

TEST(ConvertContext, FreshRecordHasIdleValuesAndIsHandedOutOnce) {
    AVConvert *ctx = convert_context_get();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->current_index.load(), -1);
    EXPECT_EQ(ctx->audio_stream_index, -1);
    EXPECT_EQ(ctx->progress_percent.load(), 0);
    EXPECT_FALSE(ctx->stop_requested.load());
    ASSERT_NE(ctx->probe_path, nullptr);
    EXPECT_STREQ(ctx->probe_path, "");
    EXPECT_EQ(ctx->file_count.load(), 0);
    EXPECT_EQ(ctx->input_context, nullptr);
    EXPECT_EQ(ctx->input_packet, nullptr);
    EXPECT_EQ(ctx->input_paths[0], nullptr);
    EXPECT_EQ(ctx->output_paths[MAX_BATCH_FILES - 1], nullptr);
    EXPECT_EQ(ctx->file_status[MAX_BATCH_FILES - 1].load(), 0);

    // A second call returns the same record and does not reset it.
    ctx->current_index.store(7);
    EXPECT_EQ(convert_context_get(), ctx);
    EXPECT_EQ(ctx->current_index.load(), 7);
    ctx->current_index.store(-1);
}

TEST(ConvertContext, PathsAreOwnedCopiesReplacedPerBatch) {
    AVConvert *ctx = convert_context_get();
    std::string input = "/music/a.flac";
    std::string output = "/out/a.mp3";
    convert_context_set_paths(ctx, 0, input.c_str(), output.c_str());
    convert_context_set_paths(ctx, MAX_BATCH_FILES - 1, "/last.wav", "/last.mp3");
    input.assign("changed");
    output.assign("changed");
    EXPECT_STREQ(ctx->input_paths[0], "/music/a.flac");
    EXPECT_STREQ(ctx->output_paths[0], "/out/a.mp3");
    EXPECT_STREQ(ctx->input_paths[MAX_BATCH_FILES - 1], "/last.wav");

    // A later batch replaces the copies (the old ones are freed: LSan watches).
    convert_context_set_paths(ctx, 0, "/b.ogg", "/b.mp3");
    EXPECT_STREQ(ctx->input_paths[0], "/b.ogg");
    EXPECT_STREQ(ctx->output_paths[0], "/b.mp3");

    // Out-of-range indexes are ignored rather than written past the tables.
    convert_context_set_paths(ctx, MAX_BATCH_FILES, "/x", "/y");
    convert_context_set_paths(ctx, -1, "/x", "/y");
    EXPECT_STREQ(ctx->input_paths[MAX_BATCH_FILES - 1], "/last.wav");
}

TEST(ConvertContext, ProgressFollowsWrittenTimeOverDuration) {
    struct Case {
        double position_seconds;
        int64_t duration_us;
        int32_t percent;
    };
    const Case cases[] = {
        {0.0, 10000000, 0},
        {5.0, 10000000, 50},         // half of a 10-second input
        {4.9999, 10000000, 49},      // truncated, not rounded
        {10.0, 10000000, 100},
        {12.5, 10000000, 100},       // audio longer than the container says
        {-0.025, 10000000, 0},       // the encoder's first packets start before 0
        {-0.025, 10000, 0},
        {3.0, 0, 0},                 // no duration
        {3.0, AV_NOPTS_VALUE, 0},    // unknown duration
        {1.0, 3000000, 33},
        {59.0, 59999999, 98},
    };
    for (const Case &c : cases)
        EXPECT_EQ(progress_from_position(c.position_seconds, c.duration_us), c.percent)
            << c.position_seconds << " s of " << c.duration_us << " us";
}

}  // namespace
