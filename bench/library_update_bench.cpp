// A library kept in step: a generated library of 2,000 FLACs (10 s each, in
// 40 album folders) is converted once with mp3mill-cli --existing update
// --keep-structure, then the same command runs again over the unchanged
// library. The re-run decodes nothing (each candidate output's record is
// read from its tag), and must take at most 2 % of the full conversion.
// Then one album is touched and a third run re-encodes just that album.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

constexpr int kAlbums = 40;
constexpr int kTracksPerAlbum = 50;
constexpr double kTrackSeconds = 10;
constexpr double kLimit = 0.02;

// Runs the command (stdout to /dev/null); its wall time, or a negative value
// when it failed.
double timed(std::vector<std::string> words) {
    std::vector<char *> argv;
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/mp3mill-library-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const fs::path work = pattern;
    const fs::path library = work / "Library", out = work / "mp3";
    fs::create_directories(out);

    // One track generated, copied to every place of the library: each copy
    // is a file of its own to convert.
    const fs::path track = work / "track.flac";
    if (timed({MP3MILL_FFMPEG_TOOL, "-y", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
               "sine=frequency=440:duration=" + std::to_string(kTrackSeconds), "-ac", "2", "-c:a", "flac",
               track.string()}) < 0) {
        std::fprintf(stderr, "cannot generate the track\n");
        return 1;
    }
    for (int a = 0; a < kAlbums; ++a) {
        const fs::path album = library / ("Artist " + std::to_string(a % 8)) / ("Album " + std::to_string(a));
        fs::create_directories(album);
        for (int t = 0; t < kTracksPerAlbum; ++t) fs::copy_file(track, album / (std::to_string(t + 1) + ".flac"));
    }
    const int files = kAlbums * kTracksPerAlbum;
    const std::vector<std::string> command = {MP3MILL_CLI, "-q", "--existing", "update", "--keep-structure",
                                              "-o", out.string(), library.string()};

    std::printf("library update: %d FLACs of %.0f s, mp3mill-cli --existing update --keep-structure\n", files,
                kTrackSeconds);
    const double full = timed(command);
    const double again = timed(command);
    // One album re-recorded (a new modification time on every track).
    const fs::path touched = library / "Artist 0" / "Album 0";
    for (const auto &entry : fs::directory_iterator(touched))
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now());
    const double oneAlbum = timed(command);
    fs::remove_all(work);
    if (full <= 0 || again <= 0 || oneAlbum <= 0) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    const double ratio = again / full;
    std::printf("  full conversion        %8.2f s\n", full);
    std::printf("  re-run, nothing changed %7.3f s  (%.2f %% of the full conversion, limit %.0f %%)\n", again,
                100 * ratio, 100 * kLimit);
    std::printf("  re-run, one album changed %5.2f s  (%d files re-encoded)\n", oneAlbum, kTracksPerAlbum);
    if (ratio > kLimit) {
        std::printf("  FAILED: the re-run took more than %.0f %% of the full conversion\n", 100 * kLimit);
        return 1;
    }
    return 0;
}
