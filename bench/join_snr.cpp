// The quality of split encoding's joins, measured against the source:
//
//   mp3mill_join_snr SOURCE JOINED.mp3 [ONE_PIECE.mp3]
//
// Both files are decoded to 44.1 kHz stereo (the source through the same
// resampler the engine uses) and compared frame by frame (1152 samples).
// Prints the median frame SNR, the worst frame around any join (the frames
// a join may have moved to), their difference, the overall SNR and, with a
// one-piece encode given, its overall SNR and size. Exit status 1 when a
// join frame is more than 1 dB below the median or the overall SNR is more
// than 0.2 dB below the one-piece encode's.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/split_entry.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

constexpr int kRate = 44100;
constexpr int kFrame = 1152;
constexpr int kEncoderDelay = 1105;  // output samples before the first decoded one

// Decodes the first audio stream of `path` to interleaved stereo float at 44.1 kHz.
std::vector<float> decode(const char *path) {
    std::vector<float> out;
    AVFormatContext *input = nullptr;
    if (avformat_open_input(&input, path, nullptr, nullptr) < 0) return out;
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext *)> in(input, [](AVFormatContext *c) { avformat_close_input(&c); });
    if (avformat_find_stream_info(input, nullptr) < 0) return out;
    const int index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0) return out;
    const AVCodec *codec = avcodec_find_decoder(input->streams[index]->codecpar->codec_id);
    AVCodecContext *decoder = avcodec_alloc_context3(codec);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext *)> dec(decoder, [](AVCodecContext *c) { avcodec_free_context(&c); });
    avcodec_parameters_to_context(decoder, input->streams[index]->codecpar);
    decoder->pkt_timebase = input->streams[index]->time_base;
    if (avcodec_open2(decoder, codec, nullptr) < 0) return out;
    SwrContext *swr = nullptr;
    std::unique_ptr<SwrContext, void (*)(SwrContext *)> resampler(nullptr, [](SwrContext *s) { swr_free(&s); });
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    const auto take = [&](AVFrame *f) {
        if (resampler == nullptr) {
            AVChannelLayout layout{};
            if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&layout, f->ch_layout.nb_channels);
            else av_channel_layout_copy(&layout, &f->ch_layout);
            swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, kRate, &layout, static_cast<AVSampleFormat>(f->format),
                                f->sample_rate, 0, nullptr);
            swr_init(swr);
            resampler.reset(swr);
            av_channel_layout_uninit(&layout);
        }
        const int room = f != nullptr ? swr_get_out_samples(swr, f->nb_samples) : swr_get_out_samples(swr, 0) + 4096;
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(room) * 2);
        uint8_t *dst = reinterpret_cast<uint8_t *>(out.data() + at);
        const int n = swr_convert(swr, &dst, room, f != nullptr ? const_cast<const uint8_t **>(f->extended_data) : nullptr,
                                  f != nullptr ? f->nb_samples : 0);
        out.resize(at + static_cast<size_t>(std::max(n, 0)) * 2);
    };
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
            while (avcodec_receive_frame(decoder, frame) >= 0) take(frame);
        av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    while (avcodec_receive_frame(decoder, frame) >= 0) take(frame);
    if (resampler != nullptr) take(nullptr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    return out;
}

struct Energy {
    double signal = 0, noise = 0;
    double snr() const { return noise <= 0 ? 200.0 : 10.0 * std::log10(signal / noise); }
};

// Energies of each 1152-sample block of the decoded timeline.
std::vector<Energy> frame_energies(const std::vector<float> &source, const std::vector<float> &decoded, Energy &total) {
    const size_t samples = std::min(source.size(), decoded.size()) / 2;
    std::vector<Energy> frames((samples + kFrame - 1) / kFrame);
    for (size_t i = 0; i < samples * 2; ++i) {
        const double s = source[i], e = s - decoded[i];
        Energy &f = frames[i / 2 / kFrame];
        f.signal += s * s;
        f.noise += e * e;
        total.signal += s * s;
        total.noise += e * e;
    }
    return frames;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s SOURCE JOINED.mp3 [ONE_PIECE.mp3]\n", argv[0]);
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    const std::vector<float> source = decode(argv[1]);
    const std::vector<float> joined = decode(argv[2]);
    if (source.empty() || joined.empty()) {
        fprintf(stderr, "cannot decode the files\n");
        return 2;
    }
    Energy total;
    const std::vector<Energy> frames = frame_energies(source, joined, total);
    // Frames with some signal (the median of silence says nothing).
    std::vector<double> snrs;
    for (const Energy &f : frames)
        if (f.signal > 1e-6 * kFrame) snrs.push_back(f.snr());
    std::sort(snrs.begin(), snrs.end());
    const double median = snrs.empty() ? 0 : snrs[snrs.size() / 2];

    // Decoded block b holds output frame b's samples shifted by the encoder
    // delay, so a join at frame J touches blocks J-2 .. J.
    double worst = 1e9;
    int64_t worst_block = -1;
    const split::Plan plan{};
    for (int s = 1;; ++s) {
        const int64_t first = plan.boundary(s) + split::kJoinEarliest - 2, last = plan.boundary(s) + split::kJoinLatest;
        if (first >= static_cast<int64_t>(frames.size())) break;
        for (int64_t b = std::max<int64_t>(first, 0); b <= last && b < static_cast<int64_t>(frames.size()); ++b) {
            const Energy &f = frames[static_cast<size_t>(b)];
            if (f.signal <= 1e-6 * kFrame) continue;
            if (f.snr() < worst) {
                worst = f.snr();
                worst_block = b;
            }
        }
    }
    (void)kEncoderDelay;
    const bool joins_ok = worst_block < 0 || worst >= median - 1.0;
    printf("decoded samples: source %zu, joined %zu\n", source.size() / 2, joined.size() / 2);
    printf("median frame SNR %.2f dB; worst frame around a join %.2f dB (block %lld), %.2f dB below the median\n", median,
           worst_block < 0 ? 0.0 : worst, static_cast<long long>(worst_block), worst_block < 0 ? 0.0 : median - worst);
    printf("overall SNR joined %.3f dB\n", total.snr());
    bool overall_ok = true;
    if (argc > 3) {
        const std::vector<float> whole = decode(argv[3]);
        Energy one;
        const std::vector<Energy> one_frames = frame_energies(source, whole, one);
        // The same frames of the one-piece encode: how much the joins themselves cost.
        double worst_loss = 0;
        int64_t loss_block = -1;
        for (int s = 1;; ++s) {
            const int64_t first = plan.boundary(s) + split::kJoinEarliest - 2, last = plan.boundary(s) + split::kJoinLatest;
            if (first >= static_cast<int64_t>(std::min(frames.size(), one_frames.size()))) break;
            for (int64_t b = std::max<int64_t>(first, 0); b <= last && b < static_cast<int64_t>(std::min(frames.size(), one_frames.size())); ++b) {
                const size_t k = static_cast<size_t>(b);
                if (frames[k].signal <= 1e-6 * kFrame) continue;
                const double loss = one_frames[k].snr() - frames[k].snr();
                if (loss > worst_loss) {
                    worst_loss = loss;
                    loss_block = b;
                }
            }
        }
        if (worst_block >= 0)
            printf("one-piece SNR of that frame %.2f dB; largest loss against the one-piece around a join %.2f dB (block %lld)\n",
                   one_frames[static_cast<size_t>(worst_block)].snr(), worst_loss, static_cast<long long>(loss_block));
        overall_ok = total.snr() >= one.snr() - 0.2;
        namespace fs = std::filesystem;
        printf("overall SNR one-piece %.3f dB (difference %.3f dB); size joined %lld, one-piece %lld bytes\n", one.snr(),
               total.snr() - one.snr(), static_cast<long long>(fs::file_size(argv[2])),
               static_cast<long long>(fs::file_size(argv[3])));
    }
    return joins_ok && overall_ok ? 0 : 1;
}
