/*
 * Makes media files for tests by running the ffmpeg tool as a child process, and reads files back
 * in two ways. Reading through libavformat and libavcodec gives stream facts, packet sizes and a
 * count of decoded samples; running the tool again gives the samples themselves as mono floats.
 * Those samples can go to a correlation search that tells by how many samples a part is displaced
 * against the whole. A tool run that fails shows as false or an empty vector, and a file that
 * cannot be read to the end as a partly filled result.
 */
#include "tests/support/media_fixtures.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the tool
// inherits the test's environment.
extern char **environ;

#if defined(__SANITIZE_THREAD__)
// Every test that needs media links this file, the batch-thread tests among
// them. FFmpeg and Qt are not built with ThreadSanitizer and their own
// threads share data through atomics it cannot see: their accesses are left
// out, ours are all checked, also when ctest is run by hand.
extern "C" const char *__tsan_default_options() {
    return "ignore_noninstrumented_modules=1:halt_on_error=1:second_deadlock_stack=1";
}
#endif

namespace fixtures {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the six X, so it needs a writable buffer; the result
    // points into pattern and is copied into path_ before pattern goes away.
    std::string pattern = (fs::temp_directory_path() / "mp3mill-test-XXXXXX").string();
    char *made = mkdtemp(pattern.data());
    if (made == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

TempDir::~TempDir() {
    // Errors go into a code because an exception leaving a destructor would end the test program.
    std::error_code ignored;
    // A test may have taken write permission from the folder, and its entries could then not be
    // removed. Folders below it are not changed here.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

bool runFfmpeg(const std::vector<std::string> &args) {
    // -nostdin keeps the tool from reading the terminal of the test run. posix_spawn does not
    // search PATH, so the first word has to be a path to the tool.
    std::vector<std::string> words = {MP3MILL_FFMPEG_TOOL, "-nostdin", "-y", "-hide_banner", "-loglevel", "error"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // argv points into the strings of words, which must not change from here until the spawn.
    for (auto &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return false;
    // A tool ended by a signal has no exit status and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool makeTone(const fs::path &out, double seconds, int sampleRate, int channels,
              const std::vector<std::string> &extra) {
    const std::string source = "sine=frequency=440:sample_rate=" + std::to_string(sampleRate) +
                               ":duration=" + std::to_string(seconds);
    // Options before -i belong to the input, those after it to the output, so extra has to stand
    // between the source and the output name.
    std::vector<std::string> args = {"-f", "lavfi", "-i", source, "-ac", std::to_string(channels)};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(out.string());
    return runFfmpeg(args);
}

void writeRandomBytes(const fs::path &out, std::size_t n, unsigned seed) {
    // The sequence of mt19937 is fixed by the standard, so a seed gives the same bytes on each
    // run.
    std::mt19937 random(seed);
    std::ofstream file(out, std::ios::binary);
    for (std::size_t i = 0; i < n; ++i) file.put(static_cast<char>(random() & 0xFF));
}

// Fills the result in stages and returns early with what it has. opened can therefore be true with
// decodedSamples at 0, for example when there is no audio stream or no decoder for it.
MediaInfo readMedia(const fs::path &file) {
    MediaInfo info;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return info;
    // The owners hold the address of the pointer because the FFmpeg functions that free these
    // objects take it that way. They run in reverse order on each return, the codec before the
    // format.
    std::unique_ptr<AVFormatContext *, void (*)(AVFormatContext **)> formatOwner(&format, avformat_close_input);
    if (avformat_find_stream_info(format, nullptr) < 0) return info;
    info.opened = true;
    info.formatName = format->iformat->name;
    info.durationUs = format->duration;
    const AVDictionaryEntry *tag = nullptr;
    while ((tag = av_dict_get(format->metadata, "", tag, AV_DICT_IGNORE_SUFFIX)) != nullptr)
        info.tags[tag->key] = tag->value;

    int audioIndex = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters *par = format->streams[i]->codecpar;
        StreamInfo stream;
        const char *type = av_get_media_type_string(par->codec_type);
        stream.codecType = type ? type : "";
        stream.codecName = avcodec_get_name(par->codec_id);
        stream.sampleRate = par->sample_rate;
        stream.channels = par->ch_layout.nb_channels;
        stream.bitRate = par->bit_rate;
        info.streams.push_back(stream);
        const AVStream *st = format->streams[i];
        if ((st->disposition & AV_DISPOSITION_ATTACHED_PIC) && info.attachedPicture.empty())
            info.attachedPicture.assign(reinterpret_cast<const char *>(st->attached_pic.data),
                                        static_cast<size_t>(st->attached_pic.size));
        if (audioIndex < 0 && par->codec_type == AVMEDIA_TYPE_AUDIO) audioIndex = static_cast<int>(i);
    }
    if (audioIndex < 0) return info;

    const AVCodecParameters *par = format->streams[audioIndex]->codecpar;
    const AVCodec *decoder = avcodec_find_decoder(par->codec_id);
    if (decoder == nullptr) return info;
    AVCodecContext *codec = avcodec_alloc_context3(decoder);
    std::unique_ptr<AVCodecContext *, void (*)(AVCodecContext **)> codecOwner(&codec, avcodec_free_context);
    if (avcodec_parameters_to_context(codec, par) < 0) return info;
    codec->pkt_timebase = format->streams[audioIndex]->time_base;  // for the decoder's gapless trimming
    if (avcodec_open2(codec, decoder, nullptr) < 0) return info;

    AVPacket *packet = av_packet_alloc();
    std::unique_ptr<AVPacket *, void (*)(AVPacket **)> packetOwner(&packet, av_packet_free);
    AVFrame *frame = av_frame_alloc();
    std::unique_ptr<AVFrame *, void (*)(AVFrame **)> frameOwner(&frame, av_frame_free);
    // One packet may give no frame or several, so frames are taken until the decoder returns a
    // negative code, which also stands for "needs more input".
    auto drain = [&] {
        while (avcodec_receive_frame(codec, frame) >= 0) {
            info.decodedSamples += frame->nb_samples;
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == audioIndex) {
            // Counted before decoding, so a packet the decoder refuses is still included.
            ++info.packets;
            info.packetSizes.push_back(packet->size);
            if (avcodec_send_packet(codec, packet) >= 0) drain();
        }
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input has ended; without it the frames it still
    // holds back would be missing from the count.
    avcodec_send_packet(codec, nullptr);
    drain();
    return info;
}

std::vector<float> decodedMono(const fs::path &file, int sampleRate) {
    // The raw file lies beside the input ("a.mp3" gives "a.mp3.f32"), so that folder must be
    // writable.
    const fs::path raw = file.string() + ".f32";
    std::vector<float> samples;
    if (runFfmpeg({"-i", file.string(), "-map", "0:a:0", "-ac", "1", "-ar", std::to_string(sampleRate), "-f", "f32le",
                   raw.string()})) {
        std::ifstream in(raw, std::ios::binary);
        in.seekg(0, std::ios::end);
        // Four bytes make one sample: a file of 400 bytes gives 100.
        samples.resize(static_cast<std::size_t>(in.tellg()) / sizeof(float));
        in.seekg(0);
        in.read(reinterpret_cast<char *>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
    }
    std::error_code error;
    fs::remove(raw, error);
    return samples;
}

int bestLag(const std::vector<float> &whole, const std::vector<float> &part, int64_t at, int maxLag, int64_t lead,
            int64_t window) {
    int best = maxLag + 1;
    double bestScore = -2;
    const auto size = [](const std::vector<float> &v) { return static_cast<int64_t>(v.size()); };
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double dot = 0, a = 0, b = 0;
        for (int64_t i = lead; i < lead + window && i < size(part); ++i) {
            // With at 1000 and lag 3, part[2048] is compared with whole[3051]; a part cut from
            // whole at 1003 thus scores best at lag 3.
            const int64_t j = at + i + lag;
            // Positions outside whole are left out of all three sums, so the score covers just the
            // overlap.
            if (j < 0 || j >= size(whole)) continue;
            dot += static_cast<double>(part[i]) * whole[j];
            a += static_cast<double>(part[i]) * part[i];
            b += static_cast<double>(whole[j]) * whole[j];
        }
        // Dividing by both energies makes loudness irrelevant: a copy at half volume still scores
        // 1. Silence on either side would divide by zero and gets -1 instead.
        const double score = a > 0 && b > 0 ? dot / std::sqrt(a * b) : -1;
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

}  // namespace fixtures
