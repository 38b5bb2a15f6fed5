/*
 * Copies a planned batch and its settings into the shared record the conversion works from, and
 * holds small helpers for failure texts, output names, audio formats and worker counts. The set-up
 * writes the entries first, then the settings, and last resets the progress counters, ending with
 * a release store. The helpers keep no state of their own and can be called in any order.
 */
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
}

#include "engine/engine.h"

// The settings header includes no FFmpeg and so writes the codec id as a bare number; the build
// stops here if the two ever differ.
static_assert(BatchSettings{}.codec_id == AV_CODEC_ID_MP3, "the settings' default output is MP3");

// Returns false, with an empty batch in the record, when there are more entries than it has slots
// for. The strings and tags are copied, so the caller may drop entries afterwards.
bool convert_batch_setup(AVConvert *ctx, const std::vector<BatchEntry> &entries, const BatchSettings &settings) {
    if (entries.size() > static_cast<size_t>(MAX_BATCH_FILES)) {
        // Refused, and the earlier batch gone from the record: a
        // convert_batch after this converts nothing.
        ctx->file_count.store(0, std::memory_order_relaxed);
        ctx->stop_requested.store(false, std::memory_order_relaxed);
        ctx->progress_percent.store(0, std::memory_order_relaxed);
        ctx->files_finished.store(0, std::memory_order_relaxed);
        ctx->files_started.store(0, std::memory_order_relaxed);
        ctx->overall_percent.store(0, std::memory_order_relaxed);
        ctx->current_index.store(-1, std::memory_order_release);
        return false;
    }
    const int32_t count = static_cast<int32_t>(entries.size());
    // Slots from count upward are not touched: after a batch of 5, a batch of 2 leaves the strings
    // of slots 2 to 4 in place until a later batch reuses or frees them.
    for (int32_t i = 0; i < count; ++i) {
        convert_context_set_paths(ctx, i, entries[i].input.c_str(), entries[i].output.c_str());
        // The record owns this string, so the earlier batch's copy is freed before the pointer is
        // overwritten. Null stands for no stem.
        free(ctx->output_stems[i]);
        ctx->output_stems[i] = entries[i].output_stem.empty() ? nullptr : strdup(entries[i].output_stem.c_str());
        const SourceSpan &span = entries[i].span;
        // A whole source is stored as three zeros; otherwise negative bounds are raised to 0.
        ctx->span_rate[i] = span.whole() ? 0 : span.rate;
        ctx->span_start[i] = span.whole() ? 0 : std::max<int64_t>(span.start, 0);
        ctx->span_end[i] = span.whole() ? 0 : std::max<int64_t>(span.end, 0);
        // Freeing also sets the pointer to null, so the tags start from an empty dictionary. With
        // flags 0 a repeated key replaces the earlier value.
        av_dict_free(&ctx->entry_tags[i]);
        for (const auto &[key, value] : entries[i].tags) av_dict_set(&ctx->entry_tags[i], key.c_str(), value.c_str(), 0);
        free(ctx->record_sources[i]);
        ctx->record_sources[i] = entries[i].record_source.empty() ? nullptr : strdup(entries[i].record_source.c_str());
        ctx->entry_flags[i] = entries[i].flags;
        ctx->album_numbers[i] = entries[i].album;
        ctx->input_formats[i] = entries[i].input_format;
    }
    ctx->file_count.store(count, std::memory_order_relaxed);
    // The planning choices, such as existing_output and name_pattern, are not copied into the
    // record here.
    ctx->audio_codec_id = settings.codec_id;
    ctx->audio_bit_rate = settings.bit_rate;
    ctx->audio_sample_rate = settings.sample_rate;
    ctx->audio_channels = settings.channels;
    ctx->worker_count = settings.worker_count;
    ctx->tag_mode = static_cast<int32_t>(settings.tag_mode);
    ctx->id3_version = static_cast<int32_t>(settings.id3_version);
    ctx->rate_control = static_cast<int32_t>(settings.rate_control);
    ctx->vbr_quality = settings.vbr_quality;
    ctx->replaygain = settings.replaygain ? 1 : 0;
    ctx->stop_requested.store(false, std::memory_order_relaxed);
    ctx->progress_percent.store(0, std::memory_order_relaxed);
    ctx->files_finished.store(0, std::memory_order_relaxed);
    ctx->overall_percent.store(0, std::memory_order_relaxed);
    ctx->files_started.store(0, std::memory_order_relaxed);
    // Kept last: a thread that reads this -1 with acquire order also sees the writes above,
    // including the relaxed ones.
    ctx->current_index.store(-1, std::memory_order_release);
    return true;
}

const char *failure_reason_text(uint8_t reason) {
    switch (reason) {
    case FAILURE_NONE: return "";
    case FAILURE_OPEN_INPUT: return "cannot open the input";
    case FAILURE_NO_AUDIO: return "no audio stream";
    case FAILURE_NO_DECODER: return "no decoder for its audio";
    case FAILURE_ENCODER_SETTINGS: return "the encoder refused the settings";
    case FAILURE_CREATE_OUTPUT: return "cannot create the output file";
    case FAILURE_WRITE: return "write error or disk full";
    case FAILURE_READ: return "read error in the middle of the file";
    case FAILURE_NO_AUDIO_DECODED: return "no audio decoded";
    case FAILURE_IMPLAUSIBLE_FORMAT: return "implausible audio format";
    case FAILURE_OUT_OF_MEMORY: return "out of memory";
    case FAILURE_DISK_FULL: return "disk full";
    case FAILURE_NO_OUTPUT_FOLDER: return "the output folder does not exist";
    case FAILURE_NAME_TOO_LONG: return "output name too long for the file system";
    case FAILURE_TOO_MANY_OPEN_FILES: return "too many open files";
    case FAILURE_NO_PERMISSION: return "no permission to write to the output folder";
    case FAILURE_READ_ONLY: return "the output folder is read-only";
    case FAILURE_INPUT_GONE: return "the file no longer exists";
    case FAILURE_INPUT_EMPTY: return "empty file";
    case FAILURE_NOT_REGULAR_FILE: return "not a regular file";
    case FAILURE_PATH_TOO_LONG: return "path too long";
    }
    // Reached for a value without a case above, so the caller gets a text for every number.
    return "failed";
}

// A negative n adds no number. Only the last path component is shortened, and the suffix stays
// intact: if kMaxNameBytes were 10, "out/abcdefgh", 2 and ".mp3" would give "out/abcd_2.mp3".
std::string numbered_output_path(const std::string &stem, long n, const std::string &extension) {
    const std::string suffix = (n < 0 ? std::string() : "_" + std::to_string(n)) + extension;
    const std::size_t slash = stem.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t end = stem.size();
    if (end - nameStart + suffix.size() > kMaxNameBytes) {
        end = nameStart + (suffix.size() < kMaxNameBytes ? kMaxNameBytes - suffix.size() : 0);
        // Never in the middle of a character: back over continuation bytes.
        while (end > nameStart && (static_cast<unsigned char>(stem[end]) & 0xC0) == 0x80) --end;
    }
    return stem.substr(0, end) + suffix;
}

// FFmpeg's default layout for a channel count it has no standard layout for has unspecified order,
// which is how odd counts are turned down.
bool audio_format_is_plausible(int sample_rate, int channels) {
    if (sample_rate < kLowestSampleRate || sample_rate > kHighestSampleRate || channels <= 0) return false;
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    const bool known = layout.order != AV_CHANNEL_ORDER_UNSPEC;
    av_channel_layout_uninit(&layout);
    return known;
}

int available_cpu_count() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the CPUs in this process's affinity mask, which can be fewer than the machine has;
    // one is assumed when the mask cannot be read.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

// Zero or a negative request means automatic. With 8 CPUs, a request of 0 for 3 entries gives 3;
// an empty batch still gives 1.
int effective_worker_count(int32_t requested, int32_t count) {
    const int wanted = requested > 0 ? requested : available_cpu_count();
    return std::max(1, std::min<int>(wanted, count));
}
