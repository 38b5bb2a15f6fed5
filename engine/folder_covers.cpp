/*
 * Picks a picture by file name in a folder, reads it through FFmpeg as one undecoded packet, and
 * remembers the outcome per folder. FolderCovers::of drives this: find_cover_file gives a path or
 * an empty string, read_cover_file turns a path into a packet with parameters or NULL, and either
 * outcome goes into the map. The map is the only shared state and is touched under the mutex;
 * pictures are handed out as shared pointers to const, so they can outlive it.
 */
#include "engine/folder_covers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "engine/source_file.h"

namespace {

std::string lower(std::string text) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // above 0x7f become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void free_parameters(AVCodecParameters *parameters) { avcodec_parameters_free(&parameters); }

}  // namespace

bool is_cover_codec(AVCodecID id) {
    return id == AV_CODEC_ID_MJPEG || id == AV_CODEC_ID_PNG || id == AV_CODEC_ID_GIF || id == AV_CODEC_ID_BMP;
}

std::string find_cover_file(const std::string &folder) {
    namespace fs = std::filesystem;
    static const char *const kStems[] = {"cover", "folder", "front"};
    std::error_code error;
    // The error_code forms make an unreadable folder count as one without a cover instead of
    // throwing.
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), error);
    if (error) return {};
    fs::path best;
    int best_rank = 0;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const fs::path &path = it->path();
        const std::string extension = lower(path.extension().string());
        if (extension != ".jpg" && extension != ".jpeg" && extension != ".png") continue;
        const std::string stem = lower(path.stem().string());
        const auto found =
            std::find_if(std::begin(kStems), std::end(kStems), [&](const char *name) { return stem == name; });
        if (found == std::end(kStems)) continue;
        // Ranks run from 1 (cover) to 3 (front). Directory order is unspecified, so ties go to the
        // smaller path: cover.jpg beats cover.png, and both beat folder.jpg.
        const int rank = static_cast<int>(found - std::begin(kStems)) + 1;
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        if (best.empty() || rank < best_rank || (rank == best_rank && path < best)) {
            best = path;
            best_rank = rank;
        }
    }
    return best.string();
}

std::shared_ptr<const FolderCover> read_cover_file(const std::string &path) {
    // The image2 demuxer reads the whole file as one packet; without a
    // pattern the path is taken literally, '%' included.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "pattern_type", "none", 0);
    AVFormatContext *opened = nullptr;
    const bool open = open_source_file(&opened, path.c_str(), av_find_input_format("image2"), &options) == FAILURE_NONE;
    // Both owners are made after the call because it receives the addresses of the raw pointers
    // and may change them.
    const ffmpeg::DictionaryPtr unused_options(options);
    const ffmpeg::InputPtr input(opened);
    if (!open || avformat_find_stream_info(opened, nullptr) < 0 || opened->nb_streams != 1 ||
        !is_cover_codec(opened->streams[0]->codecpar->codec_id))
        return nullptr;
    auto cover = std::make_shared<FolderCover>();
    cover->packet.reset(av_packet_alloc());
    cover->parameters = {avcodec_parameters_alloc(), free_parameters};
    // The packet must own its buffer and the parameters must be a copy, since input is closed on
    // return while the cover lives on.
    if (cover->packet == nullptr || cover->parameters == nullptr ||
        av_read_frame(opened, cover->packet.get()) < 0 ||
        av_packet_make_refcounted(cover->packet.get()) < 0 ||
        avcodec_parameters_copy(cover->parameters.get(), opened->streams[0]->codecpar) < 0)
        return nullptr;
    return cover;
}

std::shared_ptr<const FolderCover> FolderCovers::of(const std::string &folder) {
    // Looked up and read under the lock: the workers of one folder wait for
    // the first to read its picture, then share it.
    std::lock_guard<std::mutex> lock(mutex_);
    const auto known = covers_.find(folder);
    if (known != covers_.end()) return known->second;
    const std::string path = find_cover_file(folder);
    std::shared_ptr<const FolderCover> cover = path.empty() ? nullptr : read_cover_file(path);
    // NULL is stored too, so a folder without a usable cover is not searched again.
    covers_.emplace(folder, cover);
    return cover;
}
