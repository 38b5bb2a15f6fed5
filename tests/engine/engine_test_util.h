// Helpers shared by the engine tests: fixtures made in parallel, batches run
// through the public record, checks of the MP3 files that come out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/mp3_checks.h"

extern "C" {
#include <libavutil/mathematics.h>
}

namespace enginetest {

namespace fs = std::filesystem;

inline constexpr int kEncoderFrame = 1152;

// Samples that n samples at sampleRate become at the output's 44100 Hz, the
// resampler's rounding (to the nearest).
inline int64_t resampledTo44100(int64_t samples, int sampleRate) {
    return av_rescale_rnd(samples, 44100, sampleRate, AV_ROUND_NEAR_INF);
}

// Runs the ffmpeg commands concurrently; true when every one succeeded.
inline bool makeAll(const std::vector<std::vector<std::string>> &commands) {
    std::vector<char> ok(commands.size(), 0);
    std::vector<std::thread> workers;
    for (size_t i = 0; i < commands.size(); ++i)
        workers.emplace_back([&, i] { ok[i] = fixtures::runFfmpeg(commands[i]) ? 1 : 0; });
    for (auto &w : workers) w.join();
    for (size_t i = 0; i < ok.size(); ++i)
        if (!ok[i]) {
            ADD_FAILURE() << "fixture command " << i << " failed";
            return false;
        }
    return true;
}

// ffmpeg arguments for a lavfi sine tone, cut to an exact sample count.
inline std::vector<std::string> toneArgs(int64_t samples, int sampleRate, int channels,
                                         const std::vector<std::string> &output) {
    const double seconds = static_cast<double>(samples) / sampleRate + 0.1;
    std::vector<std::string> args = {"-f", "lavfi", "-i",
                                     "sine=frequency=440:sample_rate=" + std::to_string(sampleRate) +
                                         ":duration=" + std::to_string(seconds),
                                     "-af", "atrim=end_sample=" + std::to_string(samples),
                                     "-ac", std::to_string(channels)};
    args.insert(args.end(), output.begin(), output.end());
    return args;
}

// Fills the record for a batch of (input, output) pairs at the application's
// output parameters, the way every caller does; run it with convert_batch.
inline AVConvert *prepareBatch(const std::vector<std::pair<fs::path, fs::path>> &entries,
                               const BatchSettings &settings) {
    AVConvert *ctx = convert_context_get();
    std::vector<BatchEntry> batch;
    for (const auto &[input, output] : entries) batch.push_back({input.string(), output.string()});
    EXPECT_TRUE(convert_batch_setup(ctx, batch, settings));
    return ctx;
}

inline AVConvert *prepareBatch(const std::vector<std::pair<fs::path, fs::path>> &entries, int32_t bitRate = 320000,
                               int32_t codecId = AV_CODEC_ID_MP3, int32_t workers = 0) {
    BatchSettings settings;
    settings.codec_id = codecId;
    settings.bit_rate = bitRate;
    settings.worker_count = workers;
    return prepareBatch(entries, settings);
}

// The whole file as bytes.
// Names in the folder, hidden ones included, sorted.
inline std::vector<std::string> namesIn(const fs::path &folder) {
    std::vector<std::string> names;
    for (const auto &file : fs::directory_iterator(folder)) names.push_back(file.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::string bytesOf(const fs::path &path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline std::vector<int> statuses(const AVConvert *ctx) {
    std::vector<int> out;
    for (int i = 0; i < ctx->file_count.load(); ++i) out.push_back(ctx->file_status[i].load());
    return out;
}

using fixtures::expectMp3;
using fixtures::isCbr;

}  // namespace enginetest
