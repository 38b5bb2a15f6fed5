// The command line's options for keeping a library in step: what each asks
// for, and the combinations that cannot run.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cli/options.h"

namespace {

// Checks cli::parseArguments on the options for existing outputs, checksums, pruning, MP3 copying,
// file lists and shards. Each argument list goes through the parser once, and what comes back is
// compared with a single expected text. describe() flattens the parsed options into that text, so
// accepted and refused command lines can share one table. Enums are printed as their numbers and
// paths only as a count, so renumbering an enum or adding a field to describe() means changing the
// expected texts.
std::string describe(const cli::Options &o) {
    const BatchSettings &s = o.settings;
    return "existing=" + std::to_string(static_cast<int>(s.existing_output)) +
           " compare=" + std::to_string(static_cast<int>(s.source_compare)) + " prune=" + std::to_string(o.prune) +
           " copy=" + std::to_string(s.copy_mp3_sources) + " from=" + o.filesFrom + " null=" +
           std::to_string(o.nullSeparated) + " shard=" + std::to_string(o.shard.index) + "/" +
           std::to_string(o.shard.count) + " paths=" + std::to_string(o.paths.size());
}

TEST(CliLibraryOptions, ValidAndRefusedCombinations) {
    using Args = std::vector<std::string>;
    // The first row shows the defaults, including shard 0/1, which is the whole work as one share.
    // Shards count from 0, so 3/4 is the last of four and 4/4 is refused. A list stands in for
    // paths: the --files-from - row passes with paths=0.
    const struct {
        Args args;
        std::string expected;  // describe(), or the usage error's start
    } cases[] = {
        {{"-o", "out", "a"}, "existing=0 compare=0 prune=0 copy=0 from= null=0 shard=0/1 paths=1"},
        {{"-o", "out", "--existing", "skip", "a"}, "existing=1 compare=0 prune=0 copy=0 from= null=0 shard=0/1 paths=1"},
        {{"-o", "out", "--existing=update", "--checksum", "--prune", "D"},
         "existing=2 compare=1 prune=1 copy=0 from= null=0 shard=0/1 paths=1"},
        {{"-o", "out", "--copy-mp3", "--files-from", "-", "--null", "--shard", "3/4"},
         "existing=0 compare=0 prune=0 copy=1 from=- null=1 shard=3/4 paths=0"},
        {{"-o", "out", "--existing", "all", "a"}, "--existing all: must be new, skip or update"},
        {{"-o", "out", "a", "--existing"}, "option --existing needs a value"},
        {{"-o", "out", "--checksum", "a"}, "--checksum needs --existing update"},
        {{"-o", "out", "--existing", "skip", "--prune", "a"}, "--prune needs --existing update"},
        {{"-o", "out", "--existing", "update", "--prune", "--files-from", "list"}, "--prune needs the library's folders"},
        {{"-o", "out", "--null", "a"}, "--null needs --files-from"},
        {{"-o", "out", "--files-from", "", "a"}, "--files-from needs a file"},
        {{"-o", "out", "--shard", "4/4", "a"}, "--shard 4/4: must be K/N with 0 <= K < N"},
        {{"-o", "out", "--shard=1", "a"}, "--shard 1: must be K/N"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        const cli::ParseResult result = cli::parseArguments(c.args);
        // Options must match the whole text, an error only its beginning: rfind(text, 0) can match
        // at position 0 alone, so 0 means "starts with".
        if (const auto *options = std::get_if<cli::Options>(&result))
            EXPECT_EQ(describe(*options), c.expected);
        else if (const auto *error = std::get_if<cli::UsageError>(&result))
            EXPECT_EQ(error->message.rfind(c.expected, 0), 0u) << error->message;
        else
            ADD_FAILURE() << "help or version";
    }
}

}  // namespace
