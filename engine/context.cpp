/*
 * Creates and frees the records and replaces their path copies. The shared record is built on
 * first request and kept, while separate ones belong to a smart pointer whose deleter releases
 * their strings and tags. Both kinds start from the same idle values.
 */
#include "engine/engine.h"

#include <cstdlib>
#include <cstring>

namespace {

AVConvert *g_context = nullptr;

char *copy_path(const char *path) {
    return path != nullptr ? strdup(path) : nullptr;
}

// Value-initialisation zero-fills every field, the atomics included; the
// record is far too large for the stack.
AVConvert *new_idle_record() {
    AVConvert *ctx = new AVConvert();
    ctx->probe_path = "";
    // Zero would name a real stream, and likewise a real entry below.
    ctx->audio_stream_index = -1;
    ctx->current_index.store(-1, std::memory_order_relaxed);
    ctx->progress_percent.store(0, std::memory_order_relaxed);
    ctx->stop_requested.store(false, std::memory_order_relaxed);
    return ctx;
}

}  // namespace

AVConvert *convert_context_get() {
    // The process-wide record is never freed.
    if (g_context == nullptr) g_context = new_idle_record();
    return g_context;
}

ConvertContextPtr convert_context_new() { return ConvertContextPtr(new_idle_record()); }

void ConvertContextDeleter::operator()(AVConvert *ctx) const {
    // Covers the whole table, not file_count, as an earlier, larger batch may have left copies
    // further up.
    for (int i = 0; i < MAX_BATCH_FILES; ++i) {
        free(ctx->input_paths[i]);
        free(ctx->output_paths[i]);
        free(ctx->output_stems[i]);
        av_dict_free(&ctx->entry_tags[i]);
        free(ctx->record_sources[i]);
    }
    free(ctx->probe_cue_sheet);
    av_dict_free(&ctx->probe_tags);
    delete ctx;
}

void convert_context_set_paths(AVConvert *ctx, int index, const char *input_path,
                               const char *output_path) {
    if (ctx == nullptr || index < 0 || index >= MAX_BATCH_FILES) return;
    // The old copies go first, so the arguments must not point into them.
    free(ctx->input_paths[index]);
    free(ctx->output_paths[index]);
    ctx->input_paths[index] = copy_path(input_path);
    ctx->output_paths[index] = copy_path(output_path);
}
