// FFmpeg's log messages: errors reach the log as whole lines, the rest is
// dropped, and nothing is printed on the terminal.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "platform/ffmpeg_log.h"
#include "tests/support/media_fixtures.h"

namespace {

std::vector<std::string> lines;
void record(const char *line) { lines.emplace_back(line); }

class FfmpegLog : public ::testing::Test {
protected:
    void SetUp() override {
        lines.clear();
        platform::routeFfmpegLog(record);
    }
    void TearDown() override {
        av_log_set_callback(av_log_default_callback);
        av_log_set_level(AV_LOG_INFO);
    }
};

TEST_F(FfmpegLog, ErrorsAndWorseAreKeptTheRestDropped) {
    const std::vector<std::pair<int, bool>> levels = {
        {AV_LOG_PANIC, true},   {AV_LOG_FATAL, true}, {AV_LOG_ERROR, true},  {AV_LOG_WARNING, false},
        {AV_LOG_INFO, false},   {AV_LOG_VERBOSE, false}, {AV_LOG_DEBUG, false}, {AV_LOG_TRACE, false},
    };
    for (const auto &[level, kept] : levels) {
        SCOPED_TRACE(level);
        lines.clear();
        av_log(nullptr, level, "message at %d\n", level);
        EXPECT_EQ(lines, kept ? std::vector<std::string>{"message at " + std::to_string(level)}
                              : std::vector<std::string>{});
    }
}

TEST_F(FfmpegLog, EachLineOfTextIsOneLogLine) {
    // A line built from several calls is sent once it ends.
    av_log(nullptr, AV_LOG_ERROR, "first half, ");
    EXPECT_TRUE(lines.empty());
    av_log(nullptr, AV_LOG_ERROR, "second half\n");
    // Two lines in one call, and blank ones, which are not sent.
    av_log(nullptr, AV_LOG_ERROR, "one\ntwo\n\n");
    EXPECT_EQ(lines, (std::vector<std::string>{"first half, second half", "one", "two"}));
}

TEST_F(FfmpegLog, AnUnreadableFilePrintsNothingOnTheTerminal) {
    fixtures::TempDir dir;
    const std::string path = (dir / "broken.mp3").string();
    {
        // An MP3 frame header followed by noise: the demuxer and decoder
        // complain about it at every level.
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 4096; ++i) out.put(static_cast<char>(i % 7 == 0 ? 0xFF : (i * 37) & 0xFF));
    }
    testing::internal::CaptureStderr();
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) == 0) {
        avformat_find_stream_info(format, nullptr);
        av_dump_format(format, 0, path.c_str(), 0);
        avformat_close_input(&format);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const std::string &line : lines) EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace
