// Split encoding against the ffmpeg tool, in fresh child processes:
//   - one 60-minute FLAC at 320 kbit/s: the engine's batch (every CPU on
//     the one file) against one ffmpeg process: wall, CPU, peak memory;
//     and the engine's batch with loudness tags (the file's loudness
//     measured in one pass beside its segments);
//   - an album of one 20-minute and fifteen 3-minute FLACs: the engine's
//     batch wall time against its CPU time spread over the CPUs, and one
//     ffmpeg process per CPU (xargs -P) on the same files;
//   - the quality of the 60-minute file's joins (mp3mill_join_snr against
//     the ffmpeg tool's one-piece encode);
//   - compressed sources decoded once in order for their segments (the hour
//     as AAC, a video, 20 minutes of 5.1 AAC) against one ffmpeg process;
//   - 2000 one-second WAVs through mp3mill-cli: the CPU a file costs beyond
//     its audio (intake probe, set-up, output).
// Run by `make bench` after mp3mill_bench (which has the 16 x 60 s album).
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "bench/measured_run.h"

// Runs its cases one after another in one temporary directory, with the flag ok carried from step
// to step: once it is false the later cases are skipped, and the end of main still cleans up and
// returns 1. The engine side is this program started again with --engine-batch, which the first
// line of main hands to engineBatch. The figures come from single runs, not medians, so the load
// average is printed with them to show how busy the machine was.
extern char **environ;

namespace {

namespace fs = std::filesystem;

using bench::Run;
using bench::spawnAndMeasure;

std::vector<std::string> ffmpegWords(std::vector<std::string> args) {
    std::vector<std::string> words = {MP3MILL_FFMPEG_TOOL, "-nostdin", "-y", "-hide_banner", "-loglevel", "error"};
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

// Music-like: pink noise under a pulsing tone pair, 44.1 kHz stereo.
bool makeInput(const fs::path &out, int seconds) {
    const std::string d = std::to_string(seconds);
    const bool wav = out.extension() == ".wav";
    // The factor 0.6+0.4*sin swings between 0.2 and 1.0 twice a second, so the tone's amplitude
    // moves between 0.06 and 0.3. aformat turns the mono noise into stereo before the mix, and
    // normalize=0 makes amix add its inputs at full level rather than scale them down.
    return spawnAndMeasure(ffmpegWords({"-f", "lavfi", "-i", "anoisesrc=c=pink:a=0.25:d=" + d, "-f", "lavfi", "-i",
                                        "aevalsrc=0.3*sin(2*PI*440*t)*(0.6+0.4*sin(2*PI*2*t))|0.3*sin(2*PI*554*t):s=44100:d=" + d,
                                        "-filter_complex", "[0]aformat=channel_layouts=stereo[n];[n][1]amix=inputs=2:normalize=0",
                                        "-c:a", wav ? "pcm_s16le" : "flac", "-sample_fmt", "s16", out.string()}))
        .ok;
}

// The child: --engine-batch[-loudness] OUTDIR IN... converts the inputs as one batch.
int engineBatch(int argc, char **argv) {
    std::vector<BatchEntry> entries;
    for (int i = 3; i < argc; ++i) entries.push_back({argv[i], (fs::path(argv[2]) / fs::path(argv[i]).stem()).string() + ".mp3"});
    AVConvert *ctx = convert_context_get();
    BatchSettings settings;
    settings.bit_rate = 320000;
    settings.replaygain = strcmp(argv[1], "--engine-batch-loudness") == 0;
    if (!convert_batch_setup(ctx, entries, settings)) return 1;
    convert_batch(ctx);
    for (size_t i = 0; i < entries.size(); ++i)
        if (ctx->file_status[i].load() != FILE_STATUS_DONE) return 1;
    return 0;
}

Run engineRun(const std::string &self, const std::vector<fs::path> &inputs, const fs::path &outDir, bool loudness = false) {
    std::vector<std::string> words = {self, loudness ? "--engine-batch-loudness" : "--engine-batch", outDir.string()};
    for (const fs::path &in : inputs) words.push_back(in.string());
    return spawnAndMeasure(words);
}

Run ffmpegPerCpu(const std::vector<fs::path> &inputs, const fs::path &outDir) {
    std::string script = "printf '%s\\n'";
    for (const fs::path &t : inputs) script += " '" + t.string() + "'";
    // xargs hands one path to each sh, which sees the tool as $0, the input as $1 and the
    // directory as $2. A file is one process here, so the album cannot finish before the longest
    // file's single encode does.
    script += " | xargs -P \"$(nproc)\" -I{} sh -c '\"$0\" -nostdin -y -hide_banner -loglevel error -i \"$1\" "
              "-c:a libmp3lame -b:a 320k -ar 44100 -ac 2 \"$2/$(basename \"$1\" .flac).mp3\"' '" MP3MILL_FFMPEG_TOOL
              "' {} '" + outDir.string() + "'";
    return spawnAndMeasure({"/bin/sh", "-c", script});
}

// The one-minute average, or -1 when the system gives none. Read after a run, it includes the load
// of that run.
double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc >= 4 && (strcmp(argv[1], "--engine-batch") == 0 || strcmp(argv[1], "--engine-batch-loudness") == 0))
        return engineBatch(argc, argv);
    const std::string self = fs::canonical("/proc/self/exe").string();
    const fs::path snrTool = fs::path(self).parent_path() / "mp3mill_join_snr";
    std::string pattern = (fs::temp_directory_path() / "mp3mill-split-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path dir = pattern;
    const int cpus = available_cpu_count();
    bool ok = true;

    std::printf("split encoding on %d CPUs (load average %.1f at the start)\ngenerating a 60-minute FLAC ...\n", cpus,
                loadAverage());
    const fs::path hour = dir / "hour.flac";
    ok = makeInput(hour, 3600);
    fs::create_directories(dir / "engine");
    fs::create_directories(dir / "ffmpeg");
    if (ok) {
        const Run engine = engineRun(self, {hour}, dir / "engine");
        const Run tool = spawnAndMeasure(ffmpegWords({"-i", hour.string(), "-c:a", "libmp3lame", "-b:a", "320k", "-ar",
                                                      "44100", "-ac", "2", (dir / "ffmpeg" / "hour.mp3").string()}));
        ok = engine.ok && tool.ok;
        std::printf("\n60-minute FLAC -> MP3 320 kbit/s (load average %.1f)\n", loadAverage());
        std::printf("  engine, every CPU : %7.2f s wall, %7.2f s CPU, %6.1f MiB peak\n", engine.seconds, engine.cpuSeconds,
                    engine.peakKiB / 1024.0);
        std::printf("  ffmpeg, one piece : %7.2f s wall, %7.2f s CPU, %6.1f MiB peak\n", tool.seconds, tool.cpuSeconds,
                    tool.peakKiB / 1024.0);
        std::printf("  wall ffmpeg/engine: %.1f (target >= 8, goal 12); CPU engine/ffmpeg: %.3f (target <= 1.10)\n",
                    tool.seconds / engine.seconds, engine.cpuSeconds / tool.cpuSeconds);
        std::printf("  sizes: engine %lld, ffmpeg %lld bytes\n",
                    static_cast<long long>(fs::file_size(dir / "engine" / "hour.mp3")),
                    static_cast<long long>(fs::file_size(dir / "ffmpeg" / "hour.mp3")));
        fs::create_directories(dir / "engine_loudness");
        const Run measured = engineRun(self, {hour}, dir / "engine_loudness", true);
        ok = ok && measured.ok;
        std::printf("  engine, loudness tags: %7.2f s wall, %7.2f s CPU, %6.1f MiB peak (wall %.2f x, CPU %.3f x without)\n",
                    measured.seconds, measured.cpuSeconds, measured.peakKiB / 1024.0, measured.seconds / engine.seconds,
                    measured.cpuSeconds / engine.cpuSeconds);
        std::printf("\njoins of the 60-minute file:\n");
        std::fflush(stdout);
        spawnAndMeasure({snrTool.string(), hour.string(), (dir / "engine" / "hour.mp3").string(),
                         (dir / "ffmpeg" / "hour.mp3").string()});
    }
    // Compressed sources, decoded once in order for their segments: the
    // same hour as AAC in an M4A, half of it as a video with 48 kHz AAC
    // (resampled to 44.1 kHz as it is decoded), and 20 minutes of 5.1 AAC
    // (mixed down to stereo as it is decoded; its decoder is the largest).
    if (ok) {
        std::printf("\ngenerating a 60-minute M4A, a 30-minute MP4 (video and AAC) and a 20-minute 5.1 M4A ...\n");
        std::fflush(stdout);
        const fs::path m4a = dir / "hour_aac.m4a", mp4 = dir / "video.mp4", surround = dir / "surround_aac.m4a";
        ok = spawnAndMeasure(ffmpegWords({"-i", hour.string(), "-c:a", "aac", "-b:a", "192k", m4a.string()})).ok &&
             spawnAndMeasure(ffmpegWords({"-i", hour.string(), "-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=1800", "-t",
                                          "1800", "-map", "0:a", "-map", "1:v", "-c:v", "mpeg4", "-q:v", "8", "-ar",
                                          "48000", "-c:a", "aac", "-b:a", "160k", mp4.string()}))
                 .ok &&
             spawnAndMeasure(ffmpegWords({"-f", "lavfi", "-i", "anoisesrc=c=pink:a=0.2:r=48000:d=1200", "-f", "lavfi", "-i",
                                          "sine=f=330:r=48000:d=1200", "-filter_complex",
                                          "[0][1][0][1][0][1]join=inputs=6:channel_layout=5.1", "-c:a", "aac", "-b:a",
                                          "384k", surround.string()}))
                 .ok;
        for (const fs::path &source : {m4a, mp4, surround}) {
            if (!ok) break;
            const Run engine = engineRun(self, {source}, dir / "engine");
            const Run tool = spawnAndMeasure(ffmpegWords({"-i", source.string(), "-vn", "-c:a", "libmp3lame", "-b:a", "320k",
                                                          "-ar", "44100", "-ac", "2",
                                                          (dir / "ffmpeg" / (source.stem().string() + ".mp3")).string()}));
            ok = engine.ok && tool.ok;
            std::printf("\n%s -> MP3 320 kbit/s (load average %.1f)\n", source.filename().c_str(), loadAverage());
            std::printf("  engine, every CPU : %7.2f s wall, %7.2f s CPU, %6.1f MiB peak\n", engine.seconds,
                        engine.cpuSeconds, engine.peakKiB / 1024.0);
            std::printf("  ffmpeg, one piece : %7.2f s wall, %7.2f s CPU, %6.1f MiB peak\n", tool.seconds, tool.cpuSeconds,
                        tool.peakKiB / 1024.0);
            std::printf("  wall ffmpeg/engine: %.1f; CPU engine/ffmpeg: %.3f\n", tool.seconds / engine.seconds,
                        engine.cpuSeconds / tool.cpuSeconds);
            fs::remove(source);
        }
    }
    fs::remove(hour);

    if (ok) {
        std::printf("\ngenerating the album (20 min + 15 x 3 min) ...\n");
        std::fflush(stdout);
        std::vector<fs::path> album = {dir / "long.flac"};
        ok = makeInput(album[0], 1200);
        for (int i = 0; i < 15 && ok; ++i) {
            album.push_back(dir / ("track_" + std::to_string(i) + ".flac"));
            ok = makeInput(album.back(), 180);
        }
        if (ok) {
            const Run engine = engineRun(self, album, dir / "engine");
            const Run tool = ffmpegPerCpu(album, dir / "ffmpeg");
            ok = engine.ok && tool.ok;
            std::printf("\nalbum 20 min + 15 x 3 min -> MP3 320 kbit/s (load average %.1f)\n", loadAverage());
            std::printf("  engine batch   : %7.2f s wall, %7.2f s CPU, %6.1f MiB peak\n", engine.seconds, engine.cpuSeconds,
                        engine.peakKiB / 1024.0);
            std::printf("  ffmpeg per CPU : %7.2f s wall\n", tool.seconds);
            std::printf("  engine wall / (CPU / %d CPUs): %.2f (target <= 1.25)\n", cpus,
                        engine.seconds / (engine.cpuSeconds / cpus));
        }
    }
    // Many short files through the command-line converter (intake probe and
    // conversion): the CPU each file costs beyond its audio, against the same
    // audio as 40 files of 50 s.
    const fs::path cli = fs::path(self).parent_path().parent_path() / "cli" / "mp3mill-cli";
    if (ok && fs::exists(cli)) {
        std::printf("\ngenerating 2000 one-second WAVs and 40 of 50 s ...\n");
        std::fflush(stdout);
        const fs::path shortDir = dir / "short", longDir = dir / "fifty";
        fs::create_directories(shortDir);
        fs::create_directories(longDir);
        ok = makeInput(dir / "second.wav", 1) && makeInput(dir / "fifty.wav", 50);
        for (int i = 0; i < 2000 && ok; ++i) fs::copy_file(dir / "second.wav", shortDir / ("s" + std::to_string(i) + ".wav"));
        for (int i = 0; i < 40 && ok; ++i) fs::copy_file(dir / "fifty.wav", longDir / ("f" + std::to_string(i) + ".wav"));
        if (ok) {
            fs::create_directories(dir / "out_short");
            fs::create_directories(dir / "out_fifty");
            // The report lines go nowhere: the converter's work alone is measured.
            const auto quietly = [&cli](const fs::path &out, const fs::path &in) {
                return spawnAndMeasure({"/bin/sh", "-c", "exec \"$0\" -q -o \"$1\" \"$2\" >/dev/null", cli.string(),
                                        out.string(), in.string()});
            };
            const Run many = quietly(dir / "out_short", shortDir);
            const Run few = quietly(dir / "out_fifty", longDir);
            ok = many.ok && few.ok;
            std::printf("\n2000 x 1 s WAV: %.2f s wall, %.2f s CPU; 40 x 50 s WAV: %.2f s wall, %.2f s CPU (load average %.1f)\n",
                        many.seconds, many.cpuSeconds, few.seconds, few.cpuSeconds, loadAverage());
            std::printf("  CPU per file beyond its audio: %.2f ms (target <= 5)\n",
                        (many.cpuSeconds - few.cpuSeconds) / (2000 - 40) * 1000);
        }
    }
    fs::remove_all(dir);
    if (!ok) std::fprintf(stderr, "a conversion failed\n");
    return ok ? 0 : 1;
}
