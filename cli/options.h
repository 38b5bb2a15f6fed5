// The command line of mp3mill-cli, parsed without touching the file system.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/engine.h"
#include "joblist/shard.h"

namespace cli {

// What one run converts, and how it reports.
struct Options {
    std::string outputFolder;          // -o
    BatchSettings settings;            // -b / -V / -j / --all-tags / --id3v2.3 / --keep-structure
                                       // --name / --fat-names
    bool json = false;                 // --json
    bool quiet = false;                // -q
    std::vector<std::string> paths;    // files and folders, in the order given
    // (--existing, --checksum and --copy-mp3 are in settings.)
    bool prune = false;                // --prune
    std::string filesFrom;             // --files-from FILE ("-": standard input); "" for none
    bool nullSeparated = false;        // --null
    joblist::Shard shard;              // --shard K/N
};

// --help and --version end the run at once.
struct ShowHelp {};
struct ShowVersion {};

// A command line that cannot run; message is one line without the program name.
struct UsageError {
    std::string message;
};

using ParseResult = std::variant<Options, ShowHelp, ShowVersion, UsageError>;

// Parses the arguments after the program name. Options and paths may be
// mixed; "--" ends the options. A value follows its option as the next word
// or joined to it ("-b128"). An option given twice takes its last value.
// The first of --help, --version or an error, in argument order, decides.
ParseResult parseArguments(const std::vector<std::string> &args);

// Why path cannot take the outputs (not a folder, not writable), or "".
std::string outputFolderProblem(const std::string &path);

// The synopsis (the lines a usage error shows), and the whole help text
// (--help); both end with a newline.
const char *usageSynopsis();
const char *helpText();

}  // namespace cli
