#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content_probe.h"
#include "engine/decoder_open.h"
#include "engine/conversion_entry.h"
#include "engine/engine.h"
#include "engine/folder_covers.h"
#include "engine/entry_steps.h"
#include "engine/source_record.h"
#include "engine/replaygain_tags.h"
#include "engine/stream_copy.h"
#include "engine/tag_rewrite.h"
#include "engine/stream_info.h"

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace {

struct OutputCodec {
    AVCodecID id;
    AVSampleFormat sample_format;
    int64_t minimum_bit_rate;
};

// The output codecs the set-up knows; any other id fails the entry.
constexpr OutputCodec kOutputCodecs[] = {
    {AV_CODEC_ID_MP3, AV_SAMPLE_FMT_S32P, 0},
    {AV_CODEC_ID_AAC, AV_SAMPLE_FMT_S16, 128000},
    {AV_CODEC_ID_VORBIS, AV_SAMPLE_FMT_FLTP, 0},
    {AV_CODEC_ID_WMAV2, AV_SAMPLE_FMT_FLTP, 0},
};

const OutputCodec *find_output_codec(int32_t codec_id) {
    for (const OutputCodec &row : kOutputCodecs)
        if (row.id == codec_id) return &row;
    return nullptr;
}

bool stop_entry(ConversionEntry &entry) {
    entry.stopped = true;
    release_entry(entry);
    return false;
}

bool fail_entry(ConversionEntry &entry, FailureReason reason) {
    entry.fail(reason);
    release_entry(entry);
    return false;
}

const char *tag_value(const AVDictionary *metadata, const char *key) {
    // Flags 0: the key match ignores case, so "TITLE" (as Vorbis comments
    // are read) is found as well.
    const AVDictionaryEntry *entry = av_dict_get(metadata, key, nullptr, 0);
    return entry != nullptr ? entry->value : nullptr;
}

// Keys that describe the source file rather than the recording; every tag
// mode leaves them behind. The encoder of the source is not ours, a gapless
// note (iTunSMPB) describes the source's padding, the rest is container
// bookkeeping.
constexpr const char *kSourceFileKeys[] = {"encoder", "major_brand", "minor_version", "compatible_brands",
                                           "creation_time", "iTunSMPB", "iTunNORM", kSourceRecordKey};
// On an audio stream also its bookkeeping: mp4 handler and language codes,
// Matroska's per-stream duration.
constexpr const char *kStreamOnlyKeys[] = {"handler_name", "vendor_id", "language", "duration"};

template <size_t N>
bool key_in(const char *key, const char *const (&keys)[N]) {
    for (const char *candidate : keys)
        if (av_strcasecmp(key, candidate) == 0) return true;
    return false;
}

// Copies every tag of `from` that `to` does not hold yet (keys compared
// without regard to case, so a container's "TITLE" and a stream's "title"
// give one tag).
void merge_tags(AVDictionary **to, const AVDictionary *from, bool stream) {
    const AVDictionaryEntry *tag = nullptr;
    while ((tag = av_dict_get(from, "", tag, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
        if (key_in(tag->key, kSourceFileKeys) || (stream && key_in(tag->key, kStreamOnlyKeys))) continue;
        av_dict_set(to, tag->key, tag->value, AV_DICT_DONT_OVERWRITE);
    }
}

// The tags given for the entry, in place of its source's: all of them with
// every tag, else the plain set (title, artist, album) and the track number.
void copy_entry_tags(AVDictionary **to, const AVDictionary *from, TagMode tag_mode) {
    static const char *const kPlainKeys[] = {"title", "artist", "album", "track"};
    const AVDictionaryEntry *tag = nullptr;
    while ((tag = av_dict_get(from, "", tag, AV_DICT_IGNORE_SUFFIX)) != nullptr)
        if (tag_mode == TagMode::AllTagsAndCover || key_in(tag->key, kPlainKeys)) av_dict_set(to, tag->key, tag->value, 0);
}


// The input's first attached picture in a codec the output can carry, -1
// when none. A video stream that is not an attached picture is no cover.
int32_t find_attached_picture(const AVFormatContext *input) {
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream *stream = input->streams[i];
        if ((stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && stream->attached_pic.size > 0 &&
            is_cover_codec(stream->codecpar->codec_id))
            return static_cast<int32_t>(i);
    }
    return -1;
}


// Adds the output's cover stream with the picture's parameters and keeps the
// picture's packet (bytes as they are) for after the header. The source is
// the input's attached picture, else a picture file beside the input. False
// only on a failure that must fail the entry (no memory); no cover is fine.
bool add_cover_stream(ConversionEntry &entry) {
    const AVCodecParameters *parameters = nullptr;
    const AVDictionary *picture_tags = nullptr;
    std::shared_ptr<const FolderCover> folder_cover;
    entry.cover_packet.reset(av_packet_alloc());
    if (entry.cover_packet == nullptr) return false;

    if (entry.cover_stream_index >= 0) {
        const AVStream *picture = entry.input_context->streams[entry.cover_stream_index];
        if (av_packet_ref(entry.cover_packet.get(), &picture->attached_pic) < 0) return false;
        parameters = picture->codecpar;
        picture_tags = picture->metadata;
    } else {
        // The folder's picture, shared with the other entries of the folder.
        std::string folder = std::filesystem::path(entry.input_path).parent_path().string();
        if (folder.empty()) folder = ".";
        FolderCovers own;  // an entry converted on its own (tests) looks for itself
        folder_cover = (entry.covers != nullptr ? entry.covers : &own)->of(folder);
        if (folder_cover == nullptr || av_packet_ref(entry.cover_packet.get(), folder_cover->packet.get()) < 0) {
            entry.cover_packet.reset();
            return folder_cover == nullptr;
        }
        parameters = folder_cover->parameters.get();
    }

    entry.cover_stream = avformat_new_stream(entry.output_context.get(), nullptr);
    if (entry.cover_stream == nullptr || avcodec_parameters_copy(entry.cover_stream->codecpar, parameters) < 0)
        return false;
    entry.cover_stream->codecpar->codec_tag = 0;
    entry.cover_stream->disposition = AV_DISPOSITION_ATTACHED_PIC;
    // The APIC frame's description ("title") and picture type ("comment")
    // come from the stream's tags; a picture of unknown type is the front cover.
    if (picture_tags != nullptr) av_dict_copy(&entry.cover_stream->metadata, picture_tags, 0);
    av_dict_set(&entry.cover_stream->metadata, "comment", "Cover (front)", AV_DICT_DONT_OVERWRITE);
    AVPacket *packet = entry.cover_packet.get();
    packet->stream_index = entry.cover_stream->index;
    packet->pts = packet->dts = 0;
    packet->flags |= AV_PKT_FLAG_KEY;
    return true;
}

// The record of the source and the settings, taken from the source as it is
// read now. False when the source cannot be read for its fingerprint.
bool add_source_record(ConversionEntry &entry, AVDictionary **metadata) {
    if (entry.record_source.empty()) return true;
    SourceRecord record;
    record.source = entry.record_source;
    record.settings = entry.record_settings;
    if (!read_source_fingerprint(entry.input_path, true, record)) return false;
    return av_dict_set(metadata, kSourceRecordKey, source_record_text(record).c_str(), 0) >= 0;
}

void default_layout_if_unspecified(AVChannelLayout *layout) {
    if (layout->order == AV_CHANNEL_ORDER_UNSPEC || layout->nb_channels == 0) {
        const int channels = layout->nb_channels;
        av_channel_layout_uninit(layout);
        av_channel_layout_default(layout, channels);
    }
}

bool is_mp3_muxer(const AVOutputFormat *format) { return strcmp(format->name, "mp3") == 0; }

// The source's loudness values describe the source; with loudness tags on,
// the MP3 gets its own instead.
void drop_replaygain_tags(AVDictionary **metadata) {
    std::vector<std::string> keys;
    const AVDictionaryEntry *tag = nullptr;
    while ((tag = av_dict_get(*metadata, "", tag, AV_DICT_IGNORE_SUFFIX)) != nullptr)
        if (is_replaygain_key(tag->key)) keys.emplace_back(tag->key);
    for (const std::string &key : keys) av_dict_set(metadata, key.c_str(), nullptr, 0);
}

// The track values, measured on the audio handed to the encoder, go into
// the tag of the MP3 while nobody sees it yet: in place, into the room its
// padding keeps for them. False when they could not be written.
bool write_track_values(ConversionEntry &entry) {
    entry.loudness.finish();
    if (!entry.loudness.usable()) return true;  // nothing measured: no values
    const ReplayGainValues values = replaygain_values(entry.loudness);
    avio_flush(entry.pending_output->io());
    if (entry.pending_output->io()->error < 0 ||
        !write_user_texts_in_place(entry.pending_output->descriptor(), track_texts(values)))
        return false;
    entry.track_gain_db = replaygain_text_value(replaygain_gain_text(values.gain_db));
    entry.track_peak = replaygain_text_value(replaygain_peak_text(values.peak));
    return true;
}

bool needs_resampler(const AVCodecContext *decoder, const AVCodecContext *encoder) {
    return decoder->sample_rate != encoder->sample_rate ||
           decoder->ch_layout.nb_channels != encoder->ch_layout.nb_channels ||
           decoder->sample_fmt != encoder->sample_fmt;
}

// FAILURE_NONE once the input and its decoder are open.
FailureReason open_input(ConversionEntry &entry) {
    AVFormatContext *opened = nullptr;
    // A WAV file (as its probe found it) has its content probed here, for
    // less than libavformat's probe costs; a whole one only, as read from its
    // beginning.
    bool own_probe = !entry.has_span() && !(entry.flags & ENTRY_COPY_AUDIO) &&
                     content_probe_is_ours(entry.input_format_hint);
    AVDictionary *options = nullptr;
    if (own_probe) limit_content_probe(&options);
    FailureReason why = open_source_file(&opened, entry.input_path, nullptr, own_probe ? &options : nullptr);
    av_dict_free(&options);
    if (why == FAILURE_NONE && own_probe && !content_probe_applies(opened)) {
        close_source_file(&opened);
        own_probe = false;
        why = open_source_file(&opened, entry.input_path, nullptr, nullptr);
    }
    if (why != FAILURE_NONE) return why;
    entry.input_context.reset(opened);
    entry.content_probe_pending = own_probe;
    AVFormatContext *input = opened;
    if (const int found = find_stream_info_unless_known(input); found < 0)
        return found == AVERROR(ENOMEM) ? FAILURE_OUT_OF_MEMORY : FAILURE_OPEN_INPUT;

    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            entry.audio_stream_index = static_cast<int32_t>(i);

    if (entry.audio_stream_index >= 0) {
        const AVStream *stream = input->streams[entry.audio_stream_index];
        entry.audio_decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        if (entry.audio_decoder == nullptr) return FAILURE_NO_DECODER;
        entry.tag_title = tag_value(input->metadata, "title");
        entry.tag_artist = tag_value(input->metadata, "artist");
        entry.tag_album = tag_value(input->metadata, "album");
        if (entry.tag_mode == TagMode::AllTagsAndCover) entry.cover_stream_index = find_attached_picture(input);
        if (const int opened = open_audio_decoder(entry.audio_decoder_context, entry.audio_decoder, stream->codecpar,
                                                  stream->time_base, entry.decoder_threads);
            opened < 0)
            return decoder_open_failure(opened);
    }
    const int64_t source_duration_us = input_duration_us(input);
    entry.duration_us = entry.has_span() ? span_duration_us(entry, source_duration_us) : source_duration_us;
    return FAILURE_NONE;
}

}  // namespace

bool open_encoder(ConversionEntry &entry) {
    AVCodecContext *decoder = entry.audio_decoder_context.get();
    const OutputCodec *row = find_output_codec(entry.codec_id);
    entry.encoder = row != nullptr ? avcodec_find_encoder(row->id) : nullptr;
    if (entry.encoder == nullptr) return false;

    entry.encoder_context.reset(avcodec_alloc_context3(entry.encoder));
    AVCodecContext *encoder = entry.encoder_context.get();
    if (encoder == nullptr) return false;

    default_layout_if_unspecified(&decoder->ch_layout);

    // Start from the input's parameters, then overwrite with the requested
    // output. The decoder's extradata is not carried over: it describes the
    // input codec, and encoders that write their own would leak it.
    encoder->codec_type = AVMEDIA_TYPE_AUDIO;
    encoder->bit_rate = decoder->bit_rate;
    encoder->sample_rate = decoder->sample_rate;
    encoder->sample_fmt = decoder->sample_fmt;
    encoder->block_align =
        (decoder->codec_id == AV_CODEC_ID_MP3 && decoder->block_align == 1) ? 0 : decoder->block_align;
    encoder->frame_size = decoder->frame_size;
    const char *muxer = entry.output_format != nullptr ? entry.output_format->name : "";
    if (strcmp(muxer, "mp4") == 0 || strcmp(muxer, "mov") == 0 || strcmp(muxer, "3gp") == 0)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    encoder->codec_id = row->id;
    encoder->bit_rate = entry.bit_rate;
    if (encoder->bit_rate < row->minimum_bit_rate) encoder->bit_rate = row->minimum_bit_rate;
    if (entry.rate_control == RateControl::VariableQuality) {
        // Variable quality: LAME's V scale, 0 (best) to 9, no fixed rate.
        encoder->flags |= AV_CODEC_FLAG_QSCALE;
        encoder->global_quality = FF_QP2LAMBDA * std::clamp(entry.vbr_quality, kBestVbrQuality, kLowestVbrQuality);
        encoder->bit_rate = 0;
    }
    encoder->sample_rate = entry.sample_rate;
    encoder->sample_fmt = row->sample_format;
    av_channel_layout_uninit(&encoder->ch_layout);
    av_channel_layout_default(&encoder->ch_layout, entry.channels);
    if (encoder->sample_rate > 0) encoder->time_base = AVRational{1, encoder->sample_rate};

    // Without the bit reservoir every frame's main data lies in the frame itself.
    if (entry.without_reservoir && row->id == AV_CODEC_ID_MP3) (void)av_opt_set_int(encoder->priv_data, "reservoir", 0, 0);

    // LAME that cannot allocate (an address-space limit) is out of memory,
    // not a refusal of the settings.
    if (const int opened = avcodec_open2(encoder, entry.encoder, nullptr); opened < 0) {
        entry.encoder_out_of_memory = opened == AVERROR(ENOMEM);
        return false;
    }
    if (entry.output_stream == nullptr) return true;  // packets to a sink, no stream
    if (avcodec_parameters_from_context(entry.output_stream->codecpar, encoder) < 0) return false;
    entry.output_stream->time_base = encoder->time_base;
    return true;
}

FailureReason open_resampler_and_queues(ConversionEntry &entry) {
    AVCodecContext *decoder = entry.audio_decoder_context.get();
    AVCodecContext *encoder = entry.encoder_context.get();
    entry.input_sample_rate = decoder->sample_rate;
    entry.input_channels = decoder->ch_layout.nb_channels;
    entry.input_sample_format = decoder->sample_fmt;
    entry.bytes_per_sample = av_get_bytes_per_sample(encoder->sample_fmt);
    entry.frame_bytes = entry.bytes_per_sample * encoder->frame_size * encoder->ch_layout.nb_channels;

    if (needs_resampler(decoder, encoder)) {
        SwrContext *resampler = nullptr;
        const int set = swr_alloc_set_opts2(&resampler, &encoder->ch_layout, encoder->sample_fmt,
                                            encoder->sample_rate, &decoder->ch_layout, decoder->sample_fmt,
                                            decoder->sample_rate, 0, nullptr);
        entry.resampler.reset(resampler);
        if (set < 0 || swr_init(resampler) < 0) return FAILURE_IMPLAUSIBLE_FORMAT;
    }

    const int queues = av_sample_fmt_is_planar(encoder->sample_fmt) ? encoder->ch_layout.nb_channels : 1;
    if (queues < 1 || queues > 2) return FAILURE_ENCODER_SETTINGS;
    for (int c = 0; c < queues; ++c) {
        entry.sample_fifos[c].reset(av_fifo_alloc2(131072, 1, 0));
        if (entry.sample_fifos[c] == nullptr) return FAILURE_OUT_OF_MEMORY;
    }
    return FAILURE_NONE;
}

ConversionEntry::ConversionEntry(const AVConvert &ctx, int32_t entry_index)
    : index(entry_index),
      codec_id(ctx.audio_codec_id),
      bit_rate(ctx.audio_bit_rate),
      sample_rate(ctx.audio_sample_rate),
      channels(ctx.audio_channels),
      tag_mode(ctx.tag_mode == static_cast<int32_t>(TagMode::AllTagsAndCover) ? TagMode::AllTagsAndCover
                                                                              : TagMode::TitleArtistAlbum),
      id3_version(ctx.id3_version == static_cast<int32_t>(Id3Version::V2_3) ? Id3Version::V2_3 : Id3Version::V2_4),
      rate_control(ctx.rate_control == static_cast<int32_t>(RateControl::VariableQuality)
                       ? RateControl::VariableQuality
                       : RateControl::ConstantBitRate),
      vbr_quality(ctx.vbr_quality),
      replaygain(ctx.replaygain == 1),
      stop_requested(&ctx.stop_requested) {
    if (entry_index >= 0 && entry_index < MAX_BATCH_FILES) {
        input_path = ctx.input_paths[entry_index];
        output_path = ctx.output_paths[entry_index];
        if (ctx.output_stems[entry_index] != nullptr) output_stem = ctx.output_stems[entry_index];
        entry_tags = ctx.entry_tags[entry_index];
        if (ctx.span_rate[entry_index] > 0)
            set_entry_span(*this, {ctx.span_start[entry_index], ctx.span_end[entry_index], ctx.span_rate[entry_index]});
        if (ctx.record_sources[entry_index] != nullptr) record_source = ctx.record_sources[entry_index];
        flags = ctx.entry_flags[entry_index];
        input_format_hint = ctx.input_formats[entry_index];
    }
    BatchSettings settings;
    settings.codec_id = codec_id;
    settings.bit_rate = bit_rate;
    settings.sample_rate = sample_rate;
    settings.channels = channels;
    settings.tag_mode = tag_mode;
    settings.id3_version = id3_version;
    settings.rate_control = rate_control;
    settings.vbr_quality = vbr_quality;
    settings.replaygain = replaygain;
    record_settings = output_settings_text(settings, (flags & ENTRY_COPY_AUDIO) != 0, span);
}

ConversionEntry::~ConversionEntry() { release_entry(*this); }

bool prepare_entry(ConversionEntry &entry) {
    entry.audio_stream_index = -1;
    entry.tag_title = entry.tag_artist = entry.tag_album = nullptr;
    entry.cover_stream_index = -1;
    if (entry.input_path == nullptr || entry.output_path == nullptr) return fail_entry(entry, FAILURE_OPEN_INPUT);
    // A stop during set-up ends it before the next costly step; the entry is
    // then neither failed nor given a file.
    if (entry.stopping()) return stop_entry(entry);

    if (const FailureReason opened = open_input(entry); opened != FAILURE_NONE) return fail_entry(entry, opened);
    // Nothing to convert: refused before any file is made.
    if (entry.audio_stream_index < 0) return fail_entry(entry, FAILURE_NO_AUDIO);
    // A header claiming a rate or a layout no real audio has would have the
    // resampler built for it at great cost.
    if (!audio_format_is_plausible(entry.audio_decoder_context->sample_rate,
                                   entry.audio_decoder_context->ch_layout.nb_channels))
        return fail_entry(entry, FAILURE_IMPLAUSIBLE_FORMAT);
    if (entry.stopping()) return stop_entry(entry);

    const char *output_path = entry.output_path;
    entry.output_format = av_guess_format(nullptr, output_path, nullptr);
    if (entry.output_format == nullptr) return fail_entry(entry, FAILURE_CREATE_OUTPUT);  // no muxer for the name
    entry.output_context.reset(avformat_alloc_context());
    AVFormatContext *output = entry.output_context.get();
    if (output == nullptr) return fail_entry(entry, FAILURE_OUT_OF_MEMORY);
    output->oformat = entry.output_format;
    output->url = av_strdup(output_path);
    if (output->url == nullptr) return fail_entry(entry, FAILURE_OUT_OF_MEMORY);

    entry.output_stream = avformat_new_stream(output, nullptr);
    if (entry.output_stream == nullptr) return fail_entry(entry, FAILURE_OUT_OF_MEMORY);
    AVDictionary **metadata = &output->metadata;
    if (entry.entry_tags != nullptr) {
        copy_entry_tags(metadata, entry.entry_tags, entry.tag_mode);
    } else if (entry.tag_mode == TagMode::AllTagsAndCover) {
        // Every tag: the container's, then what the audio stream adds
        // (Ogg and Opus keep their tags on the stream).
        const AVFormatContext *input = entry.input_context.get();
        merge_tags(metadata, input->metadata, false);
        merge_tags(metadata, input->streams[entry.audio_stream_index]->metadata, true);
    } else {
        if (entry.tag_title != nullptr) av_dict_set(metadata, "title", entry.tag_title, 0);
        if (entry.tag_artist != nullptr) av_dict_set(metadata, "artist", entry.tag_artist, 0);
        if (entry.tag_album != nullptr) av_dict_set(metadata, "album", entry.tag_album, 0);
    }
    if (!add_source_record(entry, metadata)) return fail_entry(entry, FAILURE_OPEN_INPUT);
    const bool copy = (entry.flags & ENTRY_COPY_AUDIO) != 0;
    // Loudness is measured on the audio handed to the encoder; frames copied
    // as they are pass no encoder and get no loudness tags.
    const bool loudness_tags = entry.replaygain && !copy && is_mp3_muxer(entry.output_format);
    if (loudness_tags) {
        drop_replaygain_tags(metadata);
        output->metadata_header_padding = kReplayGainTagRoom;
    }
    if (copy ? !open_stream_copy(entry) : !open_encoder(entry))
        return fail_entry(entry, entry.encoder_out_of_memory ? FAILURE_OUT_OF_MEMORY : FAILURE_ENCODER_SETTINGS);
    // Only the MP3 muxer gets the cover (as an ID3v2 APIC frame).
    if (entry.tag_mode == TagMode::AllTagsAndCover && is_mp3_muxer(entry.output_format) && !add_cover_stream(entry))
        return fail_entry(entry, FAILURE_OUT_OF_MEMORY);
    if (entry.stopping()) return stop_entry(entry);

    if (!(entry.output_format->flags & AVFMT_NOFILE)) {
        // Written where nobody sees it, and put in place once complete.
        entry.pending_output = std::make_unique<PendingOutput>(entry.allow_unnamed_output);
        if (!entry.pending_output->create(output_path))
            return fail_entry(entry, entry.pending_output->failure_reason(FAILURE_CREATE_OUTPUT));
        output->pb = entry.pending_output->io();
        output->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Written in whole buffers, not a system call per packet: nobody
        // reads the file before it is complete.
        output->flush_packets = 0;
    }
    AVDictionary *header_options = nullptr;
    if (entry.id3_version == Id3Version::V2_3 && is_mp3_muxer(entry.output_format))
        av_dict_set(&header_options, "id3v2_version", "3", 0);
    const int header = avformat_write_header(output, &header_options);
    ffmpeg::DictionaryPtr unused_options(header_options);
    if (header < 0) return fail_entry(entry, output->pb != nullptr && output->pb->error < 0 ? entry.write_failure()
                                                                                         : FAILURE_CREATE_OUTPUT);
    // The MP3 muxer holds the audio back until the picture has come, then
    // closes the ID3v2 tag with it; the interleaver takes the packet's reference.
    if (entry.cover_stream != nullptr && av_interleaved_write_frame(output, entry.cover_packet.get()) < 0)
        return fail_entry(entry, entry.write_failure());
    entry.cover_packet.reset();

    if (copy) return true;  // nothing between a decoder and an encoder
    if (const FailureReason opened = open_resampler_and_queues(entry); opened != FAILURE_NONE)
        return fail_entry(entry, opened);
    if (loudness_tags && entry.pending_output != nullptr &&
        !entry.loudness.start(entry.encoder_context->ch_layout.nb_channels, entry.encoder_context->sample_rate))
        return fail_entry(entry, FAILURE_OUT_OF_MEMORY);
    return true;
}

// Writes the trailer and puts the output in place. The I/O layer buffers, so
// a file that could not be written (a full disk) usually shows only here, as
// the output's sticky error; such an output is incomplete and the entry must
// not count as done. An output without a single audio frame is no MP3 a
// player takes: a failure, or, when the entry was stopped, simply no file.
void finish_entry_output(ConversionEntry &entry) {
    AVFormatContext *output = entry.output_context.get();
    const int trailer = av_write_trailer(output);
    if (entry.pending_output == nullptr) return;  // a muxer without a file
    if (trailer < 0 || (output->pb != nullptr && output->pb->error < 0)) entry.fail(entry.write_failure());
    if (!entry.failed && entry.audio_packets_written == 0 && !entry.stopped) entry.fail(FAILURE_NO_AUDIO_DECODED);
    if (entry.failed || entry.audio_packets_written == 0) return;  // released, so never seen
    if (!write_track_values(entry)) {
        entry.fail(FAILURE_WRITE);
        return;
    }

    const std::string preferred = entry.output_path;
    // Our own earlier output of this source gives way in one step; a file
    // that took its place meanwhile is not ours to replace.
    if (entry.flags & ENTRY_REPLACE_OUTPUT) {
        const std::optional<SourceRecord> there = read_output_record(preferred.c_str());
        if (there && !entry.record_source.empty() && there->source == entry.record_source &&
            entry.pending_output->replace(preferred)) {
            entry.final_path = preferred;
            return;
        }
    }
    const std::string extension = std::filesystem::path(preferred).extension().string();
    const std::string stem =
        entry.output_stem.empty() ? preferred.substr(0, preferred.size() - extension.size()) : entry.output_stem;
    entry.final_path = entry.pending_output->publish(
        preferred, [&](long n) { return numbered_output_path(stem, n, extension); });
    if (entry.final_path.empty()) entry.fail(entry.pending_output->failure_reason(FAILURE_WRITE));
}

FailureReason ConversionEntry::write_failure() const {
    const AVIOContext *io = output_context != nullptr ? output_context->pb : nullptr;
    if (io == nullptr || io->error >= 0) return FAILURE_WRITE;
    return output_failure_reason(AVUNERROR(io->error), FAILURE_WRITE);
}

int read_input_packet(ConversionEntry &entry, AVPacket *packet) {
    if (entry.content_probe_pending) {
        entry.content_probe_pending = false;
        if (!read_content_probe_packets(entry.input_context.get(), entry.early_packets)) {
            // The content may be another format: the input as libavformat
            // probes it, read from its beginning. The header is the same, so
            // the decoder set up from it stays.
            AVFormatContext *reopened = nullptr;
            if (open_source_file(&reopened, entry.input_path, nullptr, nullptr) != FAILURE_NONE) return AVERROR(EIO);
            entry.input_context.reset(reopened);
            if (entry.audio_stream_index >= static_cast<int32_t>(reopened->nb_streams)) return AVERROR_INVALIDDATA;
        }
    }
    if (!entry.early_packets.empty()) {
        av_packet_move_ref(packet, entry.early_packets.front().get());
        entry.early_packets.pop_front();
        return 0;
    }
    return av_read_frame(entry.input_context.get(), packet);
}

void release_entry(ConversionEntry &entry) {
    entry.encoder_context.reset();
    entry.encoder = nullptr;

    entry.output_context.reset();
    entry.output_stream = nullptr;
    entry.cover_stream = nullptr;
    entry.cover_packet.reset();
    entry.output_format = nullptr;
    entry.pending_output.reset();  // an output not put in place is thrown away

    entry.resampler.reset();
    entry.sample_fifos[0].reset();
    entry.sample_fifos[1].reset();
    entry.decoded_frame.reset();
    entry.encoder_frame.reset();
    entry.output_packet.reset();
    entry.input_packet.reset();
    entry.encode_buffer.reset();
    entry.resample_planes.reset();
    entry.resample_linesize = 0;
    entry.resample_capacity = 0;

    entry.audio_decoder_context.reset();
    entry.audio_decoder = nullptr;
    entry.early_packets.clear();
    entry.content_probe_pending = false;
    entry.input_context.reset();
    entry.tag_title = entry.tag_artist = entry.tag_album = nullptr;
    entry.cover_stream_index = -1;
}
