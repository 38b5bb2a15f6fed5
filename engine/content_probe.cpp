#include "engine/content_probe.h"

#include <cstring>
#include <vector>

extern "C" {
#include <libavformat/version.h>
#include <libavutil/common.h>
}

#include "engine/stream_info.h"

namespace {

// What the WAV demuxer asks for a 16-bit PCM stream: its first 32 packets
// probed, a format taken when it scores at least AVPROBE_SCORE_EXTENSION.
constexpr int kProbePackets = 32;
constexpr int kRequestedScore = AVPROBE_SCORE_EXTENSION;

// The audio formats libavformat lets a probed stream become. (Its video and
// subtitle formats are never taken for a stream with a sample rate.)
constexpr const char *kAudioFormats[] = {"aac", "ac3", "aptx", "dts", "eac3", "loas", "mp3", "truehd"};

// The probe functions hang off the demuxers' descriptions up to
// libavformat 60 (where they are not part of its public interface; later
// versions keep them apart). Without them the content is probed as before.
#if LIBAVFORMAT_VERSION_MAJOR < 61
using ProbeFunction = int (*)(const AVProbeData *);

const std::vector<ProbeFunction> &audio_probes() {
    static const std::vector<ProbeFunction> probes = [] {
        std::vector<ProbeFunction> found;
        // A format without a probe function is only ever taken by its file
        // name's extension, and a stream's probe has no file name.
        for (const char *name : kAudioFormats)
            if (const AVInputFormat *format = av_find_input_format(name); format != nullptr && format->read_probe)
                found.push_back(format->read_probe);
        return found;
    }();
    return probes;
}
constexpr bool kProbesAtHand = true;
#else
using ProbeFunction = int (*)(const AVProbeData *);
const std::vector<ProbeFunction> &audio_probes() {
    static const std::vector<ProbeFunction> none;
    return none;
}
constexpr bool kProbesAtHand = false;
#endif

// Whether one of the audio formats could win libavformat's probe of the
// first `size` bytes of `data` (zero-padded beyond them, as the probe's own).
bool some_format_could_win(std::vector<uint8_t> &data, int size) {
    // libavformat looks behind an ID3v2 tag at the start of the data: such
    // data is left to it.
    if (size > 10 && memcmp(data.data(), "ID3", 3) == 0) return true;
    AVProbeData probe{};
    probe.buf = data.data();
    probe.buf_size = size;
    for (const ProbeFunction score : audio_probes())
        if (score(&probe) >= kRequestedScore) return true;
    return false;
}

}  // namespace

bool content_probe_is_ours(const AVInputFormat *format) {
    return kProbesAtHand && format != nullptr && strcmp(format->name, "wav") == 0;
}

void limit_content_probe(AVDictionary **options) { av_dict_set(options, "max_probe_packets", "0", 0); }

bool content_probe_applies(const AVFormatContext *input) {
    if (input->iformat == nullptr || strcmp(input->iformat->name, "wav") != 0 || input->nb_streams != 1) return false;
    const AVCodecParameters *par = input->streams[0]->codecpar;
    // The header must say everything: a stream analysis would read packets
    // (and probe them) before the conversion does.
    return par->codec_type == AVMEDIA_TYPE_AUDIO && par->codec_id == AV_CODEC_ID_PCM_S16LE && par->sample_rate > 0 &&
           stream_info_is_known(input);
}

bool read_content_probe_packets(AVFormatContext *input, std::deque<ffmpeg::PacketPtr> &packets) {
    packets.clear();
    std::vector<uint8_t> data(AVPROBE_PADDING_SIZE, 0);
    int size = 0;
    for (int count = 1; count <= kProbePackets; ++count) {
        ffmpeg::PacketPtr packet(av_packet_alloc());
        if (packet == nullptr) {
            packets.clear();
            return false;
        }
        const int read = av_read_frame(input, packet.get());
        if (read == AVERROR_EOF) {
            // libavformat probes what it holds once more at the end.
            if (size > 0 && some_format_could_win(data, size)) break;
            return true;
        }
        if (read < 0 || packet->stream_index != 0) break;
        // The first packet was probed by libavformat with every format; a
        // format it found there it parses the stream as from then on, as
        // the full probe does.
        if (input->streams[0]->codecpar->codec_id != AV_CODEC_ID_PCM_S16LE) {
            packets.push_back(std::move(packet));
            return true;
        }
        const int before = size;
        if (packet->size > 0) {
            size += packet->size;
            data.resize(static_cast<size_t>(size) + AVPROBE_PADDING_SIZE, 0);
            memcpy(data.data() + before, packet->data, static_cast<size_t>(packet->size));
        }
        packets.push_back(std::move(packet));
        // libavformat probes again whenever the data reaches the next power
        // of two, and a last time after the 32nd packet (or the most it
        // reads for a probe).
        const bool last = count == kProbePackets || size >= input->probesize;
        if (count > 1 && (last || av_log2(static_cast<unsigned>(size)) != av_log2(static_cast<unsigned>(before))) &&
            some_format_could_win(data, size))
            break;
        if (last) return true;
    }
    packets.clear();
    return false;
}
