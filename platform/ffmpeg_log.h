// FFmpeg's own messages, kept off the terminal.
#pragma once

namespace platform {

// Receives one complete line of an FFmpeg message, without its line break.
using FfmpegLogSink = void (*)(const char *line);

// Installs FFmpeg's log callback: each message of level error or worse is
// handed on as one line per line of text (to the system log when sink is
// null), and every other message is dropped. FFmpeg otherwise prints its
// warnings and notes on standard error, many lines for one unreadable file.
// Call it before any other FFmpeg call; the callback may run on any thread.
void routeFfmpegLog(FfmpegLogSink sink = nullptr);

}  // namespace platform
