/*
 * Turns one outcome into one line, as plain text or as a JSON object, and words the progress
 * status. Both line builders pass names and reasons through an escaping function, which steps
 * through the bytes by the length utf8SequenceLength reports: valid sequences are mostly copied,
 * while control characters and stray bytes are escaped, so a newline in a file name cannot split a
 * line. Nothing is printed here; callers receive strings.
 */
#include "cli/report.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "joblist/batch_progress.h"

namespace cli {

namespace {

// A JSON number with fixed decimals whatever the locale; null for none.
std::string jsonNumber(const std::optional<double> &value, int decimals) {
    // JSON has no way to write infinity or NaN, so these become null too.
    if (!value || !std::isfinite(*value)) return "null";
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, *value, std::chars_format::fixed, decimals);
    // A value whose digits do not fit the buffer also becomes null instead of being cut short.
    return error == std::errc() ? std::string(text, end) : "null";
}

// Starts with a comma because jsonLine appends it directly after the last fixed member.
std::string loudnessMembers(const Outcome &outcome) {
    return ",\"track_gain\":" + jsonNumber(outcome.trackGainDb, 2) + ",\"track_peak\":" +
           jsonNumber(outcome.trackPeak, 6);
}

// Length of the valid UTF-8 sequence at the start of s (1 to 4), or 0 when
// the first byte does not begin one: no overlong forms, no surrogates,
// nothing beyond U+10FFFF.
std::size_t utf8SequenceLength(std::string_view s) {
    // The cast matters where char is signed: bytes from 0x80 up would compare as negative numbers.
    // s must hold at least one byte, which the callers' loop conditions ensure.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;   // overlong
        if (b0 == 0xED) high = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;   // overlong
        if (b0 == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    // The size is tested first so that a sequence cut off by the end of the text is not read past
    // it: E2 82 alone announces three bytes, has two, and gives 0.
    if (s.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    return length;
}

void appendEscape(std::string &out, unsigned code) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04x", code);
    out += text;
}

}  // namespace

const char *statusWord(Status status) {
    switch (status) {
    case Status::Converted: return "converted";
    case Status::Failed: return "failed";
    case Status::Refused: return "refused";
    case Status::Stopped: return "stopped";
    case Status::Skipped: return "skipped";
    case Status::Updated: return "updated";
    case Status::Pruned: return "pruned";
    }
    return "";
}

std::string textLine(const Outcome &outcome) {
    const std::string output = terminalText(outcome.output.value_or(""));
    const std::string reason = terminalText(outcome.reason);
    if (outcome.status == Status::Pruned) return std::string(statusWord(outcome.status)) + " " + output + ": " + reason;
    std::string line = std::string(statusWord(outcome.status)) + " " + terminalText(outcome.input);
    if (outcome.status == Status::Converted || outcome.status == Status::Updated ||
        outcome.status == Status::Skipped || (outcome.status == Status::Stopped && outcome.output))
        return line + " -> " + output;
    // Only a stopped input without an output gets here; one that has an output was given the arrow
    // form above.
    if (outcome.status == Status::Stopped) return line + ": not started";
    return line + ": " + reason;
}

std::string terminalText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    char escape[8];
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = utf8SequenceLength(bytes.substr(i));
        if (length == 0 || c < 0x20 || c == 0x7F) {
            if (c == '\n') out += "\\n";
            else if (c == '\t') out += "\\t";
            else if (c == '\r') out += "\\r";
            else {
                std::snprintf(escape, sizeof escape, "\\x%02x", c);
                out += escape;
            }
            ++i;
            continue;
        }
        // The C1 controls U+0080..U+009F, which terminals also act on.
        if (length == 2 && c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(bytes[i + 1]));
            out += escape;
        } else if (c == '\\') {
            // Doubled so that a backslash in a name cannot be mistaken for the start of one of the
            // escapes above.
            out += "\\\\";
        } else {
            out.append(bytes.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::string jsonString(std::string_view bytes) {
    std::string out = "\"";
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = utf8SequenceLength(bytes.substr(i));
        if (length == 0) {
            appendEscape(out, 0xDC00u + c);
            ++i;
            continue;
        }
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            appendEscape(out, c);
        } else {
            out.append(bytes.substr(i, length));
        }
        i += length;
    }
    return out + "\"";
}

std::string jsonLine(const Outcome &outcome) {
    char seconds[32];
    // Integer arithmetic keeps the decimal point independent of the locale; 61005 ms becomes
    // 61.005.
    std::snprintf(seconds, sizeof seconds, "%lld.%03lld", static_cast<long long>(outcome.writtenMs / 1000),
                  static_cast<long long>(outcome.writtenMs % 1000));
    return "{\"input\":" + (outcome.status == Status::Pruned ? "null" : jsonString(outcome.input)) +
           ",\"output\":" + (outcome.output ? jsonString(*outcome.output) : "null") +
           ",\"status\":\"" + statusWord(outcome.status) + "\"" +
           ",\"reason\":" + (outcome.reason.empty() ? "null" : jsonString(outcome.reason)) +
           ",\"seconds\":" + seconds + (outcome.loudnessTags ? loudnessMembers(outcome) : std::string()) + "}";
}

std::string statusLine(int32_t finished, int32_t total, int32_t percent, std::optional<int64_t> secondsLeft) {
    std::string line = std::to_string(finished) + " of " + std::to_string(total) + " files, " +
                       std::to_string(percent) + "%";
    // At 100 percent the remaining time is dropped even if one was passed.
    if (secondsLeft && percent < 100) line += ", " + joblist::clockText(*secondsLeft) + " left";
    return line;
}

}  // namespace cli
