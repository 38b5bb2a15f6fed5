// The lines mp3mill-cli prints: one per input on stdout (text or JSON), and
// the live status line on stderr.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

enum class Status { Converted, Failed, Refused, Stopped, Skipped, Updated, Pruned };

// How one input ended.
struct Outcome {
    std::string input;                  // as given, or as found in a folder
    std::optional<std::string> output;  // the file written, if any
    Status status = Status::Refused;
    std::string reason;                 // failed, refused, skipped and pruned inputs; "" otherwise
    int64_t writtenMs = 0;              // audio written to the output
    // Loudness tags were asked for: the JSON line then has the track gain
    // (dB) and peak as written into the output's tags, null without them.
    bool loudnessTags = false;
    std::optional<double> trackGainDb = std::nullopt;
    std::optional<double> trackPeak = std::nullopt;
};

const char *statusWord(Status status);

// "converted IN -> OUT", "failed IN: REASON", "refused IN: REASON",
// "stopped IN -> OUT" ("stopped IN: not started" without an output),
// "skipped IN -> OUT", "updated IN -> OUT", and "pruned OUT: REASON" for an
// output removed (its input empty).
// No newline; every field as terminalText shows it, so that a line is
// always one line.
std::string textLine(const Outcome &outcome);

// bytes as text that is safe to print on a terminal and stays on one line:
// valid UTF-8 kept as it is, a backslash doubled, newline, tab and carriage
// return as \n \t \r, every other control character and every byte that
// is not part of a valid UTF-8 sequence as \xHH (a C1 control as \u00HH),
// so that no name can move the cursor, change colours or split a line.
std::string terminalText(std::string_view bytes);

// {"input":...,"output":...,"status":...,"reason":...,"seconds":...} with
// output and reason null when there is none, and with loudness tags
// ...,"track_gain":-6.52,"track_peak":0.988553 (null when none). No newline.
std::string jsonLine(const Outcome &outcome);

// bytes as a JSON string with its quotes. Valid UTF-8 is kept as it is
// (", \ and control characters escaped); every byte that is not part of a
// valid UTF-8 sequence becomes the escape of the lone surrogate U+DC00 plus
// the byte ("\udcff" for 0xFF), the mapping Python calls surrogateescape,
// so that the original bytes can be recovered exactly.
std::string jsonString(std::string_view bytes);

// "3 of 10 files, 45%, 1:23 left" (the time left when it can be told).
std::string statusLine(int32_t finished, int32_t total, int32_t percent, std::optional<int64_t> secondsLeft);

}  // namespace cli
