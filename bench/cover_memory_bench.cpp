// The cost of covers with every tag on: peak memory of 16 workers on a
// folder of sources beside a 5 MB cover picture (goal: at most 150 MiB),
// and the time of a 2,000-file folder with and without the cover search
// (the folder is listed once, not once per file). Run with `make bench`.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

struct Run {
    bool ok = false;
    double seconds = 0;
    long peakKiB = 0;
};

// The command line converter on the files of `folder`, its peak memory
// from wait4 (this child alone).
Run convert(const fs::path &folder, const fs::path &out, bool allTags, const std::string &workers) {
    fs::remove_all(out);
    fs::create_directories(out);
    std::vector<std::string> args = {MP3MILL_CLI, "-q", "-o", out.string()};
    if (!workers.empty()) args.insert(args.end(), {"-j", workers});
    if (allTags) args.push_back("--all-tags");
    args.push_back(folder.string());
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return run;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    // 1: the cover picture itself is refused as not media; every source converts.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) <= 1 &&
             std::distance(fs::directory_iterator(out), fs::directory_iterator()) > 0;
    return run;
}

bool sh(const std::string &command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

int main() {
    char pattern[] = "/tmp/mp3mill-cover-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    const fs::path dir = pattern;
    const std::string ffmpeg = std::string(MP3MILL_FFMPEG_TOOL) + " -y -hide_banner -loglevel error ";
    const fs::path album = dir / "album", library = dir / "library";
    fs::create_directories(album);
    fs::create_directories(library);
    // Noise compresses badly: a 2200x2200 JPEG of it is about 5 MB.
    bool made = sh(ffmpeg + "-f lavfi -i 'nullsrc=s=2200x2200,geq=random(1)*255:random(2)*255:random(3)*255' "
                            "-frames:v 1 -q:v 2 '" + (album / "cover.jpg").string() + "'");
    made = made && sh(ffmpeg + "-f lavfi -i sine=duration=20 -c:a flac '" + (dir / "t.flac").string() + "'");
    for (int i = 0; made && i < 32; ++i) fs::copy_file(dir / "t.flac", album / ("t" + std::to_string(i) + ".flac"));
    made = made && sh(ffmpeg + "-f lavfi -i sine=duration=0.1 '" + (dir / "s.wav").string() + "'");
    for (int i = 0; made && i < 2000; ++i) fs::copy_file(dir / "s.wav", library / ("s" + std::to_string(i) + ".wav"));
    // A picture of the usual size: every output carries its copy.
    made = made && sh(ffmpeg + "-f lavfi -i testsrc=s=500x500 -frames:v 1 '" + (library / "cover.jpg").string() + "'");
    if (!made) {
        std::fprintf(stderr, "cover bench: fixtures could not be made\n");
        fs::remove_all(dir);
        return 1;
    }
    std::printf("cover bench: 32 x 20 s FLAC beside a %.1f MB cover, 16 workers\n",
                fs::file_size(album / "cover.jpg") / 1e6);
    const Run plain = convert(album, dir / "out", false, "16");
    const Run all = convert(album, dir / "out", true, "16");
    std::printf("  title/artist/album: peak %.1f MiB, %.2f s%s\n", plain.peakKiB / 1024.0, plain.seconds,
                plain.ok ? "" : " (FAILED)");
    std::printf("  all tags and cover: peak %.1f MiB, %.2f s%s (goal: at most 150 MiB)\n", all.peakKiB / 1024.0,
                all.seconds, all.ok ? "" : " (FAILED)");
    std::printf("cover bench: 2,000 x 0.1 s WAV in one folder with a %.0f kB cover\n", fs::file_size(library / "cover.jpg") / 1e3);
    const Run libraryPlain = convert(library, dir / "out", false, "");
    const Run libraryAll = convert(library, dir / "out", true, "");
    std::printf("  title/artist/album: %.2f s%s\n", libraryPlain.seconds, libraryPlain.ok ? "" : " (FAILED)");
    std::printf("  all tags and cover: %.2f s%s\n", libraryAll.seconds, libraryAll.ok ? "" : " (FAILED)");
    fs::remove_all(dir);
    return plain.ok && all.ok && libraryPlain.ok && libraryAll.ok ? 0 : 1;
}
