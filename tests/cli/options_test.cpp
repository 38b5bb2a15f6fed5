// The command line: what each valid one asks for, and every usage error.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cli/options.h"

namespace {

using Args = std::vector<std::string>;

// The options as one comparable text.
std::string describe(const cli::Options &o) {
    const BatchSettings &s = o.settings;
    // Flags and enums appear as numbers, and vbr is mode:quality. With -V9 it reads vbr=1:9 while
    // rate stays at its default of 320000, so -V leaves the bit rate field alone.
    std::string text = "o=" + o.outputFolder + " rate=" + std::to_string(s.bit_rate) +
                       " vbr=" + std::to_string(static_cast<int>(s.rate_control)) + ":" + std::to_string(s.vbr_quality) +
                       " j=" + std::to_string(s.worker_count) + " tags=" + std::to_string(static_cast<int>(s.tag_mode)) +
                       " id3=" + std::to_string(static_cast<int>(s.id3_version)) + " keep=" + std::to_string(s.keep_folder_structure) +
                       " json=" + std::to_string(o.json) + " q=" + std::to_string(o.quiet) + " paths=";
    // Every path is closed by a semicolon, so the text shows their order and number: a;b; for two,
    // nothing after paths= for none.
    for (const std::string &path : o.paths) text += path + ";";
    return text;
}

TEST(CliOptions, ValidCommandLines) {
    // Beyond the defaults in the first row, the table fixes these rules: options may follow paths,
    // a short option may carry its value attached (-b48), a repeated option takes its last value,
    // and -j 100000 is cut to 9999 instead of being refused. j=0 means that no -j was given.
    const struct {
        Args args;
        std::string expected;
    } cases[] = {
        {{"-o", "out", "a.flac"}, "o=out rate=320000 vbr=0:0 j=0 tags=0 id3=4 keep=0 json=0 q=0 paths=a.flac;"},
        {{"a", "-o", "out", "b", "-b", "32"}, "o=out rate=32000 vbr=0:0 j=0 tags=0 id3=4 keep=0 json=0 q=0 paths=a;b;"},
        {{"-oout", "-b48", "-j4", "a"}, "o=out rate=48000 vbr=0:0 j=4 tags=0 id3=4 keep=0 json=0 q=0 paths=a;"},
        {{"-o", "out", "-j", "100000", "a"}, "o=out rate=320000 vbr=0:0 j=9999 tags=0 id3=4 keep=0 json=0 q=0 paths=a;"},
        {{"-o", "out", "-V", "0", "a"}, "o=out rate=320000 vbr=1:0 j=0 tags=0 id3=4 keep=0 json=0 q=0 paths=a;"},
        {{"-o", "out", "-V9", "a"}, "o=out rate=320000 vbr=1:9 j=0 tags=0 id3=4 keep=0 json=0 q=0 paths=a;"},
        {{"--all-tags", "--id3v2.3", "--keep-structure", "--json", "-q", "-o", "out", "D"},
         "o=out rate=320000 vbr=0:0 j=0 tags=1 id3=3 keep=1 json=1 q=1 paths=D;"},
        {{"-o", "first", "-o", "second", "-b", "64", "-b", "256", "a"},
         "o=second rate=256000 vbr=0:0 j=0 tags=0 id3=4 keep=0 json=0 q=0 paths=a;"},
        // After "--" everything is a path; "-" alone is always one.
        {{"-o", "out", "--", "-b", "--json", "-"}, "o=out rate=320000 vbr=0:0 j=0 tags=0 id3=4 keep=0 json=0 q=0 paths=-b;--json;-;"},
    };
    for (const auto &c : cases) {
        const cli::ParseResult result = cli::parseArguments(c.args);
        // Has to stop the test on failure, because std::get throws when the result holds another
        // alternative.
        ASSERT_TRUE(std::holds_alternative<cli::Options>(result)) << c.expected;
        EXPECT_EQ(describe(std::get<cli::Options>(result)), c.expected);
    }
    // Walks the program's own table, so a rate added there is covered without a new row. The
    // option takes kbit/s and the setting holds bit/s: 128 becomes 128000.
    for (int kbps : kBitRatesKbps) {
        const cli::ParseResult result = cli::parseArguments({"-o", "out", "-b", std::to_string(kbps), "a"});
        ASSERT_TRUE(std::holds_alternative<cli::Options>(result)) << kbps;
        EXPECT_EQ(std::get<cli::Options>(result).settings.bit_rate, kbps * 1000);
    }
}

// The parser acts on the first argument that settles the outcome. Help or version ends the parsing
// there, so a later --bogus is not reported, while a --bogus in front of --version is.
TEST(CliOptions, HelpAndVersionWinWhenTheyComeFirst) {
    // Help needs neither an output folder nor a path; the checks for those must not run before it.
    EXPECT_TRUE(std::holds_alternative<cli::ShowHelp>(cli::parseArguments({"--help"})));
    EXPECT_TRUE(std::holds_alternative<cli::ShowHelp>(cli::parseArguments({"-o", "out", "-h", "--bogus"})));
    EXPECT_TRUE(std::holds_alternative<cli::ShowVersion>(cli::parseArguments({"--version", "--help"})));
    EXPECT_TRUE(std::holds_alternative<cli::UsageError>(cli::parseArguments({"--bogus", "--version"})));
}

TEST(CliOptions, NamePatternAndPortableNames) {
    // Covers both spellings, --name X and --name=X, and the rule that the last pattern wins.
    // Without the options the pattern is empty and portable names are off.
    const struct {
        Args args;
        std::string pattern;
        bool portable;
    } cases[] = {
        {{"-o", "out", "a"}, "", false},
        {{"-o", "out", "--name", "{albumartist}/{album}/{track:02} {title}", "a"},
         "{albumartist}/{album}/{track:02} {title}", false},
        {{"--name={stem}", "--fat-names", "-o", "out", "a"}, "{stem}", true},
        {{"--name", "{stem}", "--name", "{artist}", "-o", "out", "a"}, "{artist}", false},
    };
    for (const auto &c : cases) {
        const cli::ParseResult result = cli::parseArguments(c.args);
        ASSERT_TRUE(std::holds_alternative<cli::Options>(result)) << c.pattern;
        const cli::Options &options = std::get<cli::Options>(result);
        EXPECT_EQ(options.settings.name_pattern, c.pattern);
        EXPECT_EQ(options.settings.portable_names, c.portable);
        // Shows that the pattern was consumed as a value: taken for a path, it would stand here
        // beside a.
        EXPECT_EQ(options.paths, Args{"a"});
    }
}

TEST(CliOptions, UsageErrors) {
    // Each message is only the start of the real one, so the list of rates is written out once and
    // cut short in the other rows. A value beginning with a dash still belongs to its option: -V
    // -1 is a bad quality, not an unknown option -1. Long options cannot be shortened to --b, and
    // -b wants plain kbit/s, so 128k and 320000 are refused. An empty command line reports the
    // missing output folder before the missing path.
    const struct {
        Args args;
        std::string message;
    } cases[] = {
        {{"-o", "out", "--bogus", "a"}, "unknown option --bogus"},
        {{"-o", "out", "-x", "a"}, "unknown option -x"},
        {{"-o", "out", "--b", "128", "a"}, "unknown option --b"},
        {{"-o", "out", "-b", "224", "a"}, "-b 224: the bit rate must be one of 32 48 64 96 128 160 192 256 320"},
        {{"-o", "out", "-b", "128k", "a"}, "-b 128k: the bit rate must be one of"},
        {{"-o", "out", "-b", "320000", "a"}, "-b 320000: the bit rate must be one of"},
        {{"-o", "out", "-V", "10", "a"}, "-V 10: the quality must be 0 to 9"},
        {{"-o", "out", "-V", "-1", "a"}, "-V -1: the quality must be 0 to 9"},
        {{"-o", "out", "-V", "", "a"}, "-V : the quality must be 0 to 9"},
        {{"-o", "out", "-j", "0", "a"}, "-j 0: the number of files at once must be a positive number"},
        {{"-o", "out", "-j", "-2", "a"}, "-j -2: the number of files at once"},
        {{"-o", "out", "-j", "two", "a"}, "-j two: the number of files at once"},
        {{"-o", "out", "-b", "128", "-V", "2", "a"}, "-b and -V exclude each other"},
        {{"a.flac"}, "no output folder (-o DIR)"},
        {{"-o", "", "a"}, "-o needs a folder"},
        {{"a", "-o"}, "option -o needs a value"},
        {{"-o", "out", "a", "-j"}, "option -j needs a value"},
        {{"-o", "out"}, "no file or folder to convert"},
        {{"-o", "out", "--"}, "no file or folder to convert"},
        {{}, "no output folder (-o DIR)"},
        {{"-o", "out", "--name", "{artist} - {titel}", "a"}, "--name: unknown field {titel} in the name pattern"},
        {{"-o", "out", "--name=x", "a"}, "--name: the name pattern has no field"},
        {{"-o", "out", "a", "--name"}, "option --name needs a pattern"},
    };
    for (const auto &c : cases) {
        const cli::ParseResult result = cli::parseArguments(c.args);
        // Prints the expected message, since the failing row could not be told from the others
        // otherwise. The ASSERT also protects the std::get calls below.
        ASSERT_TRUE(std::holds_alternative<cli::UsageError>(result)) << c.message;
        // Position 0 is the only place where rfind may match here, so a result of 0 means the
        // message starts with the expected text.
        EXPECT_EQ(std::get<cli::UsageError>(result).message.rfind(c.message, 0), 0u)
            << std::get<cli::UsageError>(result).message;
    }
}

}  // namespace

namespace {

TEST(CliOptions, ReplayGainAsksForLoudnessTags) {
    // The flag is tried before the other options and after the path, as its place must not matter,
    // and left out once to fix the default as off. The temporary vector lives until the loop ends,
    // so the references into it stay valid.
    for (const auto &[args, expected] : std::vector<std::pair<Args, bool>>{{{"-o", "out", "a"}, false},
                                                                            {{"--replaygain", "-o", "out", "a"}, true},
                                                                            {{"-o", "out", "a", "--replaygain"}, true}}) {
        const cli::ParseResult result = cli::parseArguments(args);
        ASSERT_TRUE(std::holds_alternative<cli::Options>(result));
        EXPECT_EQ(std::get<cli::Options>(result).settings.replaygain, expected);
    }
}

}  // namespace
