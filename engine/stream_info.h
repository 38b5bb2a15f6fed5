// Opening an input: what the demuxer's header leaves open is filled in by
// avformat_find_stream_info, which reads and decodes the start of the file
// (most of the cost of opening a short WAV). Inputs whose header already
// says everything the conversion needs skip it. Private to the engine.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

// avformat_find_stream_info, unless the header describes every stream
// completely: a WAV, Wave64 or AIFF file of one PCM audio stream with its
// rate, channels and length. Its result (>= 0 fine).
int find_stream_info_unless_known(AVFormatContext *input);

// Whether find_stream_info_unless_known leaves the input alone: its header
// describes every stream completely.
bool stream_info_is_known(const AVFormatContext *input);

// The input's duration (AV_TIME_BASE units): the container's, else the
// longest stream's; AV_NOPTS_VALUE when neither is known.
int64_t input_duration_us(const AVFormatContext *input);
