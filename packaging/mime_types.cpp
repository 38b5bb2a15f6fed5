// Prints the MimeType= value of the desktop entry: the audio and video
// types of the formats the FFmpeg libraries of this build open, as the
// demuxers name them, and the types file managers give to the files of the
// common demuxers that name none. Run at build time, so that the entry
// offers exactly what this mp3mill reads.
extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

// Demuxer (FFmpeg's name) and the shared-mime-info types of its files.
struct KnownTypes {
    const char *demuxer;
    const char *types;
};
constexpr KnownTypes kKnown[] = {
    {"flac", "audio/flac audio/x-flac"},
    {"wav", "audio/x-wav audio/wav audio/vnd.wave"},
    {"mp3", "audio/mpeg"},
    {"ogg", "audio/ogg audio/x-vorbis+ogg audio/x-opus+ogg audio/x-flac+ogg video/ogg"},
    {"mov", "audio/mp4 audio/x-m4a audio/m4a video/mp4 video/quicktime video/3gpp"},
    {"matroska", "audio/x-matroska video/x-matroska video/webm audio/webm"},
    {"aiff", "audio/x-aiff audio/aiff"},
    {"ape", "audio/x-ape"},
    {"wv", "audio/x-wavpack"},
    {"asf", "audio/x-ms-wma video/x-ms-wmv video/x-ms-asf"},
    {"avi", "video/x-msvideo"},
    {"flv", "video/x-flv"},
    {"aac", "audio/aac"},
    {"ac3", "audio/ac3"},
    {"dts", "audio/vnd.dts"},
    {"amr", "audio/amr"},
    {"au", "audio/basic"},
    {"mpeg", "video/mpeg"},
    {"mpegts", "video/mp2t"},
    {"tta", "audio/x-tta"},
    {"mpc", "audio/x-musepack"},
    {"caf", "audio/x-caf"},
    {"w64", "audio/x-w64"},
    {"dsf", "audio/x-dsf"},
    {"voc", "audio/x-voc"},
    {"truehd", "audio/vnd.dolby.mlp"},
};

bool mediaType(const std::string &type) { return type.rfind("audio/", 0) == 0 || type.rfind("video/", 0) == 0; }

void addAll(std::set<std::string> &types, const char *list, char separator) {
    std::istringstream words(list);
    for (std::string type; std::getline(words, type, separator);)
        if (!type.empty() && mediaType(type) && type.find(' ') == std::string::npos) types.insert(type);
}

}  // namespace

int main() {
    std::set<std::string> types;
    void *state = nullptr;
    while (const AVInputFormat *format = av_demuxer_iterate(&state))
        if (format->mime_type != nullptr) addAll(types, format->mime_type, ',');
    for (const KnownTypes &known : kKnown)
        if (av_find_input_format(known.demuxer) != nullptr) addAll(types, known.types, ' ');
    for (const std::string &type : types) std::printf("%s;", type.c_str());
    std::printf("\n");
    return 0;
}
