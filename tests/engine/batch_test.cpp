// convert_batch end to end: the MP3 files it writes, read back with
// libavformat/libavcodec, and the status of every entry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>

#include "tests/engine/engine_test_util.h"

namespace {

using namespace enginetest;

class BatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<fixtures::TempDir>();
        const fixtures::TempDir &d = *dir_;
        const std::string video = "testsrc=size=64x48:rate=10:duration=2";
        makeAll({
            toneArgs(88200, 44100, 2,
                     {"-c:a", "flac", "-metadata", "title=Song", "-metadata", "artist=Singer", "-metadata",
                      "album=Record", "-metadata", "date=2001", "-metadata", "genre=Pop", (d / "tagged.flac").string()}),
            // 125393 samples at 48 kHz resample to 115205 = 100 frames + 5
            // samples, so the resampler's held-back tail decides the count;
            // the encoder's padding at the end reaches over two packets.
            toneArgs(125393, 48000, 2, {"-c:a", "pcm_f32le", (d / "rate48k.wav").string()}),
            // 1000 samples beyond 60 whole frames; decoded as planar 32-bit.
            toneArgs(60 * 1152 + 1000, 44100, 2, {"-c:a", "alac", "-sample_fmt", "s32p", (d / "s32p.m4a").string()}),
            toneArgs(44100, 44100, 1, {"-c:a", "flac", (d / "mono.flac").string()}),
            // exactly 100 encoder frames: no short last frame
            toneArgs(100 * 1152, 44100, 2, {"-c:a", "pcm_s16le", (d / "frames44k.wav").string()}),
            toneArgs(100000, 48000, 2, {"-c:a", "libvorbis", (d / "tone48k.ogg").string()}),
            // AAC decodes to whole 1024-sample frames here: its length is counted
            toneArgs(100000, 44100, 2, {"-c:a", "aac", (d / "aac.m4a").string()}),
            // The WMA decoder gives up its last frame only when drained.
            toneArgs(88200, 44100, 2, {"-c:a", "wmav2", (d / "drained.wma").string()}),
            {"-f", "lavfi", "-i", video, "-f", "lavfi", "-i", "sine=sample_rate=22050:duration=2", "-map", "0",
             "-map", "1", "-c:v", "mpeg4", "-c:a", "flac", (d / "video.mkv").string()},
            // audio streams 0, 1, 2 of 1, 1.5 and 2 s: stream 2 is converted
            {"-f", "lavfi", "-i", "sine=sample_rate=44100:duration=1", "-f", "lavfi", "-i",
             "sine=sample_rate=44100:duration=1.5", "-f", "lavfi", "-i", "sine=sample_rate=32000:duration=2", "-map",
             "0", "-map", "1", "-map", "2", "-c:a", "flac", (d / "three_audio.mkv").string()},
            toneArgs(44100, 44100, 2, {"-c:a", "flac", "-f", "matroska", "-live", "1", (d / "live.mkv").string()}),
            // tags only on the audio stream, not on the container
            toneArgs(44100, 44100, 2, {"-c:a", "flac", "-metadata:s:a:0", "title=StreamOnly", (d / "stream_tag.mkv").string()}),
            {"-f", "lavfi", "-i", video, "-c:v", "mpeg4", (d / "silent.mkv").string()},
            toneArgs(3 * 44100, 44100, 2, {"-c:a", "wavpack", (d / "tone.wv").string()}),
            toneArgs(44100, 44100, 2, {"-c:a", "flac", (d / "short.flac").string()}),
            // a WAV header and no audio: the input yields no packet at all
            {"-f", "lavfi", "-i", "sine=sample_rate=44100", "-ac", "2", "-frames:a", "0", "-c:a", "pcm_s16le",
             (d / "header_only.wav").string()},
            // 10 s of video, audio for the first 5.16 s only, in two 2.58 s
            // packets: after the second (at 2.58 s) only video packets follow
            {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=5:duration=10", "-f", "lavfi", "-i",
             "sine=sample_rate=44100:duration=5.16", "-map", "0", "-map", "1", "-c:v", "mpeg4", "-af",
             "asetnsamples=n=113778", "-c:a", "pcm_s16le", "-ac", "2", (d / "audio_ends_early.mkv").string()},
        });
        fixtures::writeRandomBytes(d / "noise.xyzq", 8192);
    }
    static void TearDownTestSuite() { dir_.reset(); }

    static fs::path in(const std::string &name) { return *dir_ / name; }
    static fs::path out(const std::string &name) { return *dir_ / ("out_" + name); }

    static std::unique_ptr<fixtures::TempDir> dir_;
};
std::unique_ptr<fixtures::TempDir> BatchTest::dir_;

struct ConversionCase {
    const char *input;
    int64_t sourceSamples;  // of the converted stream; 0: decode the input to count them
    int sourceRate;
};

// Every input kind ends up as the same MP3 stream exactly as long as its
// source at 44100 Hz: the decoder and resampler are drained, the samples
// beyond the last whole frame go to the encoder as a short frame, and the
// LAME header states the encoder's delay and padding, so a decoder that
// honours it gives back exactly the source's samples, not one more or less.
TEST_F(BatchTest, ConvertsEveryKindOfInputToTheSameMp3OfTheSourcesLength) {
    const ConversionCase cases[] = {
        {"tagged.flac", 88200, 44100},
        {"rate48k.wav", 125393, 48000},
        {"s32p.m4a", 60 * 1152 + 1000, 44100},
        {"mono.flac", 44100, 44100},
        {"frames44k.wav", 100 * 1152, 44100},
        {"tone48k.ogg", 100000, 48000},
        {"aac.m4a", 0, 44100},
        {"drained.wma", 0, 44100},
        {"video.mkv", 44100, 22050},
        {"three_audio.mkv", 64000, 32000},
        {"live.mkv", 44100, 44100},
    };
    for (const ConversionCase &c : cases) {
        SCOPED_TRACE(c.input);
        const fs::path output = out(std::string(c.input) + ".mp3");
        AVConvert *ctx = prepareBatch({{in(c.input), output}});
        convert_batch(ctx);
        EXPECT_EQ(statuses(ctx), std::vector<int>{FILE_STATUS_DONE});
        EXPECT_EQ(ctx->current_index.load(), 1);
        const fixtures::MediaInfo result = fixtures::readMedia(output);
        expectMp3(result, 320000);
        const int64_t source = c.sourceSamples > 0 ? c.sourceSamples : fixtures::readMedia(in(c.input)).decodedSamples;
        const int64_t resampled = resampledTo44100(source, c.sourceRate);
        EXPECT_EQ(result.decodedSamples, resampled);
        // Players see the length of the audio (Xing/LAME header), within an encoder frame or two.
        EXPECT_NEAR(result.durationUs, resampled * 1000000 / 44100, 60000);
        if (std::string(c.input) == "live.mkv")
            EXPECT_EQ(ctx->progress_percent.load(), 0);  // no duration, no percentage
        else
            EXPECT_GT(ctx->progress_percent.load(), 50);
    }
}

TEST_F(BatchTest, WritesTheRequestedConstantBitRate) {
    for (int32_t bitRate : {32000, 128000, 320000}) {
        SCOPED_TRACE(bitRate);
        const fs::path output = out("rate_" + std::to_string(bitRate) + ".mp3");
        AVConvert *ctx = prepareBatch({{in("short.flac"), output}}, bitRate);
        convert_batch(ctx);
        EXPECT_EQ(statuses(ctx), std::vector<int>{FILE_STATUS_DONE});
        expectMp3(fixtures::readMedia(output), bitRate);
    }
}

TEST_F(BatchTest, CopiesTitleArtistAndAlbumOnly) {
    AVConvert *ctx = prepareBatch({{in("tagged.flac"), out("tags.mp3")}, {in("stream_tag.mkv"), out("stream_tag.mp3")}});
    convert_batch(ctx);
    ASSERT_EQ(statuses(ctx), (std::vector<int>{FILE_STATUS_DONE, FILE_STATUS_DONE}));

    // FLAC's Vorbis comments read back as "TITLE" etc.: the lookup ignores case.
    const fixtures::MediaInfo tagged = fixtures::readMedia(out("tags.mp3"));
    EXPECT_EQ(tagged.tags.count("title") ? tagged.tags.at("title") : "", "Song");
    EXPECT_EQ(tagged.tags.count("artist") ? tagged.tags.at("artist") : "", "Singer");
    EXPECT_EQ(tagged.tags.count("album") ? tagged.tags.at("album") : "", "Record");
    EXPECT_EQ(tagged.tags.count("date"), 0u);
    EXPECT_EQ(tagged.tags.count("genre"), 0u);
    // The ID3v2 tag sits at the start, the LAME "Info" header in the first frame.
    std::ifstream file(out("tags.mp3"), std::ios::binary);
    std::string head(4096, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head.substr(0, 3), "ID3");
    EXPECT_NE(head.find("Info"), std::string::npos);

    const fixtures::MediaInfo streamOnly = fixtures::readMedia(out("stream_tag.mp3"));
    EXPECT_EQ(streamOnly.tags.count("title"), 0u);
}

struct FailureCase {
    const char *name;
    std::function<std::pair<fs::path, fs::path>()> entry;
    uint8_t reason;
    int status = FILE_STATUS_FAILED;
};

// A failing entry in the middle of a batch: statuses 1, 2, 1, each failure
// with its reason, and the batch goes on; an input without a single audio
// frame is a failure too. A failed entry's output is thrown away.
TEST_F(BatchTest, FailingMiddleEntryDoesNotStopTheBatch) {
    const FailureCase cases[] = {
        {"missing input", [] { return std::pair{in("missing.flac"), out("missing.mp3")}; },
         FAILURE_INPUT_GONE},
        {"input emptied after it was added", [] {
             std::ofstream(in("emptied.flac")).close();
             return std::pair{in("emptied.flac"), out("emptied.mp3")};
         }, FAILURE_INPUT_EMPTY},
        // Refused before anything opens them: opening a pipe waits for a writer.
        {"a pipe", [] {
             mkfifo(in("pipe.flac").c_str(), 0600);
             return std::pair{in("pipe.flac"), out("pipe.mp3")};
         }, FAILURE_NOT_REGULAR_FILE},
        {"a device", [] { return std::pair{fs::path("/dev/zero"), out("zero.mp3")}; }, FAILURE_NOT_REGULAR_FILE},
        {"a folder", [] {
             fs::create_directories(in("folder.flac"));
             return std::pair{in("folder.flac"), out("folder.mp3")};
         }, FAILURE_NOT_REGULAR_FILE},
        {"random bytes", [] { return std::pair{in("noise.xyzq"), out("noise.mp3")}; },
         FAILURE_OPEN_INPUT},
        {"no audio stream", [] { return std::pair{in("silent.mkv"), out("silent.mp3")}; },
         FAILURE_NO_AUDIO},
        {"no muxer for the extension", [] { return std::pair{in("short.flac"), out("short.nomuxer")}; },
         FAILURE_CREATE_OUTPUT},
        {"output folder missing", [] { return std::pair{in("short.flac"), *dir_ / "no_such_dir" / "x.mp3"}; },
         FAILURE_NO_OUTPUT_FOLDER},
        // the FLAC muxer refuses an MP3 stream in avformat_write_header
        {"header cannot be written", [] { return std::pair{in("short.flac"), out("header.flac")}; },
         FAILURE_CREATE_OUTPUT},
        {"no packet at all", [] { return std::pair{in("header_only.wav"), out("header_only.mp3")}; },
         FAILURE_NO_AUDIO_DECODED},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto failing = c.entry();
        AVConvert *ctx = prepareBatch({{in("short.flac"), out("first.mp3")}, failing, {in("short.flac"), out("third.mp3")}});
        convert_batch(ctx);
        EXPECT_EQ(statuses(ctx), (std::vector<int>{FILE_STATUS_DONE, c.status, FILE_STATUS_DONE}));
        EXPECT_EQ(ctx->failure_reason[1].load(), c.reason) << failure_reason_text(ctx->failure_reason[1].load());
        EXPECT_EQ(ctx->failure_reason[0].load(), FAILURE_NONE);
        EXPECT_EQ(ctx->current_index.load(), 3);
        EXPECT_EQ(ctx->input_context, nullptr);
        EXPECT_EQ(ctx->output_context, nullptr);
        // A failed entry leaves nothing behind, not even a hidden temporary.
        EXPECT_FALSE(fs::exists(failing.second));
        for (const auto &file : fs::directory_iterator(dir_->path()))
            EXPECT_EQ(file.path().filename().string().rfind(".", 0), std::string::npos) << file.path();
        expectMp3(fixtures::readMedia(out("third.mp3")), 320000);
    }
}

TEST_F(BatchTest, OutputCodecOutsideTheTableFailsEveryEntry) {
    AVConvert *ctx = prepareBatch({{in("short.flac"), out("mp2_a.mp3")}, {in("short.flac"), out("mp2_b.mp3")}}, 320000,
                                  AV_CODEC_ID_MP2);
    convert_batch(ctx);
    EXPECT_EQ(statuses(ctx), (std::vector<int>{FILE_STATUS_FAILED, FILE_STATUS_FAILED}));
    EXPECT_EQ(ctx->current_index.load(), 2);
    EXPECT_FALSE(fs::exists(out("mp2_a.mp3")));
}

// An empty batch, one longer than the tables and one of a negative length
// (which no caller can have filled): nothing is converted or marked, and the
// end shows at once.
TEST_F(BatchTest, EmptyBatchEndsAtOnce) {
    for (const int32_t count : {0, MAX_BATCH_FILES + 1, -3}) {
        SCOPED_TRACE(count);
        AVConvert *ctx = prepareBatch({{in("short.flac"), out("not_converted.mp3")}});
        ctx->file_count.store(count);
        ctx->file_status[0].store(0);
        ctx->progress_percent.store(42);
        convert_batch(ctx);
        EXPECT_EQ(ctx->current_index.load(), count);
        EXPECT_EQ(ctx->progress_percent.load(), 0);
        EXPECT_EQ(ctx->file_status[0].load(), 0);
        EXPECT_FALSE(fs::exists(out("not_converted.mp3")));
        ctx->file_count.store(0);
    }
}

// The percentage follows the written audio at every packet read, video
// packets included: the audio (5.16 of 10 s) is written up to a packet at
// 5.0x s (the encoder holds the last few frames back until it is drained),
// and the video packets that follow read 50, although no audio packet comes
// after the one that got there (at which the percentage read 24).
TEST_F(BatchTest, ProgressFollowsWrittenAudioAtVideoPacketsToo) {
    AVConvert *ctx = prepareBatch({{in("audio_ends_early.mkv"), out("audio_ends_early.mp3")}});
    convert_batch(ctx);
    EXPECT_EQ(statuses(ctx), std::vector<int>{FILE_STATUS_DONE});
    EXPECT_EQ(ctx->progress_percent.load(), 50);
}

// A read error is a failure (the source of an incomplete MP3 must not be
// taken for converted); a file that simply ends early is converted as far
// as it goes and kept.
TEST_F(BatchTest, ReadErrorFailsTheEntryButEarlyEndDoesNot) {
    // WavPack blocks start with "wvpk"; a damaged block header mid-file makes
    // the demuxer report invalid data rather than the end of the file.
    std::ifstream source(in("tone.wv"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    std::vector<size_t> blocks;
    for (size_t at = bytes.find("wvpk"); at != std::string::npos; at = bytes.find("wvpk", at + 1)) blocks.push_back(at);
    ASSERT_GE(blocks.size(), 4u);
    std::string damaged = bytes;
    damaged.replace(blocks[blocks.size() / 2], 4, "XXXX");
    std::ofstream(in("damaged.wv"), std::ios::binary) << damaged;

    std::ifstream flac(in("tagged.flac"), std::ios::binary);
    std::string flacBytes((std::istreambuf_iterator<char>(flac)), std::istreambuf_iterator<char>());
    std::ofstream(in("truncated.flac"), std::ios::binary) << flacBytes.substr(0, flacBytes.size() / 2);

    AVConvert *ctx = prepareBatch({{in("damaged.wv"), out("damaged.mp3")}, {in("truncated.flac"), out("truncated.mp3")}});
    convert_batch(ctx);
    EXPECT_EQ(statuses(ctx), (std::vector<int>{FILE_STATUS_FAILED, FILE_STATUS_DONE}));
    EXPECT_EQ(ctx->failure_reason[0].load(), FAILURE_READ);
    // The part before the damage was converted, but the incomplete file is
    // not kept under the job's name.
    EXPECT_GT(ctx->written_ms[0].load(), 500);
    EXPECT_LT(ctx->written_ms[0].load(), 2500);
    EXPECT_FALSE(fs::exists(out("damaged.mp3")));
    const fixtures::MediaInfo truncatedOut = fixtures::readMedia(out("truncated.mp3"));
    expectMp3(truncatedOut, 320000);
    EXPECT_GT(truncatedOut.decodedSamples, 0);
    EXPECT_LT(truncatedOut.decodedSamples, 88200 * 3 / 4);
}

// The whole capacity in one batch, twice (the second batch replaces every
// path copy of the first); entries that fail fast keep this quick.
TEST_F(BatchTest, FullCapacityBatchRunsToItsEnd) {
    AVConvert *ctx = convert_context_get();
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < MAX_BATCH_FILES; ++i) {
            const std::string name = "gone_" + std::to_string(round) + "_" + std::to_string(i);
            convert_context_set_paths(ctx, i, in(name + ".flac").c_str(), out(name + ".mp3").c_str());
        }
        ctx->file_count.store(MAX_BATCH_FILES);
        ctx->current_index.store(-1);
        ctx->stop_requested.store(false);
        convert_batch(ctx);
        EXPECT_EQ(ctx->current_index.load(), MAX_BATCH_FILES);
        EXPECT_EQ(ctx->file_status[0].load(), FILE_STATUS_FAILED);
        EXPECT_EQ(ctx->file_status[MAX_BATCH_FILES - 1].load(), FILE_STATUS_FAILED);
    }
}

}  // namespace
