// The conversion engine's whole public interface.
//
// All engine state lives in one process-wide record, AVConvert. The window
// writes the request fields, calls one engine function and reads the result
// fields; there is no other channel between the two. The engine is single
// instance: one probe or one batch at a time.
#pragma once

#include <atomic>
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/fifo.h>
#include <libswresample/swresample.h>
}

// Outcome byte of one batch entry.
enum FileStatus : uint8_t {
    FILE_STATUS_DONE = 1,
    FILE_STATUS_FAILED = 2,
    FILE_STATUS_PENDING = 255,
};

// Capacity of a batch (the size of the per-entry tables below).
inline constexpr int MAX_BATCH_FILES = 9999;

// The engine's context. Allocated once, zero-filled, never copied or freed.
// Fields that cross threads while a batch runs are atomics; current_index is
// stored with release ordering after the finished entry's final status and
// must be loaded with acquire ordering.
struct AVConvert {
    AVFormatContext *input_context;          // demuxer of the file being probed/converted
    AVCodecContext *audio_decoder_context;   // decoder context of the chosen stream (engine owned)
    const AVCodec *audio_decoder;            // decoder found for that stream, or NULL
    AVPacket *input_packet;                  // receives each packet read (engine owned)
    const AVOutputFormat *output_format;     // muxer guessed from the output path
    AVFormatContext *output_context;         // muxer of the current entry
    AVCodecContext *encoder_context;         // encoder of output_stream (engine owned)
    const AVCodec *encoder;                  // encoder chosen by audio_codec_id
    AVStream *output_stream;                 // the single audio stream of the output
    AVFifo *sample_fifos[2];                 // per-plane byte queues (slot 0 alone if interleaved)
    int32_t audio_codec_id;                  // probe: input codec; batch: requested output codec
    SwrContext *resampler;                   // only when decoded audio differs from encoder input
    int32_t audio_stream_index;              // chosen audio stream, -1 when none
    double position_seconds;                 // pts (s) of the last packet written this entry
    uint8_t *encode_buffer;                  // exactly one encoder frame of samples
    std::atomic<bool> stop_requested;        // set by the window to cancel
    const char *probe_path;                  // borrowed: file that probe_media_file opens
    char *input_paths[MAX_BATCH_FILES];      // owned copies: entry i's source
    char *output_paths[MAX_BATCH_FILES];     // owned copies: entry i's MP3
    std::atomic<uint8_t> file_status[MAX_BATCH_FILES];  // FileStatus of entry i
    std::atomic<int32_t> progress_percent;   // 0..100 of the current entry
    int64_t duration_seconds;                // probe: duration_us / 1000000 (negative if unknown)
    int64_t duration_us;                     // container duration (AV_TIME_BASE units)
    int32_t audio_bit_rate;                  // probe: input's; batch: requested output
    int32_t audio_sample_rate;               // probe: input's; batch: requested output
    int32_t audio_channels;                  // probe: input's; batch: requested output
    std::atomic<int32_t> current_index;      // -1 before start; == file_count at the end
    std::atomic<int32_t> file_count;         // entries in the batch, 0..MAX_BATCH_FILES
};

// The process-wide record; created with its idle values on the first call.
AVConvert *convert_context_get();

// Replaces entry i's input and output path with private copies, releasing the
// copies of an earlier batch. Both strings must be NUL-terminated UTF-8.
void convert_context_set_paths(AVConvert *ctx, int index, const char *input_path,
                               const char *output_path);

// Opens ctx->probe_path and reports its last audio stream and duration.
// 0: probed (also without an audio stream); -1: does not open as media;
// -2: stream analysis failed. The input is closed again on return.
int probe_media_file(AVConvert *ctx);

// Sets up entry current_index: input, decoder, output file, encoder, tags,
// header, resampler and queues. On failure the entry is FILE_STATUS_FAILED and
// everything acquired is released again.
bool prepare_entry(AVConvert *ctx);

// Releases the entry's objects in the fixed order (encoder, output, resampler
// and queues and working buffers, decoder, input); leaves every handle NULL.
void release_entry(AVConvert *ctx);

// Converts entries 0..file_count-1 on the calling thread. The caller has set
// the paths, file_count, the four output audio parameters, current_index = -1,
// stop_requested = false and progress_percent = 0. A file_count beyond
// MAX_BATCH_FILES converts nothing and ends at once with current_index =
// file_count.
void convert_batch(AVConvert *ctx);

// --- The sample pipeline between decoder and encoder -----------------------

// Result of handing one decoded frame to the queues.
enum class QueueResult { Continue, EndInput };

// Result of one encode-and-write step.
enum class WriteResult { Written, NoPacket, Failed };

// Converts a decoded frame to the encoder's format and appends it to the
// queues. EndInput: the entry's input must be treated as ended.
QueueResult queue_decoded_frame(AVConvert *ctx, const AVFrame *frame);

// Encodes and writes every whole encoder frame the queues hold.
void encode_ready_frames(AVConvert *ctx);

// Encodes the frame in encode_buffer (with_frame) or flushes (no frame), and
// writes the packet that comes out. Failed marks the entry FILE_STATUS_FAILED.
WriteResult encode_and_write_frame(AVConvert *ctx, bool with_frame);

// End of input: encodes what the queues still hold, the last frame padded
// with silence to a whole encoder frame.
void flush_sample_queue(AVConvert *ctx);

// Drains the encoder until it gives up no more packets (or a write fails).
void flush_encoder(AVConvert *ctx);
