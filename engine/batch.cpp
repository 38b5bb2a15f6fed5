#include "engine/engine.h"
#include "engine/engine_state.h"

using namespace engine_state;

namespace {

void mark_failed(AVConvert *ctx, int32_t i) {
    ctx->file_status[i].store(FILE_STATUS_FAILED, std::memory_order_relaxed);
}

// Writes the trailer. The I/O layer buffers, so a file that could not be
// written (a full disk) usually shows only here, as the output's sticky
// error; such an output is incomplete and the entry must not count as done.
void finish_output(AVConvert *ctx, int32_t i) {
    AVFormatContext *output = ctx->output_context;
    const int trailer = av_write_trailer(output);
    if (!(output->oformat->flags & AVFMT_NOFILE) && (trailer < 0 || (output->pb != nullptr && output->pb->error < 0)))
        mark_failed(ctx, i);
}

// Hands every frame the decoder has ready to the pipeline.
QueueResult receive_frames(AVConvert *ctx) {
    while (avcodec_receive_frame(ctx->audio_decoder_context, decoded_frame) >= 0) {
        const QueueResult queued = queue_decoded_frame(ctx, decoded_frame);
        av_frame_unref(decoded_frame);
        if (queued == QueueResult::EndInput) return QueueResult::EndInput;
        encode_ready_frames(ctx);
    }
    return QueueResult::Continue;
}

// A packet that does not decode is skipped; its frames (if any) go on.
QueueResult decode_packet(AVConvert *ctx, const AVPacket *packet) {
    if (avcodec_send_packet(ctx->audio_decoder_context, packet) < 0) return QueueResult::Continue;
    return receive_frames(ctx);
}

// Reads, decodes and encodes entry i until its input ends, fails to read or
// a stop is requested, then finalises the output.
void convert_entry(AVConvert *ctx, int32_t i) {
    decoded_frame = av_frame_alloc();
    ctx->input_packet = av_packet_alloc();
    sample_counter = 0;
    if (decoded_frame == nullptr || ctx->input_packet == nullptr) {
        mark_failed(ctx, i);
        finish_output(ctx, i);
        return;
    }

    AVPacket *packet = ctx->input_packet;
    bool input_cut = false;  // the pipeline ended the input (out of memory)
    bool stopped = false;
    int read = av_read_frame(ctx->input_context, packet);
    while (read >= 0) {
        if (ctx->stop_requested.load(std::memory_order_relaxed)) {
            stopped = true;
            break;
        }
        ctx->progress_percent.store(progress_from_position(ctx->position_seconds, ctx->duration_us),
                                    std::memory_order_relaxed);
        if (packet->stream_index == ctx->audio_stream_index &&
            decode_packet(ctx, packet) == QueueResult::EndInput) {
            input_cut = true;
            break;
        }
        av_packet_unref(packet);
        read = av_read_frame(ctx->input_context, packet);
    }
    av_packet_unref(packet);

    // The end of the file is an end; any other read error leaves the output
    // incomplete, which must not be reported as converted.
    if (!stopped && !input_cut && read < 0 && read != AVERROR_EOF) mark_failed(ctx, i);

    // Decoder and resampler still hold audio at the end of the input.
    if (!input_cut && decode_packet(ctx, nullptr) == QueueResult::EndInput) input_cut = true;
    if (!input_cut) drain_resampler(ctx);

    flush_sample_queue(ctx);
    flush_encoder(ctx);
    finish_output(ctx, i);
}

}  // namespace

void convert_batch(AVConvert *ctx) {
    const int32_t count = ctx->file_count.load(std::memory_order_relaxed);
    // More entries than the tables hold cannot be a real list (the window
    // refuses them). Converting a cut-down list would leave current_index
    // short of file_count for ever, so such a batch converts and marks
    // nothing and ends at once where a caller waiting for the end looks.
    if (count > MAX_BATCH_FILES) {
        ctx->progress_percent.store(0, std::memory_order_relaxed);
        ctx->current_index.store(count, std::memory_order_release);
        return;
    }
    for (int32_t i = 0; i < count; ++i) ctx->file_status[i].store(FILE_STATUS_PENDING, std::memory_order_relaxed);
    ctx->progress_percent.store(0, std::memory_order_relaxed);
    ctx->current_index.store(0, std::memory_order_release);
    if (count <= 0) return;

    for (int32_t i = 0;; ++i) {
        ctx->position_seconds = 0;
        if (ctx->stop_requested.load(std::memory_order_relaxed)) return;
        if (prepare_entry(ctx)) {
            convert_entry(ctx, i);
            release_entry(ctx);
            if (!ctx->stop_requested.load(std::memory_order_relaxed) &&
                ctx->file_status[i].load(std::memory_order_relaxed) != FILE_STATUS_FAILED)
                ctx->file_status[i].store(FILE_STATUS_DONE, std::memory_order_relaxed);
        }
        // Publishes entry i's final status together with the new index.
        ctx->current_index.store(i + 1, std::memory_order_release);
        if (i + 1 >= count) return;
    }
}
