/*
 * Turns the words after the program name into an Options value, or into the help, version or error
 * result that ends the run. parseArguments walks the words once from left to right and checks each
 * value as it stores it; rules that join several options wait until the last word, so the order of
 * the options does not matter to them. Small helpers convert numbers and tell which options carry
 * a value. The check of the output folder stands apart because it asks the file system, and it
 * needs the folder name from a finished parse.
 */
#include "cli/options.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>

#include "joblist/name_pattern.h"

namespace cli {

namespace {

// The whole word as a decimal number, nothing before or after it.
std::optional<long> wholeNumber(const std::string &text) {
    long value = 0;
    const char *end = text.data() + text.size();
    // from_chars skips no leading space and takes no plus sign, and it reports a number too large
    // for long as an error. For "12k" it succeeds but stops at the k, so the comparison with end
    // is what turns such a word down. A minus sign is accepted, so callers check the range
    // themselves.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// "32 48 ... 320"
std::string offeredBitRates() {
    std::string text;
    for (const int32_t kbps : kBitRatesKbps) text += (text.empty() ? "" : " ") + std::to_string(kbps);
    return text;
}

// Expects just the dash and the letter: the parser passes the first two characters, so "-b128" is
// looked up as "-b".
bool takesValue(const std::string &option) {
    return option == "-o" || option == "-b" || option == "-V" || option == "-j";
}

// Long options with a value: "--name VALUE" or "--name=VALUE".
bool takesLongValue(const std::string &option) {
    // Expects the name without "=VALUE", which the parser cuts off first. --name is not listed
    // because it has its own branch, tested earlier.
    return option == "--existing" || option == "--files-from" || option == "--shard";
}

}  // namespace

const char *usageSynopsis() {
    return "usage: mp3mill-cli -o DIR [-b KBPS | -V N] [-j N] [--all-tags] [--id3v2.3]\n"
           "                   [--keep-structure] [--existing new|skip|update [--checksum] [--prune]]\n"
           "                   [--copy-mp3] [--replaygain] [--files-from FILE [--null]] [--shard K/N]\n"
           "                   [--name PATTERN] [--fat-names] [--json] [-q] PATH...\n"
           "       mp3mill-cli --help | --version\n";
}

const char *helpText() {
    // Built on the first call and then kept, because the returned pointer refers to this string's
    // buffer and would dangle if the string were an ordinary local.
    static const std::string text = std::string(usageSynopsis()) +
           "\n"
           "Converts audio and video files, and the files in folders, to MP3 files in DIR.\n"
           "\n"
           "  -o DIR            output folder (must exist and be writable)\n"
           "  -b KBPS           constant bit rate: " + offeredBitRates() + " (default " +
           std::to_string(kDefaultBitRate / 1000) + ")\n"
           "  -V N              variable quality, 0 (best) to 9, instead of -b\n"
           "  -j N              files converted at once (default: one per CPU)\n"
           "  --all-tags        copy every tag and the cover, not only title, artist, album\n"
           "  --id3v2.3         write ID3v2.3 tags instead of ID3v2.4\n"
           "  --keep-structure  DIR/D/sub/x.mp3 for D/sub/x.flac of a folder D (default: all in DIR)\n"
           "  --existing new|skip|update\n"
           "                    when an input's MP3 exists: new (default) writes a new numbered\n"
           "                    name; skip leaves it; update re-converts only what changed since\n"
           "                    (every MP3 records its source and settings) and puts the new file\n"
           "                    in place of the old; a file mp3mill did not make is never replaced\n"
           "  --checksum        with update: compare the sources' content, not size and time\n"
           "  --prune           with update: remove MP3s in DIR made from files that are gone\n"
           "                    from the folders given (never a file without mp3mill's record)\n"
           "  --copy-mp3        copy MP3 sources frame for frame instead of converting them;\n"
           "                    one above the chosen bit rate (-b, or -V's typical rate) is\n"
           "                    still converted to the smaller size\n"
           "  --replaygain      loudness tags: ReplayGain 2.0 track and album gain and peak\n"
           "  --files-from FILE also the paths listed in FILE, one a line ('-': standard input);\n"
           "                    lines starting with # are left out; a relative path keeps its\n"
           "                    folders under --keep-structure\n"
           "  --null            the list is separated by NUL bytes (find -print0), not lines\n"
           "  --shard K/N       only the inputs whose path below its folder hashes to K of N:\n"
           "                    N machines with K = 0..N-1 share the work, each file once\n"
           "  --name PATTERN    name the outputs from their tags, e.g. '{albumartist}/{album}/{track:02} {title}';\n"
           "                    fields: {title} {artist} {albumartist} {album} {track} {track:02} {disc}\n"
           "                    {year} {genre} {stem} {folder}; a / makes folders; .mp3 is added\n"
           "  --fat-names       names FAT, exFAT and NTFS take (automatic on such a file system)\n"
           "  --json            one JSON object per input instead of a line of text\n"
           "  -q                no status line on the terminal\n"
           "\n"
           "Exit status: 0 all converted (or skipped), 1 some input refused, failed or\n"
           "stopped, 2 usage error (or, with --prune, a library folder missing or empty),\n"
           "130/143 interrupted by SIGINT/SIGTERM.\n";
    return text.c_str();
}

ParseResult parseArguments(const std::vector<std::string> &args) {
    Options options;
    // The settings alone cannot show whether an option was given, since a given value may equal
    // the default. These flags record it for the checks after the loop.
    bool bitRateGiven = false, qualityGiven = false, outputGiven = false, checksumGiven = false;
    bool optionsEnded = false;
    // Counted by index because an option whose value is the next word takes that word too, by
    // advancing i inside the body.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &word = args[i];
        // A lone "-" and an empty word are shorter than two characters and so count as paths;
        // after "--", so does a word like "-q".
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            options.paths.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // Returning from inside the loop passes over the checks below it, so --help works without
        // -o or any path. A bad option earlier on the line has already returned its error.
        if (word == "--help" || word == "-h") return ShowHelp{};
        if (word == "--version") return ShowVersion{};
        if (word == "--all-tags") {
            options.settings.tag_mode = TagMode::AllTagsAndCover;
        } else if (word == "--id3v2.3") {
            options.settings.id3_version = Id3Version::V2_3;
        } else if (word == "--keep-structure") {
            options.settings.keep_folder_structure = true;
        } else if (word == "--fat-names") {
            options.settings.portable_names = true;
        } else if (word == "--name" || word.starts_with("--name=")) {
            std::string pattern;
            // "--name" has 6 characters, so a longer word is the joined form and its pattern
            // starts at index 7, after the "=". For "--name=" that is an empty pattern, which
            // still goes through patternProblem and does not take the next word.
            if (word.size() > 6) {
                pattern = word.substr(7);
            } else if (i + 1 < args.size()) {
                pattern = args[++i];
            } else {
                return UsageError{"option --name needs a pattern"};
            }
            if (const std::string problem = joblist::patternProblem(pattern); !problem.empty())
                return UsageError{"--name: " + problem};
            options.settings.name_pattern = pattern;
        } else if (word == "--json") {
            options.json = true;
        } else if (word == "-q") {
            options.quiet = true;
        } else if (word == "--checksum") {
            options.settings.source_compare = SourceCompare::Content;
            checksumGiven = true;
        } else if (word == "--prune") {
            options.prune = true;
        } else if (word == "--copy-mp3") {
            options.settings.copy_mp3_sources = true;
        } else if (word == "--replaygain") {
            options.settings.replaygain = true;
        } else if (word == "--null") {
            options.nullSeparated = true;
        } else if (takesLongValue(word.substr(0, word.find('=')))) {
            // Only the first "=" splits the word, so a value may contain more of them:
            // "--files-from=a=b" gives the file "a=b". Without one, find returns npos and substr
            // keeps the whole word as the option.
            const std::size_t equals = word.find('=');
            const std::string option = word.substr(0, equals);
            std::string value;
            if (equals != std::string::npos) {
                value = word.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // The next word is taken whatever it looks like, even with a leading dash; this is
                // what lets "--files-from -" name standard input.
                value = args[++i];
            } else {
                return UsageError{"option " + option + " needs a value"};
            }
            if (option == "--existing") {
                if (value == "new") {
                    options.settings.existing_output = ExistingOutput::NewName;
                } else if (value == "skip") {
                    options.settings.existing_output = ExistingOutput::Skip;
                } else if (value == "update") {
                    options.settings.existing_output = ExistingOutput::Update;
                } else {
                    return UsageError{"--existing " + value + ": must be new, skip or update"};
                }
            } else if (option == "--files-from") {
                // An empty name has to be refused here, because an empty filesFrom means that no
                // list was given, both to the checks below and to main.
                if (value.empty()) return UsageError{"--files-from needs a file ('-' for standard input)"};
                options.filesFrom = value;
            } else {  // --shard
                const std::optional<joblist::Shard> shard = joblist::parseShard(value);
                if (!shard) return UsageError{"--shard " + value + ": must be K/N with 0 <= K < N"};
                options.shard = *shard;
            }
        } else if (word[1] != '-' && takesValue(word.substr(0, 2))) {
            // "-b128" splits into "-b" and "128". An equals sign is no separator for short
            // options: "-b=128" gives the value "=128", which wholeNumber turns down.
            const std::string option = word.substr(0, 2);
            std::string value;
            if (word.size() > 2) {
                value = word.substr(2);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return UsageError{"option " + option + " needs a value"};
            }
            if (option == "-o") {
                if (value.empty()) return UsageError{"-o needs a folder"};
                options.outputFolder = value;
                outputGiven = true;
            } else if (option == "-b") {
                const std::optional<long> kbps = wholeNumber(value);
                if (!kbps || !isOfferedBitRate(int64_t{*kbps} * 1000))
                    return UsageError{"-b " + value + ": the bit rate must be one of " + offeredBitRates()};
                // The option counts kilobits and the setting bits per second, so -b 128 is stored
                // as 128000.
                options.settings.bit_rate = static_cast<int32_t>(*kbps * 1000);
                bitRateGiven = true;
            } else if (option == "-V") {
                const std::optional<long> quality = wholeNumber(value);
                if (!quality || *quality < kBestVbrQuality || *quality > kLowestVbrQuality)
                    return UsageError{"-V " + value + ": the quality must be 0 to 9"};
                // -V switches the rate control as well as setting the quality, and -b never
                // switches it back; giving both is therefore refused after the loop, whichever
                // came last.
                options.settings.rate_control = RateControl::VariableQuality;
                options.settings.vbr_quality = static_cast<int32_t>(*quality);
                qualityGiven = true;
            } else {  // -j
                const std::optional<long> workers = wholeNumber(value);
                // Zero, negative numbers and numbers too large for long are errors, whereas a
                // number that fits but exceeds MAX_BATCH_FILES is lowered to it without a message.
                if (!workers || *workers < 1)
                    return UsageError{"-j " + value + ": the number of files at once must be a positive number"};
                // Never more at once than a batch has entries.
                options.settings.worker_count = static_cast<int32_t>(std::min<long>(*workers, MAX_BATCH_FILES));
            }
        } else {
            // Flags are compared as whole words, so "--json=yes" ends up here, and so do joined
            // short flags such as "-qx".
            return UsageError{"unknown option " + word};
        }
    }
    // From here on the whole line has been read. When several of these rules are broken, the first
    // one tested supplies the message.
    if (bitRateGiven && qualityGiven) return UsageError{"-b and -V exclude each other"};
    if (!outputGiven) return UsageError{"no output folder (-o DIR)"};
    // Taken from the final setting, not from a flag: with "--existing update --existing skip" the
    // last value counts, and --prune or --checksum is then refused.
    const bool updating = options.settings.existing_output == ExistingOutput::Update;
    if (checksumGiven && !updating) return UsageError{"--checksum needs --existing update"};
    if (options.prune && !updating) return UsageError{"--prune needs --existing update"};
    if (options.nullSeparated && options.filesFrom.empty()) return UsageError{"--null needs --files-from"};
    // Paths from --files-from do not count here: the check before pruning goes through
    // options.paths only, and with none it would have no folder to object to.
    if (options.prune && options.paths.empty()) return UsageError{"--prune needs the library's folders as PATHs"};
    if (options.paths.empty() && options.filesFrom.empty()) return UsageError{"no file or folder to convert"};
    return options;
}

std::string outputFolderProblem(const std::string &path) {
    std::error_code error;
    // With an error_code this overload does not throw on a file system error but returns false, so
    // a missing path also gets the message "is not a folder".
    if (!std::filesystem::is_directory(path, error)) return path + " is not a folder";
    // Creating a file in a folder takes search permission as well as write permission on it, hence
    // both bits.
    if (access(path.c_str(), W_OK | X_OK) != 0) return path + " is not writable";
    return "";
}

}  // namespace cli
