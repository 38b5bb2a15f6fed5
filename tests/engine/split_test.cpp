// Long entries encoded as segments at once and joined: over a table of
// materials every output is a valid MP3 stream (each frame decodes, each
// frame's main data where its header says), exactly as long as its source,
// with a Xing/LAME header that tells the truth; the same bytes for any
// number of workers; a stop gives a valid shorter file, a read error in a
// middle segment no file. Compressed and video sources: every segment fed
// the very samples a one-piece decode gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/mp3_frame.h"
#include "engine/ffmpeg_handles.h"
#include "engine/split_entry.h"
#include "tests/engine/engine_test_util.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace {

using namespace enginetest;

// Segments of 49 frames (1.3 s), entries of four and more split: short
// fixtures go through every step of long ones.
constexpr int kTestSegmentFrames = 49;
constexpr int kTestMinSegments = 4;
constexpr double kSeconds = 8.0;

struct Material {
    const char *name;
    std::vector<std::string> source;  // lavfi input and filters
    int rate, channels;
};

const std::vector<Material> &materials() {
    static const std::vector<Material> table = {
        // Decaying notes and noise bursts: attacks every quarter second.
        {"transients",
         {"-f", "lavfi", "-i",
          "aevalsrc='0.7*sin(2*PI*110*t)*exp(-6*mod(t,0.5))+0.5*(random(0)-0.5)*exp(-25*mod(t,0.25))|"
          "0.7*sin(2*PI*165*t)*exp(-6*mod(t+0.1,0.5))+0.5*(random(1)-0.5)*exp(-25*mod(t,0.25))':s=44100"},
         44100, 2},
        // Voiced sound in syllables and pauses, mono.
        {"speech",
         {"-f", "lavfi", "-i",
          "aevalsrc='(0.4*sin(2*PI*(120+20*sin(2*PI*3*t))*t)+0.2*sin(2*PI*700*t))*gt(sin(2*PI*0.7*t),-0.3)*"
          "(0.5+0.5*sin(2*PI*4*t))':s=44100"},
         44100, 1},
        {"tone", {"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=44100", "-ac", "2"}, 44100, 2},
        {"silence", {"-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo"}, 44100, 2},
        {"surround",
         {"-f", "lavfi", "-i", "anoisesrc=c=pink:a=0.2:r=48000", "-f", "lavfi", "-i", "sine=f=330:sample_rate=48000",
          "-filter_complex", "[0][1][0][1][0][1]join=inputs=6:channel_layout=5.1,atrim=end_sample=TRIM"},
         48000, 6},
        {"hires",
         {"-f", "lavfi", "-i", "anoisesrc=c=pink:a=0.2:r=96000", "-f", "lavfi", "-i", "sine=f=440:sample_rate=96000",
          "-filter_complex", "[0][1]amix=inputs=2,aformat=channel_layouts=stereo,atrim=end_sample=TRIM", "-sample_fmt",
          "s32"},
         96000, 2},
    };
    return table;
}

// An odd number of samples, so that the end padding is no round figure.
int64_t sourceSamples(const Material &m) { return static_cast<int64_t>(kSeconds * m.rate) + 12345; }

// Decodes the file's audio with FFmpeg's decoder refusing any damage.
struct Decoded {
    int64_t samples = 0;
    int errors = 0;
    std::vector<float> left;  // the first channel's samples
};
Decoded decodeStrictly(const fs::path &file) {
    Decoded result;
    AVFormatContext *input = nullptr;
    if (avformat_open_input(&input, file.c_str(), nullptr, nullptr) < 0 || avformat_find_stream_info(input, nullptr) < 0) {
        avformat_close_input(&input);
        result.errors = 1;
        return result;
    }
    const int index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodec *codec = avcodec_find_decoder(input->streams[index]->codecpar->codec_id);
    AVCodecContext *decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, input->streams[index]->codecpar);
    decoder->pkt_timebase = input->streams[index]->time_base;
    decoder->err_recognition = AV_EF_EXPLODE | AV_EF_BUFFER | AV_EF_BITSTREAM | AV_EF_CRCCHECK;
    avcodec_open2(decoder, codec, nullptr);
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    const auto drain = [&] {
        int got = 0;
        while ((got = avcodec_receive_frame(decoder, frame)) >= 0) {
            result.samples += frame->nb_samples;
            if (frame->format == AV_SAMPLE_FMT_FLTP) {
                const auto *left = reinterpret_cast<const float *>(frame->extended_data[0]);
                result.left.insert(result.left.end(), left, left + frame->nb_samples);
            }
        }
        if (got != AVERROR(EAGAIN) && got != AVERROR_EOF) ++result.errors;
    };
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == index) {
            if (avcodec_send_packet(decoder, packet) < 0) ++result.errors;
            drain();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return result;
}

// mp3val's complaints about the file ("" when none), or nullopt without mp3val.
std::optional<std::string> mp3valWarnings(const fs::path &file) {
    if (std::system("command -v mp3val >/dev/null 2>&1") != 0) return std::nullopt;
    const std::string command = "mp3val '" + file.string() + "' 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string out, warnings;
    char line[4096];
    while (fgets(line, sizeof line, pipe) != nullptr) {
        const std::string text = line;
        if (text.find("WARNING") != std::string::npos || text.find("ERROR") != std::string::npos) warnings += text;
    }
    pclose(pipe);
    return warnings;
}

// The frames of the file, and the checks of the reservoir rule and of the
// Xing/LAME header against them.
struct StreamFacts {
    int64_t audioFrames = 0;
    int64_t audioBytes = 0;   // the Xing frame and the audio frames
    int reservoirViolations = 0;
    std::optional<mp3::XingHeader> xing;
    uint16_t musicCrc = 0;
    bool tocRises = true;
};
StreamFacts streamFacts(const fs::path &file) {
    StreamFacts facts;
    const std::string bytes = bytesOf(file);
    const std::span<const uint8_t> all(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    size_t at = mp3::id3v2_length(all);
    bool first = true;
    int64_t dataSoFar = 0;
    while (at + 4 <= all.size()) {
        const auto header = mp3::parse_header(all.subspan(at));
        if (!header || at + static_cast<size_t>(header->frame_bytes) > all.size()) break;
        const auto frame = all.subspan(at, static_cast<size_t>(header->frame_bytes));
        facts.audioBytes += header->frame_bytes;
        if (first) {
            facts.xing = mp3::parse_xing(frame);
            first = false;
        } else {
            ++facts.audioFrames;
            facts.musicCrc = mp3::lame_crc16(frame, facts.musicCrc);
            const auto side = mp3::parse_side_info(frame, *header);
            if (!side || side->main_data_begin > std::min<int64_t>(dataSoFar, header->max_main_data_begin()) ||
                side->main_data_bytes() > side->main_data_begin + header->data_bytes())
                ++facts.reservoirViolations;
            dataSoFar += header->data_bytes();
        }
        at += static_cast<size_t>(header->frame_bytes);
    }
    if (facts.xing && facts.xing->toc)
        for (size_t i = 1; i < 100; ++i) facts.tocRises = facts.tocRises && (*facts.xing->toc)[i] >= (*facts.xing->toc)[i - 1];
    return facts;
}

// How far `joined` is from `whole` (two decodes of the same audio): their
// signal-to-difference ratio in dB (200 for no difference).
double agreement(const std::vector<float> &whole, const std::vector<float> &joined) {
    double signal = 0, difference = 0;
    for (size_t i = 0; i < std::min(whole.size(), joined.size()); ++i) {
        signal += double{whole[i]} * whole[i];
        difference += (double{whole[i]} - joined[i]) * (double{whole[i]} - joined[i]);
    }
    if (difference == 0) return 200;
    return signal == 0 ? -200 : 10 * std::log10(signal / difference);
}

// Everything a valid output shows; the decoded length is returned, and the
// decoded audio when asked for.
int64_t expectValidStream(const fs::path &file, std::vector<float> *audio = nullptr) {
    Decoded decoded = decodeStrictly(file);
    if (audio != nullptr) *audio = std::move(decoded.left);
    EXPECT_EQ(decoded.errors, 0) << file;
    const StreamFacts facts = streamFacts(file);
    EXPECT_EQ(facts.reservoirViolations, 0) << file;
    EXPECT_TRUE(facts.xing.has_value()) << file;
    if (facts.xing) {
        const mp3::XingHeader &x = *facts.xing;
        EXPECT_EQ(x.frames.value_or(0), facts.audioFrames) << file;
        EXPECT_EQ(x.bytes.value_or(0), facts.audioBytes) << file;
        EXPECT_TRUE(x.toc.has_value() && facts.tocRises) << file;
        EXPECT_TRUE(x.lame && x.tag_crc_matches) << file;
        EXPECT_EQ(x.music_crc, facts.musicCrc) << file;
        EXPECT_EQ(x.music_length, facts.audioBytes) << file;
        // The header's delay and padding leave exactly the decoded samples.
        EXPECT_EQ(facts.audioFrames * kEncoderFrame - x.encoder_delay - x.end_padding, decoded.samples) << file;
    }
    if (const auto warnings = mp3valWarnings(file)) {
        EXPECT_EQ(*warnings, "") << file;
    }
    return decoded.samples;
}

class SplitEncoding : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        split::set_segment_size_for_tests(kTestSegmentFrames, kTestMinSegments);
        dir_ = std::make_unique<fixtures::TempDir>();
        std::vector<std::vector<std::string>> commands;
        for (const Material &m : materials()) {
            std::vector<std::string> args = m.source;
            const std::string trim = "atrim=end_sample=" + std::to_string(sourceSamples(m));
            bool inGraph = false;
            for (std::string &arg : args)
                if (const size_t at = arg.find("atrim=end_sample=TRIM"); at != std::string::npos) {
                    arg.replace(at, 21, trim);
                    inGraph = true;
                }
            if (!inGraph) args.insert(args.end(), {"-af", trim});
            args.insert(args.end(), {"-ar", std::to_string(m.rate), "-c:a", "flac", in(m.name).string()});
            commands.push_back(args);
            // The one-piece encode of the same audio at the same settings.
            commands.push_back({"-i", in(m.name).string(), "-ac", "2", "-ar", "44100", "-c:a", "libmp3lame", "-b:a", "320k",
                                (*dir_ / (std::string(m.name) + "_one.mp3")).string()});
        }
        // The one-piece encodes read the sources: those first.
        std::vector<std::vector<std::string>> sources, onePiece;
        for (size_t i = 0; i < commands.size(); ++i) (i % 2 == 0 ? sources : onePiece).push_back(commands[i]);
        // A longer source to stop in the middle of.
        sources.push_back(toneArgs(40 * 44100, 44100, 2, {"-c:a", "flac", in("long").string()}));
        // A compressed one, decoded in order for its segments.
        onePiece.push_back({"-i", in("transients").string(), "-c:a", "aac", "-b:a", "128k", (*dir_ / "transients.m4a").string()});
        ASSERT_TRUE(makeAll(sources));
        ASSERT_TRUE(makeAll(onePiece));
    }
    static void TearDownTestSuite() {
        dir_.reset();
        split::set_segment_size_for_tests(0, 0);
    }
    static fs::path in(const std::string &name) { return *dir_ / (name + ".flac"); }
    static fs::path out(const std::string &name) { return *dir_ / ("out_" + name + ".mp3"); }
    static std::unique_ptr<fixtures::TempDir> dir_;
};
std::unique_ptr<fixtures::TempDir> SplitEncoding::dir_;

TEST_F(SplitEncoding, EveryMaterialJoinsIntoAValidExactStreamCbrAndVbr) {
    for (const bool vbr : {false, true}) {
        std::vector<std::pair<fs::path, fs::path>> entries;
        for (const Material &m : materials()) entries.emplace_back(in(m.name), out(std::string(m.name) + (vbr ? "_vbr" : "")));
        BatchSettings settings;
        settings.bit_rate = 320000;
        if (vbr) {
            settings.rate_control = RateControl::VariableQuality;
            settings.vbr_quality = 2;
        }
        AVConvert *ctx = prepareBatch(entries, settings);
        convert_batch(ctx);
        for (size_t i = 0; i < entries.size(); ++i) {
            const Material &m = materials()[i];
            SCOPED_TRACE(std::string(m.name) + (vbr ? " VBR" : " CBR"));
            EXPECT_EQ(ctx->file_status[i].load(), FILE_STATUS_DONE);
            std::vector<float> audio;
            const int64_t decoded = expectValidStream(entries[i].second, &audio);
            EXPECT_EQ(decoded, resampledTo44100(sourceSamples(m), m.rate));
            if (vbr) continue;
            // The same sound as the one-piece encode: the streams differ only
            // around the joins, where another encoder made the frames.
            const fs::path onePiece = *dir_ / (std::string(m.name) + "_one.mp3");
            const double agrees = agreement(decodeStrictly(onePiece).left, audio);
            EXPECT_GT(agrees, 20.0);
            // CBR: the audio of the one-piece encode's size, within a frame a segment.
            const int segments =
                split::segment_count(av_rescale(sourceSamples(m), AV_TIME_BASE, m.rate), 44100, 1152, kTestSegmentFrames);
            const int64_t joined = streamFacts(entries[i].second).audioBytes;
            const int64_t whole = streamFacts(*dir_ / (std::string(m.name) + "_one.mp3")).audioBytes;
            EXPECT_GE(segments, kTestMinSegments);
            EXPECT_LE(std::abs(joined - whole), int64_t{segments} * 1045);
        }
    }
}

TEST_F(SplitEncoding, TheSameBytesForOneTwoAndSixteenWorkers) {
    std::string first;
    for (const int workers : {1, 2, 16}) {
        const fs::path output = out("workers_" + std::to_string(workers));
        AVConvert *ctx = prepareBatch({{in("transients"), output}}, 320000, AV_CODEC_ID_MP3, workers);
        convert_batch(ctx);
        ASSERT_EQ(ctx->file_status[0].load(), FILE_STATUS_DONE);
        if (first.empty()) {
            first = bytesOf(output);
        } else {
            EXPECT_TRUE(bytesOf(output) == first) << workers << " workers";
        }
    }
}

// A stop in the middle: the segments in flight (and the loudness scan) end
// at once, the file is a valid MP3 up to the first of them, exactly as long
// as its header says and as the record's written time. The audio measured
// is not the audio written: no loudness values. With the joins refused and
// the first segment done, the first segment stopped is never joined: the
// stream ends at the nominal end of the one before, with none of an
// encoder's padding.
TEST_F(SplitEncoding, StopInTheMiddleGivesAValidShorterFile) {
    struct Case {
        const char *name;
        bool loudness;
        bool joinsRefused;
        int stopAtPercent;
    };
    for (const Case c : {Case{"stopped", false, false, 10}, Case{"stopped_measured", true, false, 10},
                         Case{"stopped_at_a_join", false, true, 30}}) {
        SCOPED_TRACE(c.name);
        const bool loudness = c.loudness;
        const fs::path output = out(c.name);
        split::set_join_refusal_for_tests(c.joinsRefused ? 1 : 0);
        BatchSettings settings;
        settings.bit_rate = 320000;
        settings.worker_count = 4;
        settings.replaygain = loudness;
        AVConvert *ctx = prepareBatch({{in("long"), output}}, settings);
        std::thread batch([ctx] { convert_batch(ctx); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ctx->progress_percent.load() < c.stopAtPercent && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ctx->stop_requested.store(true);
        batch.join();
        split::set_join_refusal_for_tests(0);
        EXPECT_EQ(ctx->file_status[0].load(), FILE_STATUS_PENDING);  // stopped
        ASSERT_TRUE(fs::exists(output));
        const int64_t decoded = expectValidStream(output);
        EXPECT_GT(decoded, 0);
        EXPECT_LT(decoded, 40 * 44100 * 3 / 4);
        EXPECT_NEAR(static_cast<double>(ctx->written_ms[0].load()), decoded / 44.1, 60.0);
        EXPECT_EQ(fixtures::readMedia(output).tags.count("REPLAYGAIN_TRACK_GAIN"), 0u);
        EXPECT_TRUE(std::isnan(ctx->track_gain_db[0]));
    }
}

// The progress of a split entry (its segments report from several workers,
// the loudness scan from another) rises step by step and never back, stays
// below 100 until the entry has ended, and the whole batch's ends at 100.
TEST_F(SplitEncoding, ProgressRisesStepByStepToTheEnd) {
    for (const bool loudness : {false, true}) {
        SCOPED_TRACE(loudness ? "loudness tags" : "no loudness tags");
        BatchSettings settings;
        settings.bit_rate = 320000;
        settings.worker_count = 4;
        settings.replaygain = loudness;
        AVConvert *ctx = prepareBatch({{in("long"), out(loudness ? "progress_measured" : "progress")}}, settings);
        std::thread batch([ctx] { convert_batch(ctx); });
        std::string problem;  // the batch thread must be joined before failing
        std::set<int> seen;
        int last = 0, lastOverall = 0;
        for (;;) {
            // The entry's status is set before the batch's percentage reaches 100.
            const int percent = ctx->progress_percent.load(), overall = ctx->overall_percent.load();
            const bool recorded = ctx->file_status[0].load() != FILE_STATUS_PENDING;
            const bool ended = ctx->current_index.load(std::memory_order_acquire) == 1;
            if (percent < last || overall < lastOverall) problem = "went back";
            if (!recorded && (percent > 99 || overall > 99)) problem = "100 % before the end";
            last = percent;
            lastOverall = overall;
            seen.insert(percent);
            if (ended || !problem.empty()) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        batch.join();
        EXPECT_EQ(problem, "");
        EXPECT_GE(seen.size(), 10u);
        EXPECT_EQ(ctx->file_status[0].load(), FILE_STATUS_DONE);
        EXPECT_EQ(ctx->overall_percent.load(), 100);
    }
}

// A read error in a middle segment fails the entry, and no file is left.
TEST_F(SplitEncoding, ReadErrorInAMiddleSegmentLeavesNoFile) {
    const fs::path wavpack = *dir_ / "tone.wv";
    ASSERT_TRUE(fixtures::runFfmpeg({"-i", in("tone").string(), "-c:a", "wavpack", wavpack.string()}));
    std::string bytes = bytesOf(wavpack);
    std::vector<size_t> blocks;
    for (size_t at = bytes.find("wvpk"); at != std::string::npos; at = bytes.find("wvpk", at + 1)) blocks.push_back(at);
    ASSERT_GE(blocks.size(), 8u);
    bytes.replace(blocks[blocks.size() * 3 / 5], 4, "XXXX");
    const fs::path damaged = *dir_ / "damaged.wv";
    std::ofstream(damaged, std::ios::binary) << bytes;

    const fs::path output = out("damaged");
    AVConvert *ctx = prepareBatch({{damaged, output}}, 320000, AV_CODEC_ID_MP3, 4);
    convert_batch(ctx);
    EXPECT_EQ(ctx->file_status[0].load(), FILE_STATUS_FAILED);
    EXPECT_EQ(ctx->failure_reason[0].load(), FAILURE_READ);
    EXPECT_FALSE(fs::exists(output));
    for (const auto &file : fs::directory_iterator(dir_->path()))
        EXPECT_EQ(file.path().filename().string().rfind("out_damaged", 0), std::string::npos) << file.path();
}

// Every segment reads the entry's file itself: a name that spells a
// protocol is that file, never standard input (which holds nothing here).
TEST_F(SplitEncoding, ASourceNamedLikeAProtocolIsReadAsItsFileBySegments) {
    const Material &m = materials()[0];
    fs::copy_file(in(m.name), *dir_ / "pipe:0.flac", fs::copy_options::overwrite_existing);
    const fs::path output = out("protocol_name");
    // Named as a user in that folder names it: no slash before the colon.
    const fs::path before = fs::current_path();
    fs::current_path(dir_->path());
    AVConvert *ctx = prepareBatch({{"pipe:0.flac", output}}, 320000, AV_CODEC_ID_MP3, 4);
    convert_batch(ctx);
    fs::current_path(before);
    ASSERT_EQ(ctx->file_status[0].load(), FILE_STATUS_DONE) << failure_reason_text(ctx->failure_reason[0].load());
    EXPECT_EQ(expectValidStream(output), resampledTo44100(sourceSamples(m), m.rate));
}

// A join where no frame near the boundary continues the stream takes the
// segment again encoded without the bit reservoir. Forced for every segment
// and for every other one (joins of both kinds next to each other), the
// stream stays valid and exact, and sounds like the one-piece encode.
TEST_F(SplitEncoding, JoinsEncodedAgainWithoutTheReservoirStayValidCbrAndVbr) {
    const Material &transients = materials()[0], &hires = materials()[5];
    for (const bool vbr : {false, true}) {
        BatchSettings settings;
        settings.bit_rate = 320000;
        settings.worker_count = 4;
        if (vbr) {
            settings.rate_control = RateControl::VariableQuality;
            settings.vbr_quality = 2;
        }
        const std::string mode = vbr ? "_vbr" : "_cbr";
        const auto convert = [&](int every) {
            split::set_join_refusal_for_tests(every);
            std::vector<std::pair<fs::path, fs::path>> entries;
            for (const Material *m : {&transients, &hires})
                entries.emplace_back(in(m->name), out(std::string(m->name) + mode + "_refused_" + std::to_string(every)));
            AVConvert *ctx = prepareBatch(entries, settings);
            convert_batch(ctx);
            split::set_join_refusal_for_tests(0);
            for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(ctx->file_status[i].load(), FILE_STATUS_DONE);
            return entries;
        };
        const auto joined = convert(0);
        for (const int every : {1, 2}) {
            const auto entries = convert(every);
            for (size_t i = 0; i < entries.size(); ++i) {
                const Material &m = i == 0 ? transients : hires;
                SCOPED_TRACE(std::string(m.name) + mode + " every " + std::to_string(every));
                EXPECT_FALSE(bytesOf(entries[i].second) == bytesOf(joined[i].second));  // the joins were made again
                std::vector<float> audio;
                EXPECT_EQ(expectValidStream(entries[i].second, &audio), resampledTo44100(sourceSamples(m), m.rate));
                if (vbr) continue;
                const fs::path onePiece = *dir_ / (std::string(m.name) + "_one.mp3");
                EXPECT_GT(agreement(decodeStrictly(onePiece).left, audio), 20.0);
                const int segments =
                    split::segment_count(av_rescale(sourceSamples(m), AV_TIME_BASE, m.rate), 44100, 1152, kTestSegmentFrames);
                EXPECT_LE(std::abs(streamFacts(entries[i].second).audioBytes - streamFacts(onePiece).audioBytes),
                          int64_t{segments} * 1045);
            }
        }
    }
}

// Memory that runs out in a split entry, wherever it does (a segment's
// encoder on its worker, the join, the end of the stream, the decoder that
// decodes in order for the segments), fails that entry alone, for that
// reason: no file and no temporary of it, the other entries converted.
TEST_F(SplitEncoding, MemoryRunningOutFailsItsEntryAloneAndLeavesNoFile) {
    struct Case {
        const char *name;
        split::MemoryFailure where;
        int segment;
        bool loudness;  // the loudness tags on: the entry's audio measured beside its segments
        const char *source = "transients.flac";
    };
    const Case cases[] = {
        {"first segment encoding", split::MemoryFailure::Encoding, 0, false},
        {"middle segment encoding", split::MemoryFailure::Encoding, 3, true},
        {"join", split::MemoryFailure::Join, 2, false},
        {"stream end", split::MemoryFailure::Finish, -1, true},
        {"loudness scan", split::MemoryFailure::Scan, -1, true},
        {"decoder in order", split::MemoryFailure::Decoding, -1, false, "transients.m4a"},
        {"decoder in order, loudness scan", split::MemoryFailure::Decoding, -1, true, "transients.m4a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = *dir_ / ("memory_" + std::string(c.name));
        fs::create_directories(folder);
        const fs::path failing = folder / "failing.mp3", other = folder / "other.mp3";
        const fs::path source = *dir_ / c.source;
        split::set_memory_failure_for_tests(c.where, source.c_str(), c.segment);
        BatchSettings settings;
        settings.bit_rate = 320000;
        settings.worker_count = 4;
        settings.replaygain = c.loudness;
        AVConvert *ctx = prepareBatch({{in("speech"), other}, {source, failing}}, settings);
        convert_batch(ctx);
        split::set_memory_failure_for_tests(split::MemoryFailure::None, nullptr, -1);
        EXPECT_EQ(ctx->file_status[1].load(), FILE_STATUS_FAILED);
        EXPECT_EQ(ctx->failure_reason[1].load(), FAILURE_OUT_OF_MEMORY);
        EXPECT_EQ(ctx->current_index.load(), 2);
        ASSERT_EQ(ctx->file_status[0].load(), FILE_STATUS_DONE);
        EXPECT_EQ(expectValidStream(other), resampledTo44100(sourceSamples(materials()[1]), 44100));
        EXPECT_EQ(fixtures::readMedia(other).tags.count("REPLAYGAIN_TRACK_GAIN"), c.loudness ? 1u : 0u);
        for (const auto &file : fs::directory_iterator(folder))
            EXPECT_EQ(file.path().filename(), other.filename()) << file.path();
    }
}

// Decoder threads that cannot start (a process or address-space limit; here
// no thread stack can be mapped) leave the decoding to the worker's own
// thread: the loudness scan of a split entry, whose decoder runs on threads,
// and an entry in one piece run on one worker (its decoder on two) still
// convert, in a forked child whose threads cannot start.
TEST_F(SplitEncoding, DecoderThreadsThatCannotStartDecodeOnTheWorkersThread) {
    const fs::path folder = *dir_ / "no_threads";
    fs::create_directories(folder);
    const fs::path shortSource = folder / "short.flac";
    ASSERT_TRUE(fixtures::makeTone(shortSource, 2.0, 44100, 2, {"-c:a", "flac"}));
    const fs::path splitOut = folder / "split.mp3", onePieceOut = folder / "one_piece.mp3";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, size_t{1} << 46);
        pthread_setattr_default_np(&attr);
        int wrong = 0;  // a bit for each entry not converted
        BatchSettings settings;
        settings.bit_rate = 320000;
        settings.worker_count = 4;
        settings.replaygain = true;
        AVConvert *ctx = prepareBatch({{in("transients"), splitOut}}, settings);
        convert_batch(ctx);
        if (ctx->file_status[0].load() != FILE_STATUS_DONE) wrong |= 1;
        settings.worker_count = 1;
        ctx = prepareBatch({{shortSource, onePieceOut}}, settings);
        convert_batch(ctx);
        if (ctx->file_status[0].load() != FILE_STATUS_DONE) wrong |= 2;
        _exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bit 0: the split entry not converted; 1: the one in one piece";
    EXPECT_EQ(expectValidStream(splitOut), resampledTo44100(sourceSamples(materials()[0]), 44100));
    EXPECT_EQ(fixtures::readMedia(splitOut).tags.count("REPLAYGAIN_TRACK_GAIN"), 1u);
    EXPECT_EQ(fixtures::readMedia(onePieceOut).tags.count("REPLAYGAIN_TRACK_GAIN"), 1u);
}

// Compressed and video sources, decoded once in order for all segments:
// each segment's encoder is fed exactly the samples the one-piece path's
// decoder and resampler give at the same positions (seen through the
// segments' tap), every sample by one segment or two (the overlaps), and the
// output is valid, as long as the decoded source and the same bytes for one
// worker and four; so too with joins made again without the reservoir.
struct CompressedSource {
    const char *name;  // the file's name, its extension the container
    std::vector<std::string> encoding;
};

const std::vector<CompressedSource> &compressedSources() {
    static const std::vector<CompressedSource> table = {
        // At 48 kbit/s FFmpeg's AAC encoder substitutes noise in some bands:
        // a decoder after a seek draws other noise there.
        {"aac.m4a", {"-c:a", "aac", "-b:a", "48k"}},
        {"video_aac48k.mp4", {"-ar", "48000", "-c:a", "aac", "-b:a", "128k"}},
        {"alac.m4a", {"-c:a", "alac"}},
        {"vorbis.ogg", {"-c:a", "libvorbis", "-q:a", "3"}},
        {"opus.ogg", {"-ar", "48000", "-c:a", "libopus", "-b:a", "64k"}},
        {"vorbis.mkv", {"-c:a", "libvorbis", "-q:a", "3"}},
        {"opus.webm", {"-ar", "48000", "-c:a", "libopus", "-b:a", "96k"}},
        {"lame.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}},
    };
    return table;
}

// What segments' encoders were fed: segment, input position, the samples
// (each plane's bytes).
struct Fed {
    int segment;
    int64_t at;
    int samples;
    std::vector<std::vector<uint8_t>> planes;
};

// The one-piece path's samples of `file`: decoded, then resampled to the
// format `like` has, by one resampler fed every frame in order.
struct Samples {
    int64_t count = 0;
    std::vector<std::vector<uint8_t>> planes;
};
Samples onePieceSamples(const fs::path &file, AVFrame &like) {
    Samples result;
    AVFormatContext *input = nullptr;
    if (avformat_open_input(&input, file.c_str(), nullptr, nullptr) < 0 || avformat_find_stream_info(input, nullptr) < 0) {
        avformat_close_input(&input);
        return result;
    }
    const int index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodec *codec = avcodec_find_decoder(input->streams[index]->codecpar->codec_id);
    AVCodecContext *decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, input->streams[index]->codecpar);
    decoder->pkt_timebase = input->streams[index]->time_base;
    avcodec_open2(decoder, codec, nullptr);
    const auto format = static_cast<AVSampleFormat>(like.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int planes = planar ? like.ch_layout.nb_channels : 1;
    const int unit = av_get_bytes_per_sample(format) * (planar ? 1 : like.ch_layout.nb_channels);
    result.planes.resize(static_cast<size_t>(planes));
    SwrContext *resampler = nullptr;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    std::vector<std::vector<uint8_t>> out(static_cast<size_t>(planes));
    const auto convert = [&](const AVFrame *in) {
        const int room = 1 << 16;
        std::vector<uint8_t *> pointers;
        for (auto &plane : out) {
            plane.resize(static_cast<size_t>(room) * unit);
            pointers.push_back(plane.data());
        }
        const int got = swr_convert(resampler, pointers.data(), room, in ? const_cast<const uint8_t **>(in->extended_data) : nullptr,
                                    in ? in->nb_samples : 0);
        for (int p = 0; p < planes && got > 0; ++p)
            result.planes[static_cast<size_t>(p)].insert(result.planes[static_cast<size_t>(p)].end(), out[static_cast<size_t>(p)].begin(),
                                                         out[static_cast<size_t>(p)].begin() + static_cast<ptrdiff_t>(got) * unit);
        if (got > 0) result.count += got;
        return got;
    };
    const auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            if (resampler == nullptr) {
                swr_alloc_set_opts2(&resampler, &like.ch_layout, format, like.sample_rate, &frame->ch_layout,
                                    static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
                swr_init(resampler);
            }
            convert(frame);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == index) {
            avcodec_send_packet(decoder, packet);
            drain();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    drain();
    while (resampler != nullptr && convert(nullptr) > 0) {
    }
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return result;
}

class SplitCompressedSources : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        split::set_segment_size_for_tests(kTestSegmentFrames, kTestMinSegments);
        dir_ = std::make_unique<fixtures::TempDir>();
        // Music-like: pink noise and a tone, the channels apart; 20 s.
        const std::vector<std::string> music = {
            "-f", "lavfi", "-i", "anoisesrc=d=20:c=pink:a=0.25:r=44100:seed=5", "-f", "lavfi", "-i",
            "sine=f=330:r=44100:d=20", "-filter_complex", "[0][1]amix=inputs=2,volume=2,pan=stereo|c0=c0|c1=0.7*c0+0.1*c1"};
        std::vector<std::vector<std::string>> commands;
        for (const CompressedSource &source : compressedSources()) {
            std::vector<std::string> args = music;
            if (std::string(source.name).rfind("video", 0) == 0)
                args.insert(args.end(), {"-f", "lavfi", "-i", "testsrc=s=64x48:r=5:d=20", "-map", "2:v", "-c:v", "mpeg4"});
            args.insert(args.end(), source.encoding.begin(), source.encoding.end());
            args.push_back(path(source.name).string());
            commands.push_back(args);
        }
        // A longer one to stop in the middle of.
        commands.push_back(toneArgs(40 * 44100, 44100, 2, {"-c:a", "aac", "-b:a", "96k", path("long.m4a").string()}));
        ASSERT_TRUE(makeAll(commands));
    }
    static void TearDownTestSuite() {
        dir_.reset();
        split::set_segment_size_for_tests(0, 0);
    }
    static fs::path path(const std::string &name) { return *dir_ / name; }
    static std::unique_ptr<fixtures::TempDir> dir_;
};
std::unique_ptr<fixtures::TempDir> SplitCompressedSources::dir_;

TEST_F(SplitCompressedSources, SegmentsAreFedTheOnePieceSamplesAndTheOutputIsExact) {
    for (const CompressedSource &source : compressedSources()) {
        SCOPED_TRACE(source.name);
        std::string first;
        // Four workers, one, four with room for one chunk of decoded audio
        // (all but the lowest segment wait for it), and four with every
        // other join made again without the reservoir (its segment decoded
        // once more on its own).
        struct Run {
            int workers, refusal;
            size_t room;
        };
        for (const auto &[workers, refusal, room] : {Run{4, 0, 0}, Run{1, 0, 0}, Run{4, 0, 1}, Run{4, 2, 0}}) {
            std::mutex mutex;
            std::vector<Fed> fed;
            std::optional<ffmpeg::FramePtr> like;
            split::set_segment_tap_for_tests([&](int s, const AVFrame *frame, int64_t at, int from, int to) {
                const auto format = static_cast<AVSampleFormat>(frame->format);
                const bool planar = av_sample_fmt_is_planar(format) != 0;
                const int unit = av_get_bytes_per_sample(format) * (planar ? 1 : frame->ch_layout.nb_channels);
                Fed one{s, at + from, to - from, {}};
                for (int p = 0; p < (planar ? frame->ch_layout.nb_channels : 1); ++p)
                    one.planes.emplace_back(frame->extended_data[p] + static_cast<size_t>(from) * unit,
                                            frame->extended_data[p] + static_cast<size_t>(to) * unit);
                std::lock_guard<std::mutex> lock(mutex);
                if (!like) {
                    like.emplace(av_frame_alloc());
                    (*like)->format = frame->format;
                    (*like)->sample_rate = frame->sample_rate;
                    av_channel_layout_copy(&(*like)->ch_layout, &frame->ch_layout);
                }
                fed.push_back(std::move(one));
            });
            const fs::path output = *dir_ / ("out_" + std::to_string(workers) + "_" + std::to_string(refusal) + "_" +
                                             std::to_string(room) + "_" + source.name + ".mp3");
            AVConvert *ctx = prepareBatch({{path(source.name), output}}, 320000, AV_CODEC_ID_MP3, workers);
            split::set_join_refusal_for_tests(refusal);
            split::set_decoded_bytes_for_tests(room);
            convert_batch(ctx);
            split::set_decoded_bytes_for_tests(0);
            split::set_join_refusal_for_tests(0);
            split::set_segment_tap_for_tests(nullptr);
            ASSERT_EQ(ctx->file_status[0].load(), FILE_STATUS_DONE);
            ASSERT_TRUE(like.has_value());
            EXPECT_EQ((*like)->sample_rate, 44100);

            // Split, and every segment fed the one-piece samples.
            const Samples whole = onePieceSamples(path(source.name), **like);
            ASSERT_GT(whole.count, 19 * 44100);
            std::set<int> segments;
            std::vector<std::pair<int64_t, int64_t>> spans;
            int64_t differing = 0;
            for (const Fed &one : fed) {
                segments.insert(one.segment);
                spans.emplace_back(one.at, one.at + one.samples);
                ASSERT_LE(one.at + one.samples, whole.count);
                const size_t unit = one.planes[0].size() / static_cast<size_t>(std::max(1, one.samples));
                for (size_t p = 0; p < one.planes.size(); ++p)
                    if (memcmp(one.planes[p].data(), whole.planes[p].data() + static_cast<size_t>(one.at) * unit, one.planes[p].size()) != 0)
                        ++differing;
            }
            EXPECT_EQ(differing, 0) << "of " << fed.size() << " frames fed";
            EXPECT_GE(segments.size(), static_cast<size_t>(kTestMinSegments));
            // Every sample fed, none left out between the segments.
            std::sort(spans.begin(), spans.end());
            int64_t covered = 0;
            for (const auto &[from, to] : spans) {
                EXPECT_LE(from, covered);
                covered = std::max(covered, to);
            }
            EXPECT_EQ(covered, whole.count);

            // A valid stream, exactly as long as the one-piece path's audio.
            EXPECT_EQ(expectValidStream(output), whole.count);
            if (first.empty()) {
                first = bytesOf(output);
            } else {
                EXPECT_EQ(bytesOf(output) == first, refusal == 0) << workers << " workers, refusal " << refusal;
            }
        }
    }
}

// A stop in the middle of an entry decoded in order: the segments waiting
// for decoded audio give up at once, and the file is a valid MP3 up to the
// first segment cut, exactly as long as its header and the record say.
TEST_F(SplitCompressedSources, StopInTheMiddleGivesAValidShorterFile) {
    const fs::path output = *dir_ / "out_stopped.mp3";
    AVConvert *ctx = prepareBatch({{path("long.m4a"), output}}, 320000, AV_CODEC_ID_MP3, 4);
    std::thread batch([ctx] { convert_batch(ctx); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ctx->progress_percent.load() < 10 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ctx->stop_requested.store(true);
    batch.join();
    EXPECT_EQ(ctx->file_status[0].load(), FILE_STATUS_PENDING);  // stopped
    ASSERT_TRUE(fs::exists(output));
    const int64_t decoded = expectValidStream(output);
    EXPECT_GT(decoded, 0);
    EXPECT_LT(decoded, 40 * 44100 * 3 / 4);
    EXPECT_NEAR(static_cast<double>(ctx->written_ms[0].load()), decoded / 44.1, 60.0);
}

}  // namespace
