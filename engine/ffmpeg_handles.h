// Owners of FFmpeg objects: one unique_ptr type per kind, each with the
// FFmpeg call that frees it. Private to the engine.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/fifo.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include "engine/source_file.h"

namespace ffmpeg {

struct InputCloser {
    void operator()(AVFormatContext *input) const { close_source_file(&input); }
};
// The muxer context closes the file it opened itself (a muxer without a file
// has none, and a writer of the caller's, AVFMT_FLAG_CUSTOM_IO, is the
// caller's to close), then frees the context with its streams.
struct OutputCloser {
    void operator()(AVFormatContext *output) const {
        if (output->oformat != nullptr && !(output->oformat->flags & AVFMT_NOFILE) &&
            !(output->flags & AVFMT_FLAG_CUSTOM_IO))
            avio_closep(&output->pb);
        avformat_free_context(output);
    }
};
struct CodecContextFreer {
    void operator()(AVCodecContext *codec) const { avcodec_free_context(&codec); }
};
struct ResamplerFreer {
    void operator()(SwrContext *resampler) const { swr_free(&resampler); }
};
struct DictionaryFreer {
    void operator()(AVDictionary *dictionary) const { av_dict_free(&dictionary); }
};
struct FifoFreer {
    void operator()(AVFifo *fifo) const { av_fifo_freep2(&fifo); }
};
struct FrameFreer {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct BufferFreer {
    void operator()(uint8_t *buffer) const { av_free(buffer); }
};
// A sample block from av_samples_alloc_array_and_samples: the samples hang
// off the first plane pointer, the pointer array is a block of its own.
struct SamplePlanesFreer {
    void operator()(uint8_t **planes) const {
        av_freep(&planes[0]);
        av_freep(&planes);
    }
};

using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputCloser>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFreer>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFreer>;
using DictionaryPtr = std::unique_ptr<AVDictionary, DictionaryFreer>;
using FifoPtr = std::unique_ptr<AVFifo, FifoFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using BufferPtr = std::unique_ptr<uint8_t, BufferFreer>;
using SamplePlanesPtr = std::unique_ptr<uint8_t *, SamplePlanesFreer>;

}  // namespace ffmpeg
