// Working values of the entry being converted, shared by the entry set-up,
// the batch loop and the sample pipeline. Private to the engine (and to its
// white-box tests); one batch at a time.
#pragma once

#include <cstdint>

#include "engine/engine.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace engine_state {

// The frame the audio decoder fills, reused for every packet of the entry.
extern AVFrame *decoded_frame;
// The frame handed to the encoder; its planes point into encode_buffer.
extern AVFrame *encoder_frame;
// Receives the encoder's packets, reused for every packet of the entry.
extern AVPacket *output_packet;

// Output buffer of the resampler, one plane per channel for a planar format.
extern uint8_t **resample_planes;
extern int resample_linesize;
extern int resample_capacity;  // samples per plane; only grows

extern int bytes_per_sample;  // of the encoder's sample format
extern int frame_bytes;       // one whole encoder frame, all channels

// Samples handed to the encoder so far in this entry; the next frame's pts.
// 64-bit so that entries beyond 2^31 samples (13.5 h at 44.1 kHz) keep
// increasing timestamps.
extern int64_t sample_counter;

// The input's title, artist and album (borrowed from its metadata while the
// input is open), NULL when absent.
extern const char *tag_title;
extern const char *tag_artist;
extern const char *tag_album;

// The audio format the queues are fed from (the decoder's at set-up). A
// decoder that changes format mid-stream gets the resampler rebuilt for it.
extern int input_sample_rate;
extern int input_channels;
extern AVSampleFormat input_sample_format;

}  // namespace engine_state

// Frees the working values above (not the tags, which the input owns).
void release_working_values();

// Empties the resampler at the end of the input into the queues.
QueueResult drain_resampler(AVConvert *ctx);

// position_seconds * 100 000 000 / duration_us, truncated, clamped to 0..100;
// 0 when the duration is unknown (0 or negative).
int32_t progress_from_position(double position_seconds, int64_t duration_us);
