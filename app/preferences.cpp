// The preferences dialog's command, and the settings kept between runs:
// the bit rate and quality view, the preferences, the panels' folders.
#include "app/preferences.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "app/main_window_controller.h"
#include "engine/engine.h"
#include "joblist/name_pattern.h"
#include "joblist/path_text.h"

namespace app {

namespace {


// Reads a stored text as a whole decimal number. Missing text, an empty string, leading spaces, a
// plus sign or a value beyond int32_t all give nullopt, so callers treat damaged settings like
// absent ones.
std::optional<int32_t> number(const std::optional<std::string> &text) {
    if (!text) return std::nullopt;
    int32_t value = 0;
    const char *end = text->data() + text->size();
    const auto [rest, error] = std::from_chars(text->data(), end, value);
    // from_chars stops quietly at the first character it cannot use, so "12x" would pass as 12
    // without the check that it reached the end.
    if (error != std::errc() || rest != end) return std::nullopt;
    return value;
}

// A stored value inside [low, high], else the fallback.
int32_t bounded(const std::optional<int32_t> &value, int32_t low, int32_t high, int32_t fallback) {
    // Nothing is clamped to the nearest bound: a stored 7 for a 0..1 flag with fallback 0 gives 0,
    // not 1.
    return value && *value >= low && *value <= high ? *value : fallback;
}

}  // namespace

// The leading :: picks the engine's function; without it this one would call itself without end.
int typicalVbrKbps(int quality) { return ::typicalVbrKbps(quality); }

std::optional<std::string> MainWindowController::setting(const std::string &key) const {
    if (services_.settings == nullptr) return std::nullopt;
    return services_.settings->value(key);
}

void MainWindowController::keepSetting(const std::string &key, const std::string &value) {
    // Without a settings store the value is dropped, and the window works on with what it holds in
    // memory.
    if (services_.settings != nullptr) services_.settings->setValue(key, value);
}

void MainWindowController::rememberPanelFolder(const std::string &key, const std::string &folder) {
    // An empty folder is ignored, so the one remembered earlier stays.
    if (!folder.empty()) keepSetting(key, folder);
}

void MainWindowController::action_preferences() {
    if (services_.preferences == nullptr) return;
    // Both callbacks hold a plain pointer to the controller, which must outlive the sheet. The
    // preview works on the values being edited, not on preferences_.
    services_.preferences->beginPreferencesSheet(outlets.mMainWindow, preferences_, available_cpu_count(),
                                                 [this](int result, platform::Preferences chosen) {
                                                     // Any other result discards the edited values.
                                                     if (result == platform::ModalResponseOK) setPreferences(chosen);
                                                 },
                                                 [this](const platform::Preferences &p) { return previewName(p); });
}

platform::NamePreview MainWindowController::previewName(const platform::Preferences &chosen) const {
    // An empty pattern is a valid choice and goes on to the preview; only a non-empty one can be
    // reported as a problem.
    if (const std::string problem = joblist::patternProblem(chosen.name_pattern);
        !chosen.name_pattern.empty() && !problem.empty())
        return {false, problem};
    if (jobs_.empty()) return {};
    // The first job alone, named into the folder chosen for the list (its
    // own folder while none is): the name before any numbering.
    const joblist::NodeInfo &first = jobs_.nodeArray().front();
    const std::string folder =
        !outputFolder_.empty() ? outputFolder_ : joblist::stringByDeletingLastPathComponent(first.inputFile);
    // A separate one-entry list goes through the same naming as the real one, so the preview
    // follows its rules while the jobs keep their output paths.
    joblist::JobList one;
    one.append({jobs_.fileList().front(), first});
    one.assignOutputPaths(folder, [](const std::string &) { return false; }, joblist::NamingOptions::of(chosen));
    const std::string &output = one.nodeArray().front().outputFile;
    // Cuts off the folder and its separator: with "/out", "/out/a/b.mp3" becomes "a/b.mp3". The
    // min matters when no output was assigned, as substr throws for a start beyond the end.
    return {true, output.substr(std::min(output.size(), folder.size() + 1))};
}

void MainWindowController::setPreferences(const platform::Preferences &chosen) {
    // Compared before preferences_ is overwritten, as the old values are gone afterwards. Only
    // these three settings cause renaming here.
    const bool namingChanged = chosen.keep_folder_structure != preferences_.keep_folder_structure ||
                               chosen.name_pattern != preferences_.name_pattern ||
                               chosen.portable_names != preferences_.portable_names;
    preferences_ = chosen;
    keepPreferences();
    // A list already named gets its names again under the new naming.
    const auto &nodes = jobs_.nodeArray();
    // all_of is true for an empty list, hence the separate check. A single job without an output
    // path is enough to leave the list as it is.
    const bool named = !nodes.empty() && std::all_of(nodes.begin(), nodes.end(),
                                                     [](const joblist::NodeInfo &n) { return !n.outputFile.empty(); });
    // Must follow the assignment to preferences_, from which assignOutputPaths takes its naming
    // options. That method then assigns outputFolder_ to itself, which std::string allows.
    if (namingChanged && named && !outputFolder_.empty()) assignOutputPaths(outputFolder_);
    if (optionsChanged_) optionsChanged_();
}

// Each key here is read back in restoreSettings and must be spelled the same there. Enums are
// stored as their numbers, so renumbering an enumerator would change the meaning of settings
// already on disk.
void MainWindowController::keepPreferences() {
    keepSetting("preferences/tagMode", std::to_string(static_cast<int32_t>(preferences_.tag_mode)));
    keepSetting("preferences/id3Version", std::to_string(static_cast<int32_t>(preferences_.id3_version)));
    keepSetting("preferences/rateControl", std::to_string(static_cast<int32_t>(preferences_.rate_control)));
    keepSetting("preferences/vbrQuality", std::to_string(preferences_.vbr_quality));
    keepSetting("preferences/workerCount", std::to_string(preferences_.worker_count));
    keepSetting("preferences/keepFolderStructure", preferences_.keep_folder_structure ? "1" : "0");
    keepSetting("preferences/replayGain", preferences_.replaygain ? "1" : "0");
    keepSetting("preferences/namePattern", preferences_.name_pattern);
    keepSetting("preferences/portableNames", preferences_.portable_names ? "1" : "0");
    keepSetting("preferences/existingOutput", std::to_string(static_cast<int32_t>(preferences_.existing_output)));
    keepSetting("preferences/copyMp3Sources", preferences_.copy_mp3_sources ? "1" : "0");
}

// Runs after awakeFromNib has set the default rate and view, which remain wherever nothing usable
// is stored. Reading does not write anything back.
void MainWindowController::restoreSettings() {
    if (services_.settings == nullptr) return;
    // A value not on offer (another version's, or edited by hand) gives the default.
    platform::Preferences stored;
    // An empty optional equals no number, so a missing or unreadable value keeps the default just
    // as an unknown one does.
    if (number(setting("preferences/tagMode")) == static_cast<int32_t>(TagMode::AllTagsAndCover))
        stored.tag_mode = TagMode::AllTagsAndCover;
    if (number(setting("preferences/id3Version")) == static_cast<int32_t>(Id3Version::V2_3))
        stored.id3_version = Id3Version::V2_3;
    if (number(setting("preferences/rateControl")) == static_cast<int32_t>(RateControl::VariableQuality))
        stored.rate_control = RateControl::VariableQuality;
    stored.vbr_quality = bounded(number(setting("preferences/vbrQuality")), kBestVbrQuality, kLowestVbrQuality,
                                 kBestVbrQuality);
    // The upper bound is this machine's processor count: a stored 16 on a machine with 8 falls
    // back to automatic, not to 8.
    stored.worker_count = bounded(number(setting("preferences/workerCount")), kAutomaticWorkerCount,
                                  available_cpu_count(), kAutomaticWorkerCount);
    stored.keep_folder_structure = bounded(number(setting("preferences/keepFolderStructure")), 0, 1, 0) == 1;
    stored.replaygain = bounded(number(setting("preferences/replayGain")), 0, 1, 0) == 1;
    const std::string pattern = setting("preferences/namePattern").value_or("");
    // A pattern with a problem is dropped whole, leaving the default.
    if (joblist::patternProblem(pattern).empty()) stored.name_pattern = pattern;
    stored.portable_names = bounded(number(setting("preferences/portableNames")), 0, 1, 0) == 1;
    // The range check comes before the cast, so no number outside 0..2 becomes an ExistingOutput.
    // A further choice would need the upper bound raised.
    stored.existing_output = static_cast<ExistingOutput>(
        bounded(number(setting("preferences/existingOutput")), 0, 2, static_cast<int32_t>(ExistingOutput::NewName)));
    stored.copy_mp3_sources = bounded(number(setting("preferences/copyMp3Sources")), 0, 1, 0) == 1;
    preferences_ = stored;
    // A missing view counts as the first. A damaged rate such as -1 turns into a huge unsigned
    // number that no stop holds, so the default rate stays.
    restoreQuality(number(setting("quality/view")).value_or(1),
                   static_cast<uint64_t>(number(setting("quality/bitRate")).value_or(0)));
    // Comes last, so that the callback finds both the preferences and the bit rate restored.
    if (optionsChanged_) optionsChanged_();
}

// Stores view and rate together, since restoreQuality looks the rate up among that view's stops.
// Callers update secondQualityShown_ and mSamplerate_ first.
void MainWindowController::keepQuality() {
    keepSetting("quality/view", secondQualityShown_ ? "2" : "1");
    keepSetting("quality/bitRate", std::to_string(mSamplerate_));
}

}  // namespace app
