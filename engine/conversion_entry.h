// The working state of one batch entry while it is converted: every FFmpeg
// handle the entry acquires, the sample pipeline's buffers and counters, and
// the entry's outcome. One object per entry in flight, so several entries can
// be converted at once on different threads; nothing here is shared.
// Private to the engine (and to its white-box tests).
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/ffmpeg_handles.h"
#include "engine/loudness.h"
#include "engine/pending_output.h"

class FolderCovers;

extern "C" {
#include <libavutil/samplefmt.h>
}

struct ConversionEntry {
    // --- What the entry converts, copied from the record when it starts ---
    int32_t index = -1;
    const char *input_path = nullptr;   // borrowed from the record's table
    const char *output_path = nullptr;  // borrowed from the record's table
    std::string output_stem;            // numbering: output_stem_0.mp3 ... when output_path is taken
    std::string record_source;          // what the output records as its source; "" for no record
    std::string record_settings;        // output_settings_text of the batch's settings
    uint8_t flags = 0;                  // EntryFlag bits
    int32_t codec_id = 0;
    int32_t bit_rate = 0;
    int32_t sample_rate = 0;
    int32_t channels = 0;
    // Output options, read back from the record's int fields
    // (AVConvert::tag_mode and the fields after it).
    TagMode tag_mode = TagMode::TitleArtistAlbum;
    Id3Version id3_version = Id3Version::V2_4;
    RateControl rate_control = RateControl::ConstantBitRate;
    int32_t vbr_quality = kBestVbrQuality;
    bool replaygain = false;
    // Threads of the audio decoder: 2 overlaps decoding with encoding when
    // entries run one at a time; with several entries at once every core is
    // already busy.
    int decoder_threads = 1;
    const std::atomic<bool> *stop_requested = nullptr;
    // Tags standing in for the source's own (AVConvert::entry_tags),
    // borrowed from the record; NULL: the source's.
    const AVDictionary *entry_tags = nullptr;

    // --- The span of the source the entry converts (AVConvert::span_start),
    // in samples at the output's rate counted from the source's first sample ---
    SourceSpan span;               // as the record gives it; rate 0: the whole source
    int64_t span_first = 0;        // the first sample kept
    int64_t span_end = -1;         // one past the last sample kept; -1: to the end
    // Position of the next sample the queues are offered, once the first
    // decoded frame has told it (span_placed).
    int64_t span_position = 0;
    // The same for the decoded audio at its own rate: where the input ends,
    // so that a span to the end is exactly as long as the resampled source.
    int64_t span_source_position = 0;
    int span_source_rate = 0;
    bool span_placed = false;
    bool span_sought = false;      // the input was sought to shortly before span_first
    bool span_rewound = false;     // ... and back to its beginning, as the seek went too far

    // --- Handles, released in this order: encoder, output, resampler and
    // queues and working buffers, decoder, input (release_entry) ---
    const AVCodec *encoder = nullptr;
    ffmpeg::CodecContextPtr encoder_context;
    const AVOutputFormat *output_format = nullptr;
    ffmpeg::OutputPtr output_context;
    AVStream *output_stream = nullptr;  // owned by output_context
    // The file output_context writes, unseen until it is put in place.
    std::unique_ptr<PendingOutput> pending_output;
    bool allow_unnamed_output = true;  // false: hidden named temporaries only
    // The cover picture (tag mode 1): a second, video stream of the output
    // carrying one attached picture, and that picture's packet, written
    // right after the header. Absent when the entry has no cover.
    AVStream *cover_stream = nullptr;  // owned by output_context
    // The batch's covers of source folders, shared by its entries; NULL:
    // the entry looks for its folder's cover itself.
    FolderCovers *covers = nullptr;
    ffmpeg::PacketPtr cover_packet;

    ffmpeg::ResamplerPtr resampler;
    ffmpeg::FifoPtr sample_fifos[2];  // per-plane byte queues (slot 0 alone if interleaved)
    ffmpeg::FramePtr decoded_frame;   // the frame the decoder fills, reused for every packet
    ffmpeg::FramePtr encoder_frame;   // handed to the encoder; its planes point into encode_buffer
    ffmpeg::PacketPtr output_packet;  // receives the encoder's packets
    ffmpeg::PacketPtr input_packet;   // receives each packet read from the input
    ffmpeg::BufferPtr encode_buffer;  // exactly one encoder frame of samples
    ffmpeg::SamplePlanesPtr resample_planes;  // resampler output, one plane per channel if planar
    int resample_linesize = 0;
    int resample_capacity = 0;  // samples per plane; only grows

    const AVCodec *audio_decoder = nullptr;
    ffmpeg::CodecContextPtr audio_decoder_context;
    ffmpeg::InputPtr input_context;
    int32_t audio_stream_index = -1;
    // The demuxer the probe of the source found (AVConvert::input_formats);
    // NULL: not known.
    const AVInputFormat *input_format_hint = nullptr;
    // The input's content is probed here before its first packet is read,
    // and the packets that probe read are handed on first (see
    // engine/content_probe.h and read_input_packet).
    bool content_probe_pending = false;
    std::deque<ffmpeg::PacketPtr> early_packets;

    // --- Pipeline values ---
    int bytes_per_sample = 0;  // of the encoder's sample format
    int frame_bytes = 0;       // one whole encoder frame, all channels
    // Samples handed to the encoder so far; the next frame's pts. 64-bit so
    // that entries beyond 2^31 samples (13.5 h at 44.1 kHz) keep increasing
    // timestamps.
    int64_t sample_counter = 0;
    // Samples that the packets written since the last one without a discard
    // count discard at the end (MP3 output only: see carry_end_discard).
    int64_t end_discard = 0;
    // The audio format the queues are fed from (the decoder's at set-up). A
    // decoder that changes format mid-stream gets the resampler rebuilt.
    int input_sample_rate = 0;
    int input_channels = 0;
    AVSampleFormat input_sample_format = AV_SAMPLE_FMT_NONE;

    // The input's title, artist and album, borrowed from its metadata while
    // the input is open; NULL when absent.
    const char *tag_title = nullptr;
    const char *tag_artist = nullptr;
    const char *tag_album = nullptr;

    // The input's stream that carries its cover (attached picture), -1 when none.
    int32_t cover_stream_index = -1;

    // The loudness of the audio handed to the encoder (loudness tags only).
    LoudnessMeasure loudness;

    // --- Progress and outcome ---
    double position_seconds = 0;  // pts (s) of the last packet written
    int64_t audio_packets_written = 0;
    std::string final_path;       // where the output was put in place; "" if nowhere
    int64_t duration_us = 0;      // container duration (AV_TIME_BASE units)
    bool encoder_out_of_memory = false;  // the encoder did not open for want of memory
    bool failed = false;          // a step failed; never cleared
    // A stop cut the entry short (during its set-up, or before the end of
    // its input); an entry that read its input to the end is not stopped,
    // whenever the stop came.
    bool stopped = false;
    uint8_t failure = FAILURE_NONE;  // why: the first failure's reason
    // The track values written into the output's tags; NaN when none were.
    double track_gain_db = NAN;
    double track_peak = NAN;

    // --- A segment of a split entry (see engine/split_entry.h) ---
    // When set, the encoder's packets go here instead of to a muxer (their
    // time stamps in the encoder's time base); false fails the entry.
    std::function<bool(AVPacket *)> packet_sink;
    // The MP3 encoder without its bit reservoir.
    bool without_reservoir = false;
    // The audio goes as far as the encoder's input (measured for loudness
    // when the measure is started) and is not encoded.
    bool measure_only = false;

    ConversionEntry() = default;
    // Entry `index` of the batch described in the record.
    ConversionEntry(const AVConvert &ctx, int32_t index);
    ~ConversionEntry();
    ConversionEntry(const ConversionEntry &) = delete;
    ConversionEntry &operator=(const ConversionEntry &) = delete;

    // Marks the entry failed; the first reason given is the one kept.
    void fail(FailureReason reason) {
        if (!failed) failure = reason;
        failed = true;
    }

    // Why writing the output failed: the reason its writer's error names
    // (a full disk ...), else a write error.
    FailureReason write_failure() const;

    bool has_span() const { return span.rate > 0; }
    // The queues hold the span's last sample: the input can end here.
    bool span_complete() const { return has_span() && span_placed && span_end >= 0 && span_position >= span_end; }

    bool stopping() const { return stop_requested != nullptr && stop_requested->load(std::memory_order_relaxed); }
};
