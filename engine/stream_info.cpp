/*
 * Spares an input the decoding probe when its header suffices, and works out an input's length.
 * One predicate backs both the query and the probing call, so the two agree as long as the
 * header's fields have not changed in between.
 */
#include "engine/stream_info.h"

#include <algorithm>
#include <cstring>

namespace {

bool header_is_complete(const AVFormatContext *input) {
    if (input->iformat == nullptr || input->nb_streams != 1) return false;
    const char *name = input->iformat->name;
    if (strcmp(name, "wav") != 0 && strcmp(name, "w64") != 0 && strcmp(name, "aiff") != 0) return false;
    const AVStream *stream = input->streams[0];
    const AVCodecParameters *par = stream->codecpar;
    // The PCM codecs: a fixed sample format each, nothing to learn by decoding.
    const bool pcm = par->codec_id >= AV_CODEC_ID_FIRST_AUDIO && par->codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
    return par->codec_type == AVMEDIA_TYPE_AUDIO && pcm && par->sample_rate > 0 && par->ch_layout.nb_channels > 0 &&
           stream->duration > 0 && stream->time_base.num > 0;
}

}  // namespace

bool stream_info_is_known(const AVFormatContext *input) { return header_is_complete(input); }

int find_stream_info_unless_known(AVFormatContext *input) {
    if (header_is_complete(input)) return 0;
    return avformat_find_stream_info(input, nullptr);
}

int64_t input_duration_us(const AVFormatContext *input) {
    if (input->duration != AV_NOPTS_VALUE) return input->duration;
    int64_t longest = AV_NOPTS_VALUE;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream *stream = input->streams[i];
        if (stream->duration <= 0 || stream->duration == AV_NOPTS_VALUE) continue;
        // AV_NOPTS_VALUE is the smallest int64_t, so the first usable length wins the max, and the
        // value survives only when no stream has one. A duration of 441000 in a time base of
        // 1/44100 becomes 10000000.
        longest = std::max(longest, av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q));
    }
    return longest;
}
