#include "cli/options.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>

namespace cli {

namespace {

// The whole word as a decimal number, nothing before or after it.
std::optional<long> wholeNumber(const std::string &text) {
    long value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

bool takesValue(const std::string &option) {
    return option == "-o" || option == "-b" || option == "-V" || option == "-j";
}

}  // namespace

const char *usageSynopsis() {
    return "usage: mp3mill-cli -o DIR [-b KBPS | -V N] [-j N] [--all-tags] [--id3v2.3]\n"
           "                   [--keep-structure] [--replaygain] [--json] [-q] PATH...\n"
           "       mp3mill-cli --help | --version\n";
}

const char *helpText() {
    static const std::string text = std::string(usageSynopsis()) +
           "\n"
           "Converts audio and video files, and the files in folders, to MP3 files in DIR.\n"
           "\n"
           "  -o DIR            output folder (must exist and be writable)\n"
           "  -b KBPS           constant bit rate: 32 48 64 96 128 160 192 256 320 (default 320)\n"
           "  -V N              variable quality, 0 (best) to 9, instead of -b\n"
           "  -j N              files converted at once (default: one per CPU)\n"
           "  --all-tags        copy every tag and the cover, not only title, artist, album\n"
           "  --id3v2.3         write ID3v2.3 tags instead of ID3v2.4\n"
           "  --keep-structure  DIR/D/sub/x.mp3 for D/sub/x.flac of a folder D (default: all in DIR)\n"
           "  --replaygain      loudness tags: ReplayGain 2.0 track and album gain and peak\n"
           "  --json            one JSON object per input instead of a line of text\n"
           "  -q                no status line on the terminal\n"
           "\n"
           "Exit status: 0 all converted, 1 some input refused, failed or stopped,\n"
           "2 usage error, 130/143 interrupted by SIGINT/SIGTERM.\n";
    return text.c_str();
}

ParseResult parseArguments(const std::vector<std::string> &args) {
    Options options;
    bool bitRateGiven = false, qualityGiven = false, outputGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &word = args[i];
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            options.paths.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word == "--help" || word == "-h") return ShowHelp{};
        if (word == "--version") return ShowVersion{};
        if (word == "--all-tags") {
            options.settings.tag_mode = 1;
        } else if (word == "--id3v2.3") {
            options.settings.id3_version = 3;
        } else if (word == "--keep-structure") {
            options.keepStructure = true;
        } else if (word == "--replaygain") {
            options.settings.replaygain = 1;
        } else if (word == "--json") {
            options.json = true;
        } else if (word == "-q") {
            options.quiet = true;
        } else if (word[1] != '-' && takesValue(word.substr(0, 2))) {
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
                if (!kbps || std::find(std::begin(kBitRatesKbps), std::end(kBitRatesKbps), *kbps) ==
                                 std::end(kBitRatesKbps))
                    return UsageError{"-b " + value +
                                      ": the bit rate must be one of 32 48 64 96 128 160 192 256 320"};
                options.settings.bit_rate = static_cast<int32_t>(*kbps * 1000);
                bitRateGiven = true;
            } else if (option == "-V") {
                const std::optional<long> quality = wholeNumber(value);
                if (!quality || *quality < 0 || *quality > 9)
                    return UsageError{"-V " + value + ": the quality must be 0 to 9"};
                options.settings.rate_control = 1;
                options.settings.vbr_quality = static_cast<int32_t>(*quality);
                qualityGiven = true;
            } else {  // -j
                const std::optional<long> workers = wholeNumber(value);
                if (!workers || *workers < 1)
                    return UsageError{"-j " + value + ": the number of files at once must be a positive number"};
                // Never more at once than a batch has entries.
                options.settings.worker_count = static_cast<int32_t>(std::min<long>(*workers, MAX_BATCH_FILES));
            }
        } else {
            return UsageError{"unknown option " + word};
        }
    }
    if (bitRateGiven && qualityGiven) return UsageError{"-b and -V exclude each other"};
    if (!outputGiven) return UsageError{"no output folder (-o DIR)"};
    if (options.paths.empty()) return UsageError{"no file or folder to convert"};
    return options;
}

std::string outputFolderProblem(const std::string &path) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) return path + " is not a folder";
    if (access(path.c_str(), W_OK | X_OK) != 0) return path + " is not writable";
    return "";
}

}  // namespace cli
