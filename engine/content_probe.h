// The WAV demuxer's look at the content of a 16-bit PCM stream, for less.
//
// A WAV file labelled 16-bit PCM may hold compressed audio instead (a DTS
// or AC-3 disc rip, MP3 frames): FFmpeg's WAV demuxer asks for the first
// 32 packets (128 KiB) to be probed, and libavformat runs every demuxer's
// probe over them six times as they arrive (at 4, 8, 16 ... 128 KiB). When
// one of the compressed audio formats wins such a probe with at least the
// score the demuxer asked for, the stream is parsed as that format from then
// on. For a file of a few seconds that probe costs more than its decoding.
//
// Only those formats can win, so the same answer is had from their probes
// alone: the input is opened with libavformat's probe ended after the first
// packet (a probe over that packet, as before), and the packets up to the
// 32nd are read here and offered to those formats' probes at the same
// sizes. When none of them reaches the score, libavformat's probe could not
// have changed the stream either, and the packets read are the ones it
// would have given. Otherwise the input is read again as before. Private to
// the engine.
#pragma once

#include <deque>

#include "engine/ffmpeg_handles.h"

// Whether an input found to be of `format` is opened with the content probe
// done here (the WAV demuxer, with libavformat's probe functions at hand).
bool content_probe_is_ours(const AVInputFormat *format);

// The demuxer option that ends libavformat's content probe after the first
// packet; set it in the options of the input's open.
void limit_content_probe(AVDictionary **options);

// After the open with limit_content_probe: whether the input is the 16-bit
// PCM stream whose probe this module stands for (the file may have changed
// since it was probed, or be S/PDIF data the demuxer has recognised).
bool content_probe_applies(const AVFormatContext *input);

// Reads the packets libavformat's probe would have held back and tells
// whether that probe would have left them as they are. True: `packets` holds
// them (up to 32; fewer at the end of the input), to be handed on before
// anything else is read. False: the stream may be something else (or the
// input failed to read); `packets` is empty and the input must be opened
// again without the limit and read from its beginning.
bool read_content_probe_packets(AVFormatContext *input, std::deque<ffmpeg::PacketPtr> &packets);
