// Opening an audio decoder on a number of threads, as every path that
// decodes does (an entry in one piece, a split entry's segments, its shared
// decode and its loudness scan). Private to the engine.
#pragma once

#include "engine/engine.h"
#include "engine/ffmpeg_handles.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

// Makes `context` a decoder for `codec` set up from `parameters`, and opens
// it on `threads` threads. Decoder threads that cannot start (EAGAIN from a
// process or address-space limit) leave the decoding to the caller's thread:
// it is opened once more on one. 0, or FFmpeg's error (AVERROR(ENOMEM) where
// a context could not be made).
int open_audio_decoder(ffmpeg::CodecContextPtr &context, const AVCodec *codec, const AVCodecParameters *parameters,
                       AVRational packet_time_base, int threads);

// Why an entry fails when open_audio_decoder gave `error`.
FailureReason decoder_open_failure(int error);
