// Opening a source for a demuxer as the one file its path names, and
// nothing else: never a protocol its name may spell ("pipe:0.wav",
// "http://...", "concat:a|b"), never a pipe, a device or a folder (refused
// before anything opens them, so that nothing waits on a writer), and no
// other file the data may point at (playlists, references). Private to the
// engine.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/engine.h"

// Opens path with the given demuxer (NULL: probed from the content and the
// name) and options. FAILURE_NONE with *input open, to be closed with
// close_source_file; else why not (the file gone, empty, not a regular file,
// out of descriptors, not media), with *input NULL.
FailureReason open_source_file(AVFormatContext **input, const char *path, const AVInputFormat *format,
                               AVDictionary **options);

// Closes an input of open_source_file (or of avformat_open_input), its
// reader and its file included; sets *input to NULL.
void close_source_file(AVFormatContext **input);
