// Media fixtures generated at test time with the ffmpeg tool, and read-back
// of media files with libavformat and libavcodec.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fixtures {

// A fresh temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Runs the ffmpeg tool with the given arguments (each passed as one word,
// no shell); "-y -hide_banner -loglevel error" come first. True on success.
bool runFfmpeg(const std::vector<std::string> &args);

// A sine tone of the given length through lavfi, written to out (the
// container from its extension). extra: further output options, such as
// {"-c:a", "flac"} or {"-metadata", "title=x"}.
bool makeTone(const std::filesystem::path &out, double seconds, int sampleRate = 44100, int channels = 2,
              const std::vector<std::string> &extra = {});

// Writes n random bytes to out.
void writeRandomBytes(const std::filesystem::path &out, std::size_t n, unsigned seed = 1);

struct StreamInfo {
    std::string codecType;  // "audio", "video", ...
    std::string codecName;
    int sampleRate = 0;
    int channels = 0;
    int64_t bitRate = 0;
};

struct MediaInfo {
    bool opened = false;
    std::string formatName;
    int64_t durationUs = 0;
    std::vector<StreamInfo> streams;
    std::map<std::string, std::string> tags;  // container metadata
    // Of the first audio stream, decoded to its end:
    int64_t decodedSamples = 0;  // per channel
    int64_t packets = 0;
    std::vector<int> packetSizes;
    // The bytes of the first attached picture (a cover), empty when none.
    std::string attachedPicture;
};

// The first audio stream of a media file decoded by the ffmpeg tool, mixed
// to one channel at sampleRate (gapless information honoured); empty when
// it does not decode.
std::vector<float> decodedMono(const std::filesystem::path &file, int sampleRate = 44100);

// The lag (within +-maxLag samples) at which `part` best matches `whole`
// from sample `at` on, by normalised cross-correlation over up to `window`
// samples starting `lead` samples into part: 0 when part is exactly the
// audio of whole from `at`.
int bestLag(const std::vector<float> &whole, const std::vector<float> &part, int64_t at, int maxLag = 64,
            int64_t lead = 2048, int64_t window = 8192);

// Opens and fully decodes the first audio stream of a media file.
MediaInfo readMedia(const std::filesystem::path &file);

}  // namespace fixtures
