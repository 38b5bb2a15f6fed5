// A disc image with its cue sheet against an album of separate files: 16
// one-minute tracks either way, converted as one batch (one entry per CPU
// at once). The image's tracks are entries of their own, each seeking to
// its start, so both should take about the same wall time.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "joblist/intake_plan.h"

// Generates seeded noise with the ffmpeg tool, once as sixteen FLACs and once as a single long
// FLAC with a cue sheet written beside it. The sheet goes through the intake planner, whose track
// items become batch entries with a span, while the separate files become plain entries. Both
// lists then run through the same engine batch call in alternating rounds, and the medians of
// their wall times are compared. Fixtures must exist before planning, since the planner is given
// the sheet's path.
extern char **environ;

namespace {

namespace fs = std::filesystem;

constexpr int kTracks = 16;
constexpr int kRounds = 3;

// Takes its arguments by value because argv points into these strings, which must outlive the
// spawn. A tool that cannot start, dies from a signal or exits non-zero gives false.
bool ffmpeg(std::vector<std::string> args) {
    args.insert(args.begin(), {MP3MILL_FFMPEG_TOOL, "-y", "-hide_banner", "-loglevel", "error"});
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The list has no output path; the caller must append it last.
std::vector<std::string> noise(double seconds, int seed) {
    return {"-f", "lavfi", "-i",
            "anoisesrc=color=pink:amplitude=0.3:sample_rate=44100:seed=" + std::to_string(seed) +
                ":duration=" + std::to_string(seconds),
            "-ac", "2", "-c:a", "flac"};
}

// Wall seconds of one batch, every entry converted.
double runBatch(const std::vector<BatchEntry> &entries) {
    AVConvert *ctx = convert_context_get();
    if (!convert_batch_setup(ctx, entries, BatchSettings{})) return -1;
    const auto start = std::chrono::steady_clock::now();
    convert_batch(ctx);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (ctx->file_status[i].load() != FILE_STATUS_DONE) return -1;
    return seconds;
}

// Needs at least one value. With three rounds it picks index 1, the middle one; an even count
// would give the upper of the two middle values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("mp3mill-cue-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "out");
    std::printf("generating %d one-minute FLACs and a %d-minute disc image with its sheet ...\n", kTracks, kTracks);
    std::vector<BatchEntry> album;
    std::string sheet = "TITLE \"Bench\"\nFILE \"disc.flac\" WAVE\n";
    bool made = true;
    for (int t = 0; t < kTracks; ++t) {
        std::vector<std::string> args = noise(60, t + 1);
        const fs::path file = dir / ("track" + std::to_string(t) + ".flac");
        args.push_back(file.string());
        made = made && ffmpeg(args);
        album.push_back({file.string(), (dir / "out" / ("album" + std::to_string(t) + ".mp3")).string()});
        char line[96];
        // Cue times are minutes:seconds:frames, so track t starts at minute t: t = 0 gives TRACK
        // 01 at 00:00:00, t = 15 gives TRACK 16 at 15:00:00.
        std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\n    INDEX 01 %02d:00:00\n", t + 1, t);
        sheet += line;
    }
    std::vector<std::string> image = noise(60.0 * kTracks, 99);
    image.push_back((dir / "disc.flac").string());
    made = made && ffmpeg(image);
    // The temporary stream closes at the end of this statement, so the sheet is fully written
    // before it is planned.
    std::ofstream(dir / "disc.cue") << sheet;
    if (!made) {
        std::fprintf(stderr, "fixture generation failed\n");
        return 1;
    }

    std::vector<BatchEntry> tracks;
    for (const joblist::IntakeItem &item : joblist::planIntake({{(dir / "disc.cue").string(), ""}}, joblist::probeFiles)) {
        if (!item.track) continue;
        tracks.push_back({item.path, (dir / "out" / (item.track->name + ".mp3")).string(), "", item.track->span});
    }
    // Both batches must hold the same number of entries, or their times could not be compared.
    if (tracks.size() != kTracks) {
        std::fprintf(stderr, "the sheet gave %zu tracks\n", tracks.size());
        return 1;
    }

    std::vector<double> albumTimes, imageTimes;
    for (int round = 0; round < kRounds; ++round) {
        albumTimes.push_back(runBatch(album));
        imageTimes.push_back(runBatch(tracks));
        std::printf("round %d: album %.3f s, disc image %.3f s\n", round + 1, albumTimes.back(), imageTimes.back());
        if (albumTimes.back() < 0 || imageTimes.back() < 0) {
            std::fprintf(stderr, "a conversion failed\n");
            return 1;
        }
    }
    const double albumMedian = median(albumTimes), imageMedian = median(imageTimes);
    std::printf("\ncue sheet: %d x 60 s as separate FLACs and as one image, MP3 320 kbit/s on %d CPUs, median of %d\n",
                kTracks, available_cpu_count(), kRounds);
    std::printf("  album batch       %.3f s\n  disc image batch  %.3f s\n  ratio image/album %.3f (target about 1)\n",
                albumMedian, imageMedian, imageMedian / albumMedian);
    std::error_code error;
    // With an error code, a failed cleanup neither throws nor changes the exit status.
    fs::remove_all(dir, error);
    return 0;
}
