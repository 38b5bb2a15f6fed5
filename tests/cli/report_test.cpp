// The report lines: text and JSON per input, JSON strings of arbitrary path
// bytes, and the status line.
#include <gtest/gtest.h>

#include <string>

#include "cli/report.h"

namespace {

using cli::Outcome;
using cli::Status;

// Each row is an outcome in the field order input, output, status, reason, milliseconds, followed
// by the two lines expected of it. An absent output is null in JSON, and an absent input or reason
// is an empty string in the outcome that also turns into null. Milliseconds become seconds with
// three decimals: 61234 gives 61.234 and 5 gives 0.005. The text line is less regular: the skipped
// row leaves its reason out, while the pruned row, which has no input, names its output and gives
// the reason.
TEST(CliReport, LinesOfEveryOutcome) {
    const struct {
        Outcome outcome;
        std::string text;
        std::string json;
    } cases[] = {
        {{"in/a.flac", "out/a.mp3", Status::Converted, "", 61234},
         "converted in/a.flac -> out/a.mp3",
         R"({"input":"in/a.flac","output":"out/a.mp3","status":"converted","reason":null,"seconds":61.234})"},
        {{"b.wav", std::nullopt, Status::Failed, "the output file cannot be created", 0},
         "failed b.wav: the output file cannot be created",
         R"({"input":"b.wav","output":null,"status":"failed","reason":"the output file cannot be created","seconds":0.000})"},
        {{"c.bin", std::nullopt, Status::Refused, "not media", 0},
         "refused c.bin: not media",
         R"({"input":"c.bin","output":null,"status":"refused","reason":"not media","seconds":0.000})"},
        {{"d.ogg", "o/d.mp3", Status::Stopped, "", 5},
         "stopped d.ogg -> o/d.mp3",
         R"({"input":"d.ogg","output":"o/d.mp3","status":"stopped","reason":null,"seconds":0.005})"},
        {{"e.ogg", std::nullopt, Status::Stopped, "", 0},
         "stopped e.ogg: not started",
         R"({"input":"e.ogg","output":null,"status":"stopped","reason":null,"seconds":0.000})"},
        {{"f.flac", "o/f.mp3", Status::Skipped, "up to date", 0},
         "skipped f.flac -> o/f.mp3",
         R"({"input":"f.flac","output":"o/f.mp3","status":"skipped","reason":"up to date","seconds":0.000})"},
        {{"g.flac", "o/g.mp3", Status::Updated, "", 1500},
         "updated g.flac -> o/g.mp3",
         R"({"input":"g.flac","output":"o/g.mp3","status":"updated","reason":null,"seconds":1.500})"},
        {{"", "o/h.mp3", Status::Pruned, "source gone", 0},
         "pruned o/h.mp3: source gone",
         R"({"input":null,"output":"o/h.mp3","status":"pruned","reason":"source gone","seconds":0.000})"},
    };
    for (const auto &c : cases) {
        // Both lines are made from the same outcome, so a change to one form that disturbs the
        // other shows in the same row.
        EXPECT_EQ(cli::textLine(c.outcome), c.text);
        EXPECT_EQ(cli::jsonLine(c.outcome), c.json);
    }
}

TEST(CliReport, JsonStringsOfPathBytes) {
    const struct {
        // A std::string, because a path here may hold a NUL: the row with one passes its length,
        // 13, as the literal would otherwise end at the NUL. That literal is split after \x07
        // because the d that follows would be read as another hex digit.
        std::string bytes;
        std::string json;
    } cases[] = {
        {"", R"("")"},
        {"plain/path.flac", R"("plain/path.flac")"},
        {"quote\"back\\slash", R"("quote\"back\\slash")"},
        {"tab\tnew\nline\rcr", R"("tab\tnew\nline\rcr")"},
        {std::string("nul\0bell\x07" "del\x7f", 13), R"("nul\u0000bell\u0007del\u007f")"},
        {"Grüße € 𝄞.flac", R"("Grüße € 𝄞.flac")"},            // 2-, 3- and 4-byte sequences kept
        {"latin1 \xe9t\xe9", R"("latin1 \udce9t\udce9")"},     // not UTF-8: each byte escaped
        {"\xff\xfe", R"("\udcff\udcfe")"},
        {"cut \xe2\x82", R"("cut \udce2\udc82")"},             // a sequence cut short
        {"\xc0\xaf overlong", R"("\udcc0\udcaf overlong")"},   // overlong "/"
        {"\xed\xa0\x80 surrogate", R"("\udced\udca0\udc80 surrogate")"},
        {"\xf4\x90\x80\x80 beyond", R"("\udcf4\udc90\udc80\udc80 beyond")"},
        {"\x80 lone continuation", R"("\udc80 lone continuation")"},
    };
    for (const auto &c : cases) EXPECT_EQ(cli::jsonString(c.bytes), c.json) << c.bytes;
}

// Names as a terminal gets them: one line each, no control sequence, the
// bytes still told apart.
TEST(CliReport, TerminalTextOfPathBytes) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain/path.flac", "plain/path.flac"},
        {"Grüße € 𝄞.flac", "Grüße € 𝄞.flac"},
        {"two\nlines\r.flac", R"(two\nlines\r.flac)"},
        {"\x1b[31mred\x1b[0m.flac", R"(\x1b[31mred\x1b[0m.flac)"},
        {std::string("nul\0tab\tdel\x7f", 12), R"(nul\x00tab\tdel\x7f)"},
        {"csi \xc2\x9b" "2J", R"(csi \u009b2J)"},          // the C1 control sequence introducer
        {"latin1 \xe9t\xe9 \x9b", R"(latin1 \xe9t\xe9 \x9b)"},  // not UTF-8
        {"back\\slash", R"(back\\slash)"},
    };
    for (const auto &c : cases) EXPECT_EQ(cli::terminalText(c.bytes), c.text) << c.bytes;
    // Input and output both go through the escaping, so a newline in either name cannot break the
    // report line in two.
    const Outcome named{"a\nb.flac", "out/a\nb.mp3", Status::Converted, "", 0};
    EXPECT_EQ(cli::textLine(named), R"(converted a\nb.flac -> out/a\nb.mp3)");
}

TEST(CliReport, StatusLine) {
    // The arguments are files done, files in all, percentage and seconds left. 83 seconds read
    // 1:23; with no estimate, or with 0 seconds left, the time is dropped.
    EXPECT_EQ(cli::statusLine(0, 10, 0, std::nullopt), "0 of 10 files, 0%");
    EXPECT_EQ(cli::statusLine(3, 10, 45, 83), "3 of 10 files, 45%, 1:23 left");
    EXPECT_EQ(cli::statusLine(1, 1, 100, 0), "1 of 1 files, 100%");
}

}  // namespace

namespace {

// With loudness tags asked for, every line has the track values as the
// tags hold them, null where the input got none.
TEST(CliReport, JsonLinesWithLoudnessTags) {
    using cli::Outcome;
    using cli::Status;
    // The last three fields are the request for loudness tags, the gain and the peak. The gain is
    // printed with two decimals and the peak with six.
    Outcome converted{"a.flac", "o/a.mp3", Status::Converted, "", 1500, true, -6.52, 0.988553};
    EXPECT_EQ(cli::jsonLine(converted),
              R"({"input":"a.flac","output":"o/a.mp3","status":"converted","reason":null,"seconds":1.500,)"
              R"("track_gain":-6.52,"track_peak":0.988553})");
    // A measured zero is a value and is printed as 0.00 and 0.000000; null is kept for inputs
    // without a measurement.
    Outcome silent{"s.wav", "o/s.mp3", Status::Converted, "", 2000, true, 0.0, 0.0};
    EXPECT_EQ(cli::jsonLine(silent),
              R"({"input":"s.wav","output":"o/s.mp3","status":"converted","reason":null,"seconds":2.000,)"
              R"("track_gain":0.00,"track_peak":0.000000})");
    // Tags were asked for but no values are set: both keys still appear, so every line of such a
    // run has the same keys.
    Outcome refused{"c.bin", std::nullopt, Status::Refused, "not media", 0, true};
    EXPECT_EQ(cli::jsonLine(refused),
              R"({"input":"c.bin","output":null,"status":"refused","reason":"not media","seconds":0.000,)"
              R"("track_gain":null,"track_peak":null})");
    // The loudness values go into the JSON only; the text line stays as it is without them.
    EXPECT_EQ(cli::textLine(converted), "converted a.flac -> o/a.mp3");
}

}  // namespace
