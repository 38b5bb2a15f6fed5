#include "joblist/file_probe.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

#include "engine/engine.h"

namespace joblist {

bool ProbedFile::usable() const {
    return status >= 0 && durationSeconds >= 0 && audioStreamIndex >= 0 &&
           audio_format_is_plausible(sampleRate, channels);
}

namespace {

// Probes path on ctx, a record of the caller's (each probe replaces what
// the one before found there).
ProbedFile probeWith(AVConvert *ctx, const std::string &path) {
    ctx->probe_path = path.c_str();
    ProbedFile result;
    result.status = probe_media_file(ctx);
    ctx->probe_path = "";
    if (result.status == -1) result.openFailure = ctx->probe_failure;
    if (result.status < 0) return result;
    result.durationUs = ctx->duration_us;
    result.durationSeconds = ctx->duration_seconds;
    result.audioStreamIndex = ctx->audio_stream_index;
    result.sampleRate = ctx->audio_sample_rate;
    result.channels = ctx->audio_channels;
    if (ctx->audio_decoder != nullptr) result.decoderName = ctx->audio_decoder->name;
    result.tags = trackTagsFrom(ctx->probe_tags);
    if (ctx->probe_cue_sheet != nullptr) result.cueSheet = ctx->probe_cue_sheet;
    result.codecId = ctx->audio_codec_id;
    result.bitRate = ctx->audio_bit_rate;
    result.format = ctx->probe_input_format;
    return result;
}

}  // namespace

ProbedFile probeFile(const std::string &path) {
    ConvertContextPtr ctx = convert_context_new();
    return probeWith(ctx.get(), path);
}

std::vector<ProbedFile> probeFiles(const std::vector<std::string> &paths) {
    std::vector<ProbedFile> results(paths.size());
    const int32_t count = static_cast<int32_t>(paths.size());
    std::atomic<int32_t> next{0};
    const auto work = [&] {
        // One record per thread: a record is large, and cleared page by
        // page when made.
        ConvertContextPtr ctx;
        for (int32_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            try {
                if (ctx == nullptr) ctx = convert_context_new();
                results[i] = probeWith(ctx.get(), paths[i]);
            } catch (const std::bad_alloc &) {
                results[i].openFailure = FAILURE_OUT_OF_MEMORY;  // refused, and the intake goes on
            }
        }
    };
    std::vector<std::jthread> threads;
    const int probes = std::min(effective_worker_count(0, count), descriptor_worker_limit());
    for (int w = 1; w < probes; ++w) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error &) {
            break;  // the threads that started (this one at least) probe every file
        }
    }
    work();
    return results;
}

}  // namespace joblist
