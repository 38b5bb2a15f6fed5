/*
 * Makes the shared audio files in one temporary folder on the first call of files() and hands
 * later calls the same record. copyTo() gives a test its own file to change or delete, so that the
 * shared ones stay intact for the tests that follow.
 */
#include "tests/app/media.h"

#include <memory>
#include <stdexcept>

#include "tests/support/media_fixtures.h"

namespace media {

namespace fs = std::filesystem;

const Files &files() {
    static std::unique_ptr<fixtures::TempDir> dir;
    static Files made;
    if (dir) return made;
    dir = std::make_unique<fixtures::TempDir>();
    made.folder = dir->path();
    auto tone = [&](const std::string &name, int rate, int channels, std::vector<std::string> extra = {}) {
        const fs::path out = *dir / name;
        // Throws with the file's name, so a failed tone is reported here and not by a test that
        // misses its input.
        if (!fixtures::makeTone(out, 1.0, rate, channels, extra)) throw std::runtime_error("cannot make " + name);
        return out.string();
    };
    made.wav = tone("tone.wav", 44100, 2);
    made.flac = tone("tone.flac", 44100, 2, {"-c:a", "flac"});
    made.mono48 = tone("mono48.wav", 48000, 1);
    made.video = tone("clip.mp4", 44100, 2, {"-c:a", "aac"});
    made.oddName = tone("odd #1 100% take.wav", 44100, 2);
    made.junk = (*dir / "junk.wav").string();
    fixtures::writeRandomBytes(made.junk, 4096);
    made.subdir = (*dir / "album").string();
    fs::create_directory(made.subdir);
    fixtures::makeTone(fs::path(made.subdir) / "inner.wav", 1.0);
    return made;
}

std::string copyTo(const std::string &source, const fs::path &folder, const std::string &name) {
    const fs::path target = folder / name;
    // Without overwrite_existing, copy_file reports an error when the target is already there.
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    return target.string();
}

}  // namespace media
