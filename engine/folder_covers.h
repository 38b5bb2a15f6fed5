// The cover picture beside the sources of a batch (cover, folder or front
// .jpg/.jpeg/.png), looked up once per folder and read once: every entry of
// that folder shares the one picture (its packet's buffer is reference
// counted), so a batch neither lists a large folder once per entry nor
// holds a copy of a large picture per entry in flight. One per batch, so
// that a picture changed between batches is seen. Private to the engine.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "engine/ffmpeg_handles.h"

struct FolderCover {
    ffmpeg::PacketPtr packet;                     // the picture file's bytes as they are
    std::unique_ptr<AVCodecParameters, void (*)(AVCodecParameters *)> parameters{nullptr, nullptr};
};

class FolderCovers {
public:
    // The cover of the folder, NULL when it has none (or none that reads).
    // Safe to call from every worker at once.
    std::shared_ptr<const FolderCover> of(const std::string &folder);

private:
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const FolderCover>> covers_;  // guarded; NULL: none
};

// Picture codecs the ID3v2 writer can name in an APIC frame.
bool is_cover_codec(AVCodecID id);

// The picture file in folder that serves as its cover: named cover, folder
// or front (in that preference), .jpg, .jpeg or .png, any letter case. Of
// several equal candidates the first by name. Empty when none.
std::string find_cover_file(const std::string &folder);

// Reads the picture file as one packet with its parameters; NULL when it
// is no picture the output can carry.
std::shared_ptr<const FolderCover> read_cover_file(const std::string &path);
