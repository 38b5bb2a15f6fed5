// Media files shared by the controller tests, generated once per test run.
#pragma once

#include <filesystem>
#include <string>

namespace media {

struct Files {
    std::filesystem::path folder;
    std::string wav;      // 1 s, 44100 Hz stereo PCM
    std::string flac;     // 1 s, 44100 Hz stereo FLAC
    std::string mono48;   // 1 s, 48000 Hz mono PCM
    std::string video;    // 1 s of audio in an .mp4 (a video extension)
    std::string oddName;  // a WAV whose name holds # and %
    std::string junk;     // random bytes: not media
    std::string subdir;   // a folder holding a WAV
};

// Made on first use, removed at exit.
const Files &files();

// A copy of a shared file (or a new tone) in folder, for tests that change
// or remove their inputs.
std::string copyTo(const std::string &source, const std::filesystem::path &folder, const std::string &name);

}  // namespace media
