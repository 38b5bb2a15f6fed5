// Why a file offered for a batch does not become a job, told the same way
// by the command line and the window; and which files found in a folder are
// plainly not audio, so that the window passes over them without a word.
#pragma once

#include <string>

#include "joblist/file_probe.h"

namespace joblist {

enum class Refusal {
    None,               // the file becomes a job
    NoSuchFile,
    NotRegularFile,     // a pipe, a device, a socket: never opened
    LinkedFolder,       // a symbolic link to a folder, found in a folder: not followed
    EmptyFile,
    TooManyOpenFiles,   // no descriptor was left to open it
    OutOfMemory,        // its probe could not allocate (an address-space limit)
    PathTooLong,        // longer than the system opens (PATH_MAX)
    NotMedia,           // does not open as media
    NoAudio,            // opens, but has no audio track (a silent video)
    NoDuration,
    ImplausibleSampleRate,  // below 1 kHz or above 768 kHz
    ImplausibleFormat,  // an audio format no real audio has
};

// The first reason that applies to the probed file, or None.
Refusal refusalOf(const std::string &path, const ProbedFile &probed);

// The reason in the command line's words ("no audio"); "" for None.
const char *refusalWords(Refusal refusal);

// Pictures, texts, playlists and checksums: the company audio files keep in
// an album folder (a cue sheet is not among them: it lists its tracks). Told by the name's extension alone.
bool isPlainlyNotAudio(const std::string &path);

}  // namespace joblist
