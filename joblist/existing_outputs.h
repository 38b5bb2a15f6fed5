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
#include <vector>

#include "engine/batch_settings.h"
#include "engine/source_record.h"

namespace joblist {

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
    // settings: the output_settings_text an up-to-date output may record
    // (converted, and copied when MP3 sources are copied).
    ExistingOutputs(ExistingOutput policy, SourceCompare compare, std::vector<std::string> settings);

    // The decision for the source at inputPath whose output would be
    // stem + extension (stem: the output folder and name without extension).
    ExistingDecision decide(const std::string &inputPath, const std::string &recordedSource,
                            const std::string &stem, const std::string &extension = ".mp3");

private:
    // The names in folder (listed once per pass).
    const std::set<std::string> &namesIn(const std::string &folder);

    ExistingOutput policy_;
    SourceCompare compare_;
    std::vector<std::string> settings_;
    std::map<std::string, std::set<std::string>> listed_;
    std::set<std::string> claimed_;
};

}  // namespace joblist
