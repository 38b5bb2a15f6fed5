/*
 * Reads a media file's audio parameters, tags, cue sheet and duration into the AVConvert context
 * and closes the file again without decoding any audio. Results of an earlier probe are cleared
 * first, so one context can be probed repeatedly. The input and decoder contexts live only during
 * the call; the tags and the cue sheet stay owned by ctx until the next probe.
 */
#include <syslog.h>

#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "engine/source_file.h"
#include "engine/stream_info.h"

// Returns 0 on success, -1 when the file does not open (reason in probe_failure) and -2 when its
// streams cannot be read. A file without audio still returns 0, with audio_stream_index at -1.
int probe_media_file(AVConvert *ctx) {
    ctx->audio_stream_index = -1;
    av_dict_free(&ctx->probe_tags);
    ctx->audio_decoder_context = nullptr;
    ctx->audio_decoder = nullptr;
    free(ctx->probe_cue_sheet);
    ctx->probe_cue_sheet = nullptr;

    ctx->probe_input_format = nullptr;
    ctx->probe_failure = open_source_file(&ctx->input_context, ctx->probe_path, nullptr, nullptr);
    if (ctx->probe_failure != FAILURE_NONE) {
        syslog(LOG_NOTICE, "open failed");
        return -1;
    }
    if (find_stream_info_unless_known(ctx->input_context) < 0) {
        close_source_file(&ctx->input_context);
        return -2;
    }

    AVFormatContext *input = ctx->input_context;
    // Demuxer descriptions are static in libavformat, so this pointer outlives the closed input.
    ctx->probe_input_format = input->iformat;
    // The loop has no break, so the last audio stream wins: with audio, video, audio the index
    // becomes 2.
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            ctx->audio_stream_index = static_cast<int32_t>(i);
    }

    if (ctx->audio_stream_index < 0) {
        syslog(LOG_NOTICE, "not find audio track");
        ctx->audio_codec_id = 0;
        ctx->audio_sample_rate = 0;
        ctx->audio_channels = 0;
        ctx->audio_bit_rate = 0;
    } else {
        const AVCodecParameters *par = input->streams[ctx->audio_stream_index]->codecpar;
        ctx->audio_decoder = avcodec_find_decoder(par->codec_id);
        // The parameters are read back from an opened decoder context; a
        // missing decoder or one that does not open still probes.
        ctx->audio_decoder_context = avcodec_alloc_context3(ctx->audio_decoder);
        AVCodecContext *decoder = ctx->audio_decoder_context;
        if (decoder != nullptr && avcodec_parameters_to_context(decoder, par) >= 0) {
            if (ctx->audio_decoder != nullptr) (void)avcodec_open2(decoder, ctx->audio_decoder, nullptr);
            ctx->audio_codec_id = decoder->codec_id;
            ctx->audio_sample_rate = decoder->sample_rate;
            ctx->audio_channels = decoder->ch_layout.nb_channels;
            ctx->audio_bit_rate = static_cast<int32_t>(decoder->bit_rate);
        } else {
            ctx->audio_codec_id = par->codec_id;
            ctx->audio_sample_rate = par->sample_rate;
            ctx->audio_channels = par->ch_layout.nb_channels;
            ctx->audio_bit_rate = static_cast<int32_t>(par->bit_rate);
        }
        syslog(LOG_NOTICE, "abitrate:%d", ctx->audio_bit_rate);
    }

    // A disc image may carry the sheet of its tracks (FLAC's CUESHEET
    // comment, APE's and WavPack's Cuesheet item).
    if (const AVDictionaryEntry *sheet = av_dict_get(input->metadata, "cuesheet", nullptr, 0); sheet != nullptr)
        ctx->probe_cue_sheet = strdup(sheet->value);
    // Container tags go in first and stream tags only fill gaps: a title present in both keeps the
    // container's value.
    av_dict_copy(&ctx->probe_tags, input->metadata, 0);
    if (ctx->audio_stream_index >= 0)
        av_dict_copy(&ctx->probe_tags, input->streams[ctx->audio_stream_index]->metadata, AV_DICT_DONT_OVERWRITE);

    ctx->duration_us = input_duration_us(input);
    syslog(LOG_NOTICE, "get file duration:%lld", static_cast<long long>(ctx->duration_us));
    // Whole seconds, rounded toward zero: 2999999 us gives 2.
    ctx->duration_seconds = ctx->duration_us / 1000000;

    avcodec_free_context(&ctx->audio_decoder_context);
    close_source_file(&ctx->input_context);
    return 0;
}
