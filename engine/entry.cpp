#include <cstring>

#include "engine/engine.h"
#include "engine/engine_state.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

using namespace engine_state;

namespace {

struct OutputCodec {
    AVCodecID id;
    AVSampleFormat sample_format;
    int64_t minimum_bit_rate;
};

// The output codecs the set-up knows; any other id fails the entry.
constexpr OutputCodec kOutputCodecs[] = {
    {AV_CODEC_ID_MP3, AV_SAMPLE_FMT_S32P, 0},
    {AV_CODEC_ID_AAC, AV_SAMPLE_FMT_S16, 128000},
    {AV_CODEC_ID_VORBIS, AV_SAMPLE_FMT_FLTP, 0},
    {AV_CODEC_ID_WMAV2, AV_SAMPLE_FMT_FLTP, 0},
};

const OutputCodec *find_output_codec(int32_t codec_id) {
    for (const OutputCodec &row : kOutputCodecs)
        if (row.id == codec_id) return &row;
    return nullptr;
}

bool fail_entry(AVConvert *ctx) {
    const int32_t i = ctx->current_index.load(std::memory_order_relaxed);
    if (i >= 0 && i < MAX_BATCH_FILES) ctx->file_status[i].store(FILE_STATUS_FAILED, std::memory_order_relaxed);
    release_entry(ctx);
    return false;
}

const char *tag_value(const AVDictionary *metadata, const char *key) {
    // Flags 0: the key match ignores case, so "TITLE" (as Vorbis comments
    // are read) is found as well.
    const AVDictionaryEntry *entry = av_dict_get(metadata, key, nullptr, 0);
    return entry != nullptr ? entry->value : nullptr;
}

void default_layout_if_unspecified(AVChannelLayout *layout) {
    if (layout->order == AV_CHANNEL_ORDER_UNSPEC || layout->nb_channels == 0) {
        const int channels = layout->nb_channels;
        av_channel_layout_uninit(layout);
        av_channel_layout_default(layout, channels);
    }
}

bool needs_resampler(const AVCodecContext *decoder, const AVCodecContext *encoder) {
    return decoder->sample_rate != encoder->sample_rate ||
           decoder->ch_layout.nb_channels != encoder->ch_layout.nb_channels ||
           decoder->sample_fmt != encoder->sample_fmt;
}

bool open_input(AVConvert *ctx, const char *path) {
    ctx->input_context = avformat_alloc_context();
    if (ctx->input_context == nullptr) return false;
    if (avformat_open_input(&ctx->input_context, path, nullptr, nullptr) != 0) {
        ctx->input_context = nullptr;  // freed by avformat_open_input
        return false;
    }
    if (avformat_find_stream_info(ctx->input_context, nullptr) < 0) return false;

    AVFormatContext *input = ctx->input_context;
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            ctx->audio_stream_index = static_cast<int32_t>(i);

    if (ctx->audio_stream_index >= 0) {
        const AVStream *stream = input->streams[ctx->audio_stream_index];
        ctx->audio_decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        if (ctx->audio_decoder == nullptr) return false;
        ctx->audio_decoder_context = avcodec_alloc_context3(ctx->audio_decoder);
        if (ctx->audio_decoder_context == nullptr ||
            avcodec_parameters_to_context(ctx->audio_decoder_context, stream->codecpar) < 0)
            return false;
        ctx->audio_decoder_context->pkt_timebase = stream->time_base;
        // Decoding on a second thread overlaps it with the encoder, which
        // takes most of the time; the end-of-input drain collects the frames
        // the decoder threads still hold.
        ctx->audio_decoder_context->thread_count = 2;
        tag_title = tag_value(input->metadata, "title");
        tag_artist = tag_value(input->metadata, "artist");
        tag_album = tag_value(input->metadata, "album");
        if (avcodec_open2(ctx->audio_decoder_context, ctx->audio_decoder, nullptr) < 0) return false;
    }
    ctx->duration_us = input->duration;
    return true;
}

bool open_encoder(AVConvert *ctx) {
    AVCodecContext *decoder = ctx->audio_decoder_context;
    const OutputCodec *row = find_output_codec(ctx->audio_codec_id);
    ctx->encoder = row != nullptr ? avcodec_find_encoder(row->id) : nullptr;
    if (ctx->encoder == nullptr) return false;

    ctx->encoder_context = avcodec_alloc_context3(ctx->encoder);
    AVCodecContext *encoder = ctx->encoder_context;
    if (encoder == nullptr) return false;

    default_layout_if_unspecified(&decoder->ch_layout);

    // Start from the input's parameters, then overwrite with the requested
    // output. The decoder's extradata is not carried over: it describes the
    // input codec, and encoders that write their own would leak it.
    encoder->codec_type = AVMEDIA_TYPE_AUDIO;
    encoder->bit_rate = decoder->bit_rate;
    encoder->sample_rate = decoder->sample_rate;
    encoder->sample_fmt = decoder->sample_fmt;
    encoder->block_align =
        (decoder->codec_id == AV_CODEC_ID_MP3 && decoder->block_align == 1) ? 0 : decoder->block_align;
    encoder->frame_size = decoder->frame_size;
    const char *muxer = ctx->output_format->name;
    if (strcmp(muxer, "mp4") == 0 || strcmp(muxer, "mov") == 0 || strcmp(muxer, "3gp") == 0)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    encoder->codec_id = row->id;
    encoder->bit_rate = ctx->audio_bit_rate;
    if (encoder->bit_rate < row->minimum_bit_rate) encoder->bit_rate = row->minimum_bit_rate;
    encoder->sample_rate = ctx->audio_sample_rate;
    encoder->sample_fmt = row->sample_format;
    av_channel_layout_uninit(&encoder->ch_layout);
    av_channel_layout_default(&encoder->ch_layout, ctx->audio_channels);
    if (encoder->sample_rate > 0) encoder->time_base = AVRational{1, encoder->sample_rate};

    if (avcodec_open2(encoder, ctx->encoder, nullptr) < 0) return false;
    if (avcodec_parameters_from_context(ctx->output_stream->codecpar, encoder) < 0) return false;
    ctx->output_stream->time_base = encoder->time_base;
    return true;
}

bool open_resampler_and_queues(AVConvert *ctx) {
    AVCodecContext *decoder = ctx->audio_decoder_context;
    AVCodecContext *encoder = ctx->encoder_context;
    input_sample_rate = decoder->sample_rate;
    input_channels = decoder->ch_layout.nb_channels;
    input_sample_format = decoder->sample_fmt;
    bytes_per_sample = av_get_bytes_per_sample(encoder->sample_fmt);
    frame_bytes = bytes_per_sample * encoder->frame_size * encoder->ch_layout.nb_channels;

    if (needs_resampler(decoder, encoder)) {
        if (swr_alloc_set_opts2(&ctx->resampler, &encoder->ch_layout, encoder->sample_fmt,
                                encoder->sample_rate, &decoder->ch_layout, decoder->sample_fmt,
                                decoder->sample_rate, 0, nullptr) < 0 ||
            swr_init(ctx->resampler) < 0)
            return false;
    }

    const int queues = av_sample_fmt_is_planar(encoder->sample_fmt) ? encoder->ch_layout.nb_channels : 1;
    if (queues < 1 || queues > 2) return false;
    for (int c = 0; c < queues; ++c) {
        ctx->sample_fifos[c] = av_fifo_alloc2(131072, 1, 0);
        if (ctx->sample_fifos[c] == nullptr) return false;
    }
    return true;
}

}  // namespace

bool prepare_entry(AVConvert *ctx) {
    const int32_t i = ctx->current_index.load(std::memory_order_relaxed);
    ctx->audio_stream_index = -1;
    tag_title = tag_artist = tag_album = nullptr;
    if (i < 0 || i >= MAX_BATCH_FILES || ctx->input_paths[i] == nullptr || ctx->output_paths[i] == nullptr)
        return fail_entry(ctx);

    if (!open_input(ctx, ctx->input_paths[i])) return fail_entry(ctx);

    const char *output_path = ctx->output_paths[i];
    ctx->output_format = av_guess_format(nullptr, output_path, nullptr);
    if (ctx->output_format == nullptr) return fail_entry(ctx);
    ctx->output_context = avformat_alloc_context();
    if (ctx->output_context == nullptr) return fail_entry(ctx);
    ctx->output_context->oformat = ctx->output_format;
    ctx->output_context->url = av_strdup(output_path);
    if (ctx->output_context->url == nullptr) return fail_entry(ctx);

    if (ctx->audio_stream_index >= 0) {
        ctx->output_stream = avformat_new_stream(ctx->output_context, nullptr);
        if (ctx->output_stream == nullptr) return fail_entry(ctx);
        AVDictionary **metadata = &ctx->output_context->metadata;
        if (tag_title != nullptr) av_dict_set(metadata, "title", tag_title, 0);
        if (tag_artist != nullptr) av_dict_set(metadata, "artist", tag_artist, 0);
        if (tag_album != nullptr) av_dict_set(metadata, "album", tag_album, 0);
        if (!open_encoder(ctx)) return fail_entry(ctx);
    }

    if (!(ctx->output_format->flags & AVFMT_NOFILE) &&
        avio_open(&ctx->output_context->pb, output_path, AVIO_FLAG_WRITE) < 0)
        return fail_entry(ctx);
    // An input without audio leaves the file created above empty on disk.
    if (ctx->output_context->nb_streams == 0) return fail_entry(ctx);
    if (avformat_write_header(ctx->output_context, nullptr) < 0) return fail_entry(ctx);

    if (!open_resampler_and_queues(ctx)) return fail_entry(ctx);
    return true;
}

void release_entry(AVConvert *ctx) {
    avcodec_free_context(&ctx->encoder_context);
    ctx->encoder = nullptr;

    if (ctx->output_context != nullptr) {
        if (!(ctx->output_context->oformat->flags & AVFMT_NOFILE)) avio_closep(&ctx->output_context->pb);
        avformat_free_context(ctx->output_context);
        ctx->output_context = nullptr;
    }
    ctx->output_stream = nullptr;
    ctx->output_format = nullptr;

    swr_free(&ctx->resampler);
    av_fifo_freep2(&ctx->sample_fifos[0]);
    av_fifo_freep2(&ctx->sample_fifos[1]);
    release_working_values();
    av_packet_free(&ctx->input_packet);
    av_freep(&ctx->encode_buffer);

    avcodec_free_context(&ctx->audio_decoder_context);
    ctx->audio_decoder = nullptr;
    avformat_close_input(&ctx->input_context);
    tag_title = tag_artist = tag_album = nullptr;
}
