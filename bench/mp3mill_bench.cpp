// Converts a generated 10-minute 44.1 kHz stereo FLAC to MP3 at 320 kbit/s
// with the engine and with the ffmpeg tool, alternating, and prints median
// wall times, x-realtime and the engine/ffmpeg ratios: the engine on every
// CPU (the file is split across them) and on one worker (its segments one
// after the other, the one-core cost). Then the engine's peak resident
// memory: on one worker for a 1-minute and a 10-minute input (it must not
// grow with the length), and on every CPU. Then the album case:
// 16 one-minute FLACs as one batch (one entry per CPU) against one ffmpeg
// process per CPU (xargs -P) on the same files.
//
// Every conversion runs in a fresh child process (the engine through this
// program's own --engine-convert mode), so that wall time and peak memory
// (wait4's ru_maxrss) belong to that one conversion alone.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "bench/measured_run.h"

// Times the engine against the ffmpeg tool by starting this same program again as the engine's
// child, so main is both the driver and, when a mode word comes first, the converter. The driver
// makes its inputs in a temporary directory, runs the two sides in turn, and turns the collected
// Run values into medians and maxima. A child reports success through its exit status, which
// spawnAndMeasure folds into Run::ok. A failed run ends the benchmark with status 1 before a
// median that would include it is taken.
extern char **environ;

namespace {

namespace fs = std::filesystem;

constexpr int kBitRate = 320000;
constexpr int kRounds = 5;

using bench::Run;
using bench::spawnAndMeasure;

// posix_spawn does not search PATH, so the tool macro has to be a path. -y overwrites the previous
// round's MP3, as -nostdin leaves no way to answer a prompt.
std::vector<std::string> ffmpegWords(std::vector<std::string> args) {
    std::vector<std::string> words = {MP3MILL_FFMPEG_TOOL, "-nostdin", "-y", "-hide_banner", "-loglevel", "error"};
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

// A tone pair with some noise, so the encoder has real work to do.
bool makeInput(const fs::path &out, int seconds) {
    // The bar separates the left and right channel expressions. With random() between 0 and 1 a
    // sample stays between -0.4 and 0.45, so nothing clips on the way to 16 bits.
    const std::string source = "aevalsrc=0.4*sin(2*PI*440*t)+0.05*random(0)|0.4*sin(2*PI*554*t)+0.05*random(1):s=44100:d=" +
                               std::to_string(seconds);
    return spawnAndMeasure(ffmpegWords({"-f", "lavfi", "-i", source, "-c:a", "flac", "-sample_fmt", "s16", out.string()}))
        .ok;
}

// workers: the batch's worker_count (0: one per CPU).
Run engineRun(const std::string &self, const fs::path &in, const fs::path &out, int workers) {
    return spawnAndMeasure({self, "--engine-convert", in.string(), out.string(), std::to_string(workers)});
}

Run ffmpegRun(const fs::path &in, const fs::path &out) {
    return spawnAndMeasure(ffmpegWords(
        {"-i", in.string(), "-c:a", "libmp3lame", "-b:a", "320k", "-ar", "44100", "-ac", "2", out.string()}));
}

// Takes its own copy, as sorting would disturb the caller's list. The list must not be empty,
// since n / 2 - 1 would wrap around. Five values give index 2; the four values 1, 2, 3, 4 give (2
// + 3) / 2 = 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The child side: one batch, exactly as the window runs it.
int engineConvert(const std::vector<BatchEntry> &entries, int workers = kAutomaticWorkerCount) {
    AVConvert *ctx = convert_context_get();
    BatchSettings settings;
    settings.bit_rate = kBitRate;
    settings.worker_count = workers;
    if (!convert_batch_setup(ctx, entries, settings)) return 1;
    convert_batch(ctx);
    for (size_t i = 0; i < entries.size(); ++i)
        if (ctx->file_status[i].load() != FILE_STATUS_DONE) return 1;
    return 0;
}

// --engine-batch OUTDIR IN...: every input to OUTDIR/<name>.mp3.
int engineBatch(int argc, char **argv) {
    std::vector<BatchEntry> entries;
    // argv[2] is the output directory and the inputs start at 3. /in/track_3.flac with OUTDIR /out
    // becomes /out/track_3.mp3, so inputs need distinct stems or they would ask for the same
    // output.
    for (int i = 3; i < argc; ++i)
        entries.push_back({argv[i], (fs::path(argv[2]) / fs::path(argv[i]).stem()).string() + ".mp3"});
    return engineConvert(entries);
}

constexpr int kAlbumTracks = 16;
constexpr int kAlbumRounds = 3;

Run engineAlbum(const std::string &self, const std::vector<fs::path> &tracks, const fs::path &outDir) {
    std::vector<std::string> words = {self, "--engine-batch", outDir.string()};
    for (const fs::path &t : tracks) words.push_back(t.string());
    return spawnAndMeasure(words);
}

// One ffmpeg process per CPU over the same files, as a shell user would.
Run ffmpegAlbum(const std::vector<fs::path> &tracks, const fs::path &outDir) {
    std::string script = "printf '%s\\n'";
    for (const fs::path &t : tracks) script += " '" + t.string() + "'";
    // The single quotes keep $0, $1 and $2 for the inner sh, where they are the ffmpeg tool, one
    // input and the output directory; $(nproc) is expanded by the outer one. For /d/track_3.flac
    // basename gives track_3. xargs exits non-zero when one of its commands fails, and as the last
    // command of the pipe it sets the status that Run::ok is taken from.
    script += " | xargs -P \"$(nproc)\" -I{} sh -c '\"$0\" -nostdin -y -hide_banner -loglevel error -i \"$1\" "
              "-c:a libmp3lame -b:a 320k -ar 44100 -ac 2 \"$2/$(basename \"$1\" .flac).mp3\"' '" MP3MILL_FFMPEG_TOOL
              "' {} '" + outDir.string() + "'";
    return spawnAndMeasure({"/bin/sh", "-c", script});
}

// Returns false when a conversion failed.
bool albumCase(const std::string &self, const fs::path &dir) {
    std::vector<fs::path> tracks;
    for (int i = 0; i < kAlbumTracks; ++i) tracks.push_back(dir / ("track_" + std::to_string(i) + ".flac"));
    std::printf("\ngenerating the album (%d one-minute FLACs) ...\n", kAlbumTracks);
    for (const fs::path &t : tracks)
        if (!makeInput(t, 60)) return false;
    const fs::path engineOut = dir / "album_engine";
    const fs::path ffmpegOut = dir / "album_ffmpeg";
    fs::create_directories(engineOut);
    fs::create_directories(ffmpegOut);
    std::vector<double> engineTimes, ffmpegTimes;
    long peak = 0;
    for (int round = 0; round < kAlbumRounds; ++round) {
        const Run engine = engineAlbum(self, tracks, engineOut);
        const Run tool = ffmpegAlbum(tracks, ffmpegOut);
        // Checked before the times are stored, so the medians below cover complete rounds. The
        // caller removes the directory on failure.
        if (!engine.ok || !tool.ok) return false;
        engineTimes.push_back(engine.seconds);
        ffmpegTimes.push_back(tool.seconds);
        peak = std::max(peak, engine.peakKiB);
        std::printf("album round %d: engine batch %.3f s, ffmpeg per CPU %.3f s\n", round + 1, engine.seconds,
                    tool.seconds);
    }
    const double engineMedian = median(engineTimes);
    const double ffmpegMedian = median(ffmpegTimes);
    std::printf("\nalbum: %d x 60 s FLAC -> MP3 320 kbit/s on %d CPUs, median of %d runs each\n", kAlbumTracks,
                available_cpu_count(), kAlbumRounds);
    std::printf("  engine batch   : %7.3f s\n", engineMedian);
    std::printf("  ffmpeg per CPU : %7.3f s\n", ffmpegMedian);
    std::printf("  ratio engine/ffmpeg: %.3f (target <= 1.10)\n", engineMedian / ffmpegMedian);
    std::printf("  peak resident memory of the batch: %.1f MiB (target <= 150)\n", peak / 1024.0);
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 5 && strcmp(argv[1], "--engine-convert") == 0) return engineConvert({{argv[2], argv[3]}}, atoi(argv[4]));
    if (argc >= 4 && strcmp(argv[1], "--engine-batch") == 0) return engineBatch(argc, argv);

    const std::string self = fs::canonical("/proc/self/exe").string();
    std::string pattern = (fs::temp_directory_path() / "mp3mill-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    const fs::path oneMinute = dir / "one_minute.flac";
    const fs::path tenMinutes = dir / "ten_minutes.flac";
    std::printf("generating inputs in %s ...\n", dir.c_str());
    if (!makeInput(oneMinute, 60) || !makeInput(tenMinutes, 600)) {
        std::fprintf(stderr, "could not generate the inputs with %s\n", MP3MILL_FFMPEG_TOOL);
        fs::remove_all(dir);
        return 1;
    }

    // Median wall and CPU seconds, and the largest peak, of one kind of run.
    struct Series {
        std::vector<double> wall, cpu;
        long peakKiB = 0;
        void add(const Run &run) {
            wall.push_back(run.seconds);
            cpu.push_back(run.cpuSeconds);
            peakKiB = std::max(peakKiB, run.peakKiB);
        }
    };
    Series split, single, tool, singleOneMinute;
    bool ok = true;
    for (int round = 0; round < kRounds && ok; ++round) {
        const Run every = engineRun(self, tenMinutes, dir / "engine.mp3", kAutomaticWorkerCount);
        const Run one = engineRun(self, tenMinutes, dir / "engine_one.mp3", 1);
        const Run ffmpeg = ffmpegRun(tenMinutes, dir / "ffmpeg.mp3");
        ok = every.ok && one.ok && ffmpeg.ok;
        split.add(every);
        single.add(one);
        tool.add(ffmpeg);
        std::printf("round %d: engine every CPU %.3f s (cpu %.3f s), one worker %.3f s (cpu %.3f s), ffmpeg %.3f s (cpu %.3f s)\n",
                    round + 1, every.seconds, every.cpuSeconds, one.seconds, one.cpuSeconds, ffmpeg.seconds,
                    ffmpeg.cpuSeconds);
    }
    for (int round = 0; round < 3 && ok; ++round) {
        const Run engine = engineRun(self, oneMinute, dir / "engine_1min.mp3", 1);
        ok = engine.ok;
        singleOneMinute.add(engine);
    }
    if (!ok) {
        std::fprintf(stderr, "a conversion failed\n");
        fs::remove_all(dir);
        return 1;
    }

    const auto mib = [](long kib) { return kib / 1024.0; };
    std::printf("\n10-minute FLAC, 44100 Hz stereo -> MP3 320 kbit/s, median of %d runs each\n", kRounds);
    std::printf("  engine, every CPU: %7.3f s  %6.1f x realtime  (cpu %.3f s)\n", median(split.wall),
                600.0 / median(split.wall), median(split.cpu));
    std::printf("  engine, 1 worker : %7.3f s  %6.1f x realtime  (cpu %.3f s)\n", median(single.wall),
                600.0 / median(single.wall), median(single.cpu));
    std::printf("  ffmpeg           : %7.3f s  %6.1f x realtime  (cpu %.3f s)\n", median(tool.wall),
                600.0 / median(tool.wall), median(tool.cpu));
    std::printf("  every CPU against ffmpeg: %.3f wall (target <= 1.00), %.3f cpu (target <= 1.10)\n",
                median(split.wall) / median(tool.wall), median(split.cpu) / median(tool.cpu));
    std::printf("  1 worker against ffmpeg : %.3f wall, %.3f cpu (one core, the segments in turn)\n",
                median(single.wall) / median(tool.wall), median(single.cpu) / median(tool.cpu));
    std::printf("peak resident memory of the engine process\n");
    std::printf("  1 worker, 1-minute input : %7.1f MiB\n", mib(singleOneMinute.peakKiB));
    std::printf("  1 worker, 10-minute input: %7.1f MiB (growth %.2f MiB, target < 2)\n", mib(single.peakKiB),
                mib(single.peakKiB - singleOneMinute.peakKiB));
    std::printf("  every CPU, 10-minute input: %6.1f MiB (target <= 150)\n", mib(split.peakKiB));
    std::printf("  (ffmpeg tool, 10-minute input: %.1f MiB)\n", mib(tool.peakKiB));
    if (!albumCase(self, dir)) {
        std::fprintf(stderr, "an album conversion failed\n");
        fs::remove_all(dir);
        return 1;
    }
    fs::remove_all(dir);
    return 0;
}
