#include "engine/decoder_open.h"

#include <cerrno>

namespace {

int open_on(ffmpeg::CodecContextPtr &context, const AVCodec *codec, const AVCodecParameters *parameters,
            AVRational packet_time_base, int threads) {
    // A context whose open failed is not opened again: a new one.
    context.reset(avcodec_alloc_context3(codec));
    AVCodecContext *decoder = context.get();
    if (decoder == nullptr || avcodec_parameters_to_context(decoder, parameters) < 0) return AVERROR(ENOMEM);
    decoder->pkt_timebase = packet_time_base;
    // The end-of-input drain collects the frames decoder threads still hold.
    decoder->thread_count = threads;
    return avcodec_open2(decoder, codec, nullptr);
}

}  // namespace

int open_audio_decoder(ffmpeg::CodecContextPtr &context, const AVCodec *codec, const AVCodecParameters *parameters,
                       AVRational packet_time_base, int threads) {
    const int opened = open_on(context, codec, parameters, packet_time_base, threads);
    if (opened != AVERROR(EAGAIN) || threads <= 1) return opened;
    return open_on(context, codec, parameters, packet_time_base, 1);
}

FailureReason decoder_open_failure(int error) {
    return error == AVERROR(ENOMEM) ? FAILURE_OUT_OF_MEMORY : FAILURE_NO_DECODER;
}
