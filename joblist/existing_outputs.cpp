/*
 * Decides for an input whether an output already in its folder is kept, replaced or passed over
 * for a new name. decide collects the candidates from the folder's listing, reads their records,
 * keeps those that name the source and lets the policy choose among them. The cached listings and
 * the claimed outputs last from call to call, so the order of inputs affects the decisions, and a
 * file created after its folder was listed is not noticed.
 */
#include "joblist/existing_outputs.h"

#include <dirent.h>

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "joblist/path_text.h"

namespace joblist {

namespace {

// The number n of "base_n" + extension, or nothing for any other name.
std::optional<long> siblingNumber(const std::string &name, const std::string &base, const std::string &extension) {
    const std::string prefix = base + "_";
    // The size test comes first: it keeps prefix and extension from overlapping and leaves at
    // least one character between them for the parser. With base "x", "x_12.mp3" gives 12, while
    // "x_.mp3" and "x_012.mp3" give nothing.
    if (name.size() <= prefix.size() + extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return std::nullopt;
    const char *first = name.data() + prefix.size();
    const char *last = name.data() + name.size() - extension.size();
    long n = 0;
    const auto [end, error] = std::from_chars(first, last, n);
    // Exactly the numbering's spelling: decimal, no sign, no leading zero.
    if (error != std::errc() || end != last || n < 0 || (*first == '0' && last - first > 1)) return std::nullopt;
    return n;
}

}  // namespace

std::string recordedSourceOf(const std::string &inputPath, const std::string &relativeFolder) {
    const std::string name = lastPathComponent(inputPath);
    return relativeFolder.empty() ? name : stringByAppendingPathComponent(relativeFolder, name);
}

ExistingOutputs::ExistingOutputs(ExistingOutput policy, SourceCompare compare, std::vector<std::string> settings)
    : policy_(policy), compare_(compare), settings_(std::move(settings)) {}

const std::set<std::string> &ExistingOutputs::namesIn(const std::string &folder) {
    auto found = listed_.find(folder);
    if (found != listed_.end()) return found->second;
    std::set<std::string> names;
    // A folder that cannot be opened is remembered as empty, so later inputs see no outputs there
    // either.
    if (DIR *dir = opendir(folder.c_str())) {
        while (const dirent *entry = readdir(dir)) names.insert(entry->d_name);
        closedir(dir);
    }
    return listed_.emplace(folder, std::move(names)).first->second;
}

ExistingDecision ExistingOutputs::decide(const std::string &inputPath, const std::string &recordedSource,
                                         const std::string &stem, const std::string &extension) {
    using Action = ExistingDecision::Action;
    using Reason = ExistingDecision::Reason;
    if (policy_ == ExistingOutput::NewName) return {};
    const std::string folder = stringByDeletingLastPathComponent(stem);
    const std::string base = lastPathComponent(stem);
    const std::set<std::string> &names = namesIn(folder);

    // The planned name first, then its numbered siblings in number order.
    std::vector<std::pair<long, std::string>> candidates;
    // The set is sorted, so the names beginning with base lie side by side and the loop can stop
    // at the first that does not.
    for (auto it = names.lower_bound(base); it != names.end() && it->compare(0, base.size(), base) == 0; ++it) {
        if (*it == base + extension)
            candidates.emplace_back(-1, *it);
        else if (const std::optional<long> n = siblingNumber(*it, base, extension))
            candidates.emplace_back(*n, *it);
    }
    // The planned name carries -1 and so sorts ahead of x_0. Numbers compare as numbers, which
    // puts x_2 before x_10.
    std::sort(candidates.begin(), candidates.end());

    // Our outputs of this source, in that order.
    std::vector<std::string> ours;
    std::vector<SourceRecord> records;
    bool plainIsOurs = false;
    for (const auto &[n, name] : candidates) {
        const std::string path = stringByAppendingPathComponent(folder, name);
        // An output given to an earlier input is passed over before its record is read, even if it
        // names this source too.
        if (claimed_.count(path) != 0) continue;
        const std::optional<SourceRecord> record = read_output_record(path.c_str());
        // A record of any source counts here, so notOurs later marks just a file without one.
        if (n < 0 && record) plainIsOurs = true;
        if (!record || record->source != recordedSource) continue;
        ours.push_back(path);
        records.push_back(*record);
    }

    ExistingDecision decision;
    if (policy_ == ExistingOutput::Skip) {
        const std::string plain = stem + extension;
        if (!ours.empty()) {
            // Under Skip the source and settings are not compared: an output that records this
            // source is kept even when it is out of date.
            decision.output = ours.front();
        } else if (names.count(base + extension) != 0 && claimed_.count(plain) == 0) {
            decision.output = plain;
            decision.notOurs = !plainIsOurs;
        } else {
            return decision;
        }
        decision.action = Action::Skip;
        decision.reason = Reason::Exists;
        claimed_.insert(decision.output);
        return decision;
    }

    if (ours.empty()) return decision;
    SourceRecord now;
    // The input is read only once there is an output to compare it with. If that fails, the loop
    // below does not run and the decision falls through to Replace.
    const bool readable = read_source_fingerprint(inputPath.c_str(), compare_ == SourceCompare::Content, now);
    for (std::size_t i = 0; readable && i < ours.size(); ++i) {
        const SourceRecord &then = records[i];
        const bool same = compare_ == SourceCompare::Content ? now.same_content(then) : now.same_state(then);
        // A later sibling can settle it: with x.mp3 outdated and x_0.mp3 current, x_0.mp3 is kept
        // and nothing is converted.
        if (same && std::find(settings_.begin(), settings_.end(), then.settings) != settings_.end()) {
            decision.action = Action::Skip;
            decision.reason = Reason::UpToDate;
            decision.output = ours[i];
            claimed_.insert(decision.output);
            return decision;
        }
    }
    // With none up to date, the first in order is replaced and the other siblings stay as they
    // are.
    decision.action = Action::Replace;
    decision.output = ours.front();
    claimed_.insert(decision.output);
    return decision;
}

}  // namespace joblist
