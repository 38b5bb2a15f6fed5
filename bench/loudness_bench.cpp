// The cost of loudness tags: the album case (16 one-minute 44.1 kHz stereo
// FLACs in one folder, one album, as one batch at 320 kbit/s, one entry per
// CPU) converted with the tags and without, alternating, each conversion in
// a fresh child process. Prints the median CPU time (user + system) and
// wall time of both and their ratio; the tags may cost at most 12 % CPU.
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

extern char **environ;

namespace {

namespace fs = std::filesystem;

constexpr int kTracks = 16;
constexpr int kRounds = 5;

using bench::Run;
using bench::spawnAndMeasure;

// The child: --batch OUTDIR 0|1 IN... converts the inputs as one album.
int batch(int argc, char **argv) {
    const bool loudness = strcmp(argv[3], "1") == 0;
    std::vector<BatchEntry> entries;
    for (int i = 4; i < argc; ++i) {
        BatchEntry entry{argv[i], (fs::path(argv[2]) / fs::path(argv[i]).stem()).string() + ".mp3"};
        entry.album = 0;
        entries.push_back(entry);
    }
    // Outputs of the round before would make every name a numbered one.
    for (const BatchEntry &entry : entries) fs::remove(entry.output);
    BatchSettings settings;
    settings.replaygain = loudness ? 1 : 0;
    AVConvert *ctx = convert_context_get();
    if (!convert_batch_setup(ctx, entries, settings)) return 1;
    convert_batch(ctx);
    for (size_t i = 0; i < entries.size(); ++i)
        if (ctx->file_status[i].load() != FILE_STATUS_DONE) return 1;
    return 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc >= 5 && strcmp(argv[1], "--batch") == 0) return batch(argc, argv);

    const std::string self = fs::canonical("/proc/self/exe").string();
    std::string pattern = (fs::temp_directory_path() / "mp3mill-loudness-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;
    fs::create_directories(dir / "album");
    fs::create_directories(dir / "out");
    std::printf("generating the album (%d one-minute FLACs) in %s ...\n", kTracks, dir.c_str());
    std::fflush(stdout);
    std::vector<std::string> tracks;
    for (int i = 0; i < kTracks; ++i) {
        const fs::path track = dir / "album" / ("track_" + std::to_string(i) + ".flac");
        // A tone pair with noise, louder and softer from track to track.
        const std::string source = "aevalsrc=" + std::to_string(0.1 + 0.05 * (i % 8)) +
                                   "*(sin(2*PI*440*t)+0.1*random(0))|" + std::to_string(0.1 + 0.05 * (i % 8)) +
                                   "*(sin(2*PI*554*t)+0.1*random(1)):s=44100:d=60";
        if (!spawnAndMeasure({MP3MILL_FFMPEG_TOOL, "-nostdin", "-y", "-hide_banner", "-loglevel", "error", "-f",
                              "lavfi", "-i", source, "-c:a", "flac", "-sample_fmt", "s16", track.string()})
                 .ok) {
            std::fprintf(stderr, "could not generate the inputs with %s\n", MP3MILL_FFMPEG_TOOL);
            fs::remove_all(dir);
            return 1;
        }
        tracks.push_back(track.string());
    }

    std::vector<double> cpu[2], wall[2];
    for (int round = 0; round < kRounds; ++round) {
        for (int loudness = 0; loudness < 2; ++loudness) {
            std::vector<std::string> words = {self, "--batch", (dir / "out").string(), loudness ? "1" : "0"};
            words.insert(words.end(), tracks.begin(), tracks.end());
            const Run run = spawnAndMeasure(words);
            if (!run.ok) {
                std::fprintf(stderr, "a conversion failed\n");
                fs::remove_all(dir);
                return 1;
            }
            cpu[loudness].push_back(run.cpuSeconds);
            wall[loudness].push_back(run.seconds);
        }
        std::printf("round %d: without %.3f s cpu (%.3f s wall), with loudness tags %.3f s cpu (%.3f s wall)\n",
                    round + 1, cpu[0].back(), wall[0].back(), cpu[1].back(), wall[1].back());
        std::fflush(stdout);
    }
    const double ratio = median(cpu[1]) / median(cpu[0]);
    std::printf("\nalbum: %d x 60 s FLAC -> MP3 320 kbit/s on %d CPUs, median of %d runs each\n", kTracks,
                available_cpu_count(), kRounds);
    std::printf("  without loudness tags: %7.3f s cpu  %7.3f s wall\n", median(cpu[0]), median(wall[0]));
    std::printf("  with loudness tags   : %7.3f s cpu  %7.3f s wall\n", median(cpu[1]), median(wall[1]));
    std::printf("  cpu ratio with/without: %.3f (%+.1f %%, target <= +12 %%)\n", ratio, (ratio - 1) * 100);
    fs::remove_all(dir);
    return 0;
}
