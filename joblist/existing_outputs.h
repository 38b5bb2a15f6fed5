// What to do with an input whose output may already be there: the plan that
// keeps an MP3 copy of a library in step. An output is ours for a source
// when its record (engine/source_record.h) names that source; it is found
// under the planned name or a numbered sibling (x.mp3, x_0.mp3, ...). A file
// that is not ours for the source is never replaced.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/source_record.h"

namespace joblist {

// What happens when an input's output exists already.
enum class ExistingPolicy {
    NewName,  // the output takes a free numbered name (nothing is looked up)
    Skip,     // the input is not converted when its output name exists
    Update,   // our output of the source is kept when up to date, else replaced
};

// How an input's source state is compared with the one its output records.
enum class SourceCompare {
    SizeAndTime,  // size and modification time
    Content,      // size and content hash
};

struct ExistingDecision {
    enum class Action {
        Convert,  // to a fresh name (the naming pass gives it)
        Replace,  // convert, and the result takes the place of `output`
        Skip,     // leave `output` as it is
    };
    enum class Reason {
        None,
        Exists,    // Skip policy: a file is at the output name
        UpToDate,  // Update policy: our output records the source as it is now
    };
    Action action = Action::Convert;
    Reason reason = Reason::None;
    std::string output;        // the existing output (Replace, Skip)
    bool notOurs = false;      // Skip for Exists: the file there has no record of ours
    bool operator==(const ExistingDecision &) const = default;
};

// The source an output records: the input's path relative to the parent of
// the folder it was found under ("D/sub/x.flac"), or its name for a file
// given by itself.
std::string recordedSourceOf(const std::string &inputPath, const std::string &relativeFolder);

// Decides input after input for one pass: remembers the folders it has
// listed and the outputs it has given to an input, so that one output serves
// one input only.
class ExistingOutputs {
public:
    // settings: output_settings_text of the pass's settings.
    ExistingOutputs(ExistingPolicy policy, SourceCompare compare, std::string settings);

    // The decision for the source at inputPath whose output would be
    // stem + extension (stem: the output folder and name without extension).
    ExistingDecision decide(const std::string &inputPath, const std::string &recordedSource,
                            const std::string &stem, const std::string &extension = ".mp3");

private:
    // The names in folder (listed once per pass).
    const std::set<std::string> &namesIn(const std::string &folder);

    ExistingPolicy policy_;
    SourceCompare compare_;
    std::string settings_;
    std::map<std::string, std::set<std::string>> listed_;
    std::set<std::string> claimed_;
};

}  // namespace joblist
