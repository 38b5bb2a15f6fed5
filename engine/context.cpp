#include "engine/engine.h"

#include <cstdlib>
#include <cstring>

namespace {

AVConvert *g_context = nullptr;

char *copy_path(const char *path) {
    return path != nullptr ? strdup(path) : nullptr;
}

}  // namespace

AVConvert *convert_context_get() {
    if (g_context == nullptr) {
        // Value-initialisation zero-fills every field, the atomics included;
        // the record is far too large for the stack and is never freed.
        g_context = new AVConvert();
        g_context->probe_path = "";
        g_context->audio_stream_index = -1;
        g_context->current_index.store(-1, std::memory_order_relaxed);
        g_context->progress_percent.store(0, std::memory_order_relaxed);
        g_context->stop_requested.store(false, std::memory_order_relaxed);
    }
    return g_context;
}

void convert_context_set_paths(AVConvert *ctx, int index, const char *input_path,
                               const char *output_path) {
    if (ctx == nullptr || index < 0 || index >= MAX_BATCH_FILES) return;
    free(ctx->input_paths[index]);
    free(ctx->output_paths[index]);
    ctx->input_paths[index] = copy_path(input_path);
    ctx->output_paths[index] = copy_path(output_path);
}
