// The conversion engine's whole public interface.
//
// One process-wide record, AVConvert, is the channel between the window and
// the engine: the window writes the request fields, calls one engine function
// and reads the result fields. A batch converts several entries at once, each
// with its own working state (ConversionEntry); the record only describes the
// batch and shows its progress. One batch at a time per record; a probe may
// use a record of its own (convert_context_new) while others probe too.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/batch_settings.h"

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
    FILE_STATUS_SKIPPED = 3,  // not converted: the plan found its output in place
    FILE_STATUS_PENDING = 255,
};

// Why an entry failed; FAILURE_NONE for one that did not.
enum FailureReason : uint8_t {
    FAILURE_NONE = 0,
    FAILURE_OPEN_INPUT = 1,         // the input does not open as media
    FAILURE_NO_AUDIO = 2,           // the input has no audio stream
    FAILURE_NO_DECODER = 3,         // no decoder for its audio, or it does not open
    FAILURE_ENCODER_SETTINGS = 4,   // the encoder refused the output settings
    FAILURE_CREATE_OUTPUT = 5,      // the output file cannot be created
    FAILURE_WRITE = 6,              // a write error or a full disk
    FAILURE_READ = 7,               // a read error in the middle of the input
    FAILURE_NO_AUDIO_DECODED = 8,   // not one audio frame came out of the input
    FAILURE_IMPLAUSIBLE_FORMAT = 9, // a sample rate or channel count no real audio has
    FAILURE_OUT_OF_MEMORY = 10,
    FAILURE_DISK_FULL = 11,           // no space left (or the quota is used up)
    FAILURE_NO_OUTPUT_FOLDER = 12,  // the output folder is not there (or was removed meanwhile)
    FAILURE_NAME_TOO_LONG = 13,       // the file system refuses the output name's length
    FAILURE_TOO_MANY_OPEN_FILES = 14, // the process or the system has no descriptor left
    FAILURE_NO_PERMISSION = 15,       // the output folder may not be written to
    FAILURE_READ_ONLY = 16,           // the output folder is on a read-only file system
    FAILURE_INPUT_GONE = 17,          // the source was removed after it was added
    FAILURE_INPUT_EMPTY = 18,         // the source is an empty file
    FAILURE_NOT_REGULAR_FILE = 19,    // the source is a pipe, a device, a folder ...
    FAILURE_PATH_TOO_LONG = 20,       // the source's path is longer than the system opens (PATH_MAX)
};

// The reason in words (English), for logs and the command line.
const char *failure_reason_text(uint8_t reason);

// Capacity of a batch (the size of the per-entry tables below).
inline constexpr int MAX_BATCH_FILES = 9999;

// The engine's context. Allocated once, zero-filled, never copied or freed.
// Fields that cross threads while a batch runs are atomics; current_index is
// stored with release ordering after the finished entries' final status and
// must be loaded with acquire ordering.
//
// The handle fields (input_context ... encode_buffer) and position_seconds
// are the probe's working area. A batch never writes them: each entry's
// handles live in its own ConversionEntry, so during and after a batch they
// are NULL (and position_seconds and duration_us are left as they were).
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
    std::atomic<int32_t> progress_percent;   // 0..100 of entry current_index
    int64_t duration_seconds;                // probe: duration_us / 1000000 (negative if unknown)
    int64_t duration_us;                     // container duration (AV_TIME_BASE units)
    int32_t audio_bit_rate;                  // probe: input's; batch: requested output
    int32_t audio_sample_rate;               // probe: input's; batch: requested output
    int32_t audio_channels;                  // probe: input's; batch: requested output
    // -1 before start; the lowest entry not yet finished while running;
    // == file_count at the end (one past the highest entry started when stopped).
    std::atomic<int32_t> current_index;
    std::atomic<int32_t> file_count;         // entries in the batch, 0..MAX_BATCH_FILES
    // Entries converted at once: 0 = one per CPU this process may run on,
    // 1 = one after another, N = N at once (never more than entries).
    int32_t worker_count;
    // The whole batch's progress: entries with their final status, and the
    // mean percentage over all entries (a finished entry counts 100, one in
    // flight its own percentage, one not started 0).
    std::atomic<int32_t> files_finished;
    std::atomic<int32_t> overall_percent;
    // Output options, set once per batch like the other output parameters;
    // 0 everywhere is the plain output (title, artist and album; ID3v2.4;
    // constant bit rate audio_bit_rate).
    int32_t tag_mode;      // 0: title, artist, album; 1: every tag and the cover
    int32_t id3_version;   // 0 or 4: ID3v2.4; 3: ID3v2.3
    int32_t rate_control;  // 0: constant bit rate; 1: variable quality vbr_quality
    int32_t vbr_quality;   // 0 (best) .. 9, LAME's V scale
    // Entry i's outcome beyond its status, final with it: why it failed, and
    // the milliseconds of audio written to its output.
    std::atomic<uint8_t> failure_reason[MAX_BATCH_FILES];
    std::atomic<int64_t> written_ms[MAX_BATCH_FILES];
    // Owned copies: entry i's numbering stem (folder/name without extension):
    // when output_paths[i] is taken by the time the output is complete, the
    // output takes stem_0.mp3, stem_1.mp3 ... and output_paths[i] is replaced
    // by the name it got (read it once current_index has passed i). A failed
    // entry leaves no file; NULL: the output path without its extension.
    char *output_stems[MAX_BATCH_FILES];
    // Entry i's span of its source: from span_start[i] to span_end[i]
    // (exclusive), in units of 1/span_rate[i] second of the source's audio
    // counted from its first sample. The output holds exactly the samples of
    // the span, counted at the output's sample rate, so that spans which
    // meet (the tracks of a disc image) add up to the whole source, sample
    // for sample. span_rate 0: the whole file (the two positions are not
    // read); span_end 0: to the end of the file.
    int64_t span_start[MAX_BATCH_FILES];
    int64_t span_end[MAX_BATCH_FILES];
    int32_t span_rate[MAX_BATCH_FILES];
    // Owned: entry i's tags, standing in for every tag of its source (a cue
    // sheet's track); NULL: the source's own, as tag_mode says.
    AVDictionary *entry_tags[MAX_BATCH_FILES];
    // Probe: the input's embedded cue sheet (its "cuesheet" tag) as an owned
    // copy; NULL when it has none.
    char *probe_cue_sheet;
    // Owned copies: entry i's source as its output records it (its path
    // relative to the folder it was found under, see engine/source_record.h);
    // NULL: the output gets no record.
    char *record_sources[MAX_BATCH_FILES];
    // Entry i's ENTRY_* flags (below), set with the paths.
    uint8_t entry_flags[MAX_BATCH_FILES];
    // Entries started so far (handed to a worker); the files not yet started
    // are file_count - files_started.
    std::atomic<int32_t> files_started;
    // Probe: the tags of the file probed last, the container's with the
    // audio stream's added where the container has none (Ogg keeps its tags
    // on the stream); NULL without any. Owned; replaced by the next probe.
    AVDictionary *probe_tags;
    // Probe: why probe_media_file returned -1 (a FailureReason: the file
    // gone, empty, not a regular file, out of descriptors, not media).
    uint8_t probe_failure;
    // Loudness tags, set once per batch like the output options: 1 measures
    // every entry's audio on its way to the encoder and gives its MP3 the
    // ReplayGain 2.0 track values, and the MP3s of every album (the entries
    // with the same album number) the album values once the album's last
    // entry has ended; 0 none, and the source's own values are copied as
    // any other tag.
    int32_t replaygain;
    int32_t album_numbers[MAX_BATCH_FILES];  // entry i's album; negative: none
    // Entry i's track values as written into its tags (gain in dB, sample
    // peak with 1.0 as full scale), final with its status; NaN when it got
    // none (option off, failed, nothing measured).
    double track_gain_db[MAX_BATCH_FILES];
    double track_peak[MAX_BATCH_FILES];
    // Probe: the demuxer that opened the file probed last; NULL when it did
    // not open.
    const AVInputFormat *probe_input_format;
    // Entry i's demuxer as the probe of its source found it (see
    // BatchEntry::input_format); NULL: not known.
    const AVInputFormat *input_formats[MAX_BATCH_FILES];
};

// What the plan decided for an entry beyond its paths.
enum EntryFlag : uint8_t {
    // output_paths[i] is our own output of the same source: the new file
    // takes its place in one step. Anything else found there by then is
    // kept, and the output takes a free numbered name instead.
    ENTRY_REPLACE_OUTPUT = 1,
    // Nothing to do: the entry ends at once as FILE_STATUS_SKIPPED.
    ENTRY_SKIP = 2,
    // The source is MP3: its frames are copied as they are, not re-encoded
    // (an entry whose source is not MP3 fails to set up).
    ENTRY_COPY_AUDIO = 4,
};

// Frees a record made by convert_context_new, with its path copies.
struct ConvertContextDeleter {
    void operator()(AVConvert *ctx) const;
};
using ConvertContextPtr = std::unique_ptr<AVConvert, ConvertContextDeleter>;

// The process-wide record; created with its idle values on the first call.
AVConvert *convert_context_get();

// A record of its own with the idle values, for a probe that runs beside
// others (each probe thread its own record).
ConvertContextPtr convert_context_new();

// Replaces entry i's input and output path with private copies, releasing the
// copies of an earlier batch. Both strings must be NUL-terminated UTF-8.
void convert_context_set_paths(AVConvert *ctx, int index, const char *input_path,
                               const char *output_path);

// Opens ctx->probe_path and reports its last audio stream and duration.
// 0: probed (also without an audio stream); -1: does not open as media
// (probe_failure says why);
// -2: stream analysis failed. The input is closed again on return.
int probe_media_file(AVConvert *ctx);

// A part of a source: from `start` to `end` (exclusive) in units of 1/rate
// second (see AVConvert::span_start). rate 0: the whole source; end 0: to
// its end. A cue sheet's track is a span in CD frames (rate 75).
struct SourceSpan {
    int64_t start = 0;
    int64_t end = 0;
    int32_t rate = 0;
    bool whole() const { return rate <= 0; }
};

// A tag to write, key as FFmpeg's muxers name it ("title", "track" ...).
using TagList = std::vector<std::pair<std::string, std::string>>;

// One entry of a batch: its source and the file to write.
struct BatchEntry {
    std::string input;
    std::string output;
    std::string output_stem = {};  // see AVConvert::output_stems; "" for the output without its extension
    SourceSpan span = {};          // see AVConvert::span_start
    // Tags standing in for the source's own (see AVConvert::entry_tags);
    // empty: the source's.
    TagList tags = {};
    std::string record_source = {};  // see AVConvert::record_sources; "" for no record
    uint8_t flags = 0;               // EntryFlag bits
    int32_t album = -1;              // see AVConvert::album_numbers
    // The demuxer the probe of the source found (ProbedFile::format), so
    // that the conversion can skip work the probe has shown to be needless;
    // NULL: not known. The conversion is the same either way.
    const AVInputFormat *input_format = nullptr;
};

// Writes the batch description before convert_batch: every entry's paths,
// file_count, the output parameters and options (the record's int fields,
// filled from settings here and nowhere else), then the per-batch resets
// (current_index = -1, stop_requested = false, progress 0). False for more
// entries than MAX_BATCH_FILES, with an empty batch in the record
// (file_count 0, the same resets), so that a convert_batch after it
// converts nothing.
bool convert_batch_setup(AVConvert *ctx, const std::vector<BatchEntry> &entries, const BatchSettings &settings);

// The numbering rule of output names: stem + extension, then stem_0 +
// extension, stem_1 + extension ... (n < 0 gives the first). A name that
// would pass kMaxNameBytes loses the end of the stem's last component, cut
// at a UTF-8 character boundary, so that the number and the extension are
// always kept and the name always fits.
std::string numbered_output_path(const std::string &stem, long n, const std::string &extension = ".mp3");

// The longest file name (one path component) in bytes that ext4 and most
// Linux file systems take. FAT, exFAT and NTFS count 255 UTF-16 code units
// instead; no character takes more UTF-16 units than UTF-8 bytes, so a name
// within 255 bytes fits there too.
inline constexpr std::size_t kMaxNameBytes = 255;

// The sample rates real audio has. Below 1 kHz is no audio anyone converts,
// and a header claiming 1 Hz would have the resampler make 44,100 output
// samples of every input sample.
inline constexpr int kLowestSampleRate = 1000;
inline constexpr int kHighestSampleRate = 768000;

// A sample rate and channel count real audio can have (kLowestSampleRate to
// kHighestSampleRate, a channel count FFmpeg knows a layout for).
bool audio_format_is_plausible(int sample_rate, int channels);

// CPUs this process may run on (its affinity mask), at least 1.
int available_cpu_count();

// The number of entries a batch of `count` converts at once for a requested
// worker_count (0 automatic).
int effective_worker_count(int32_t requested, int32_t count);

// The most entries this process can convert at once with the descriptors
// its limit (RLIMIT_NOFILE) leaves it now; at least 1.
int descriptor_worker_limit();

// Converts entries 0..file_count-1, up to worker_count at once (fewer where
// the descriptors left or the threads the system gives do not allow as
// many); returns when
// every started entry has ended. The caller has filled the record with
// convert_batch_setup. A file_count beyond MAX_BATCH_FILES (or negative)
// converts nothing and ends at once with current_index = file_count.
void convert_batch(AVConvert *ctx);

// --- One entry, step by step (the batch runs these for every entry) --------

struct ConversionEntry;  // engine/conversion_entry.h

// Sets up the entry: input, decoder, output file, encoder, tags, header,
// resampler and queues. On failure the entry is marked failed and everything
// acquired is released again.
bool prepare_entry(ConversionEntry &entry);

// The end of the entry's output: writes the trailer and puts the file in
// place under the first free name (ConversionEntry::final_path). A failed
// entry's output, or one without a single audio frame, is left to be thrown
// away by release_entry; such an entry that was not stopped is failed.
void finish_entry_output(ConversionEntry &entry);

// Reads the entry's next input packet, as av_read_frame on its input
// (whose content may still be probed here first, engine/content_probe.h).
int read_input_packet(ConversionEntry &entry, AVPacket *packet);

// Releases the entry's objects in the fixed order (encoder, output, resampler
// and queues and working buffers, decoder, input); leaves every handle NULL.
void release_entry(ConversionEntry &entry);

// --- A span of the source (AVConvert::span_start) --------------------------

// Gives the entry its span, converted to samples at the entry's output rate.
void set_entry_span(ConversionEntry &entry, const SourceSpan &span);

// The span's length in AV_TIME_BASE units; one that runs to the end of the
// source is measured against the source's duration (unknown: negative).
int64_t span_duration_us(const ConversionEntry &entry, int64_t source_duration_us);

// Before the first packet: seeks the input to shortly before the span's
// start (the decoder and resampler settle on the audio before it, which is
// then dropped). An input that does not seek is read from its beginning.
void seek_to_span_start(ConversionEntry &entry);

// Result of placing the first decoded frame of a span.
enum class SpanPlacement { Placed, Rewind };

// Learns the span position from the first decoded frame's timestamp. Rewind:
// the seek went past the span's start, or the timestamp is unknown; the input
// must be read again from its beginning (rewind_span_input).
SpanPlacement place_span(ConversionEntry &entry, const AVFrame *frame);

// Seeks the input back to its beginning and empties the decoder, to count the
// span from the first sample. False when the input cannot go back.
bool rewind_span_input(ConversionEntry &entry);

// At the end of the input, before the resampler is drained: a span that runs
// to the end ends where the whole source would end at the output's rate
// (the resampler, started at the seek, could round the other way).
void end_span_at_input_end(ConversionEntry &entry);

// --- The sample pipeline between decoder and encoder -----------------------

// Result of handing one decoded frame to the queues.
enum class QueueResult { Continue, EndInput };

// Result of one encode-and-write step.
enum class WriteResult { Written, NoPacket, Failed };

// Converts a decoded frame to the encoder's format and appends it to the
// queues (of an entry with a span, only what lies inside it). EndInput: the
// entry's input must be treated as ended (the queues hold the span's end, or
// the pipeline cannot go on).
QueueResult queue_decoded_frame(ConversionEntry &entry, const AVFrame *frame);

// Encodes and writes every whole encoder frame the queues hold.
void encode_ready_frames(ConversionEntry &entry);

// Encodes the first `samples` samples (at most one frame) of encode_buffer,
// or flushes the encoder when samples is 0, and writes the packets that come
// out. Failed marks the entry failed.
WriteResult encode_and_write_frame(ConversionEntry &entry, int samples);

// End of input: encodes what the queues still hold. The samples that do not
// fill a whole frame go as one short last frame to an encoder that accepts
// it (AV_CODEC_CAP_SMALL_LAST_FRAME), padded with silence for any other.
void flush_sample_queue(ConversionEntry &entry);

// Drains the encoder until it gives up no more packets (or a write fails).
void flush_encoder(ConversionEntry &entry);

// Empties the resampler at the end of the input into the queues.
QueueResult drain_resampler(ConversionEntry &entry);

// position_seconds * 100 000 000 / duration_us, truncated, clamped to 0..100;
// 0 when the duration is unknown (0 or negative).
int32_t progress_from_position(double position_seconds, int64_t duration_us);
