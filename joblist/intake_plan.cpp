/*
 * Turns the files of an intake into the things to convert, in passes that build on each other. Cue
 * sheets are read first, since they name media files that must join the single probe call. With
 * the probe results each sheet is cut into tracks, and a sheet that fits marks its images as
 * covered. Items are listed only after that, because an image may stand before the sheet that
 * covers it. Probe results and covered images are looked up by normalized path, sheets and their
 * tracks by the path as given.
 */
#include "joblist/intake_plan.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <unordered_map>

#include "joblist/path_text.h"

namespace joblist {

namespace {

namespace fs = std::filesystem;

// The same file however the path is spelled.
std::string identity(const std::string &path) {
    std::error_code error;
    // This works on the text alone: "/m/x/../a.flac" and "/m/a.flac" give one key, while a
    // symbolic link and its target keep two. When no absolute path can be made, the path as given
    // is normalized instead.
    const fs::path absolute = fs::absolute(path, error);
    return (error ? fs::path(path) : absolute).lexically_normal().string();
}

// A sheet of the intake, read, with the files its tracks lie in.
struct SheetFile {
    std::optional<CueSheet> sheet;
    CueProblem problem = CueProblem::None;
    std::vector<std::string> files;  // per track
};

SheetFile readSheetFile(const std::string &path) {
    SheetFile read;
    read.sheet = readCueSheet(path, read.problem);
    if (!read.sheet) return read;
    const std::string folder = stringByDeletingLastPathComponent(path);
    std::map<std::string, std::string> resolved;  // FILE name -> path
    for (const CueTrack &track : read.sheet->tracks) {
        // Each FILE name is resolved at its first track and reused after that: twelve tracks of
        // one image resolve it once, but still add twelve entries to files.
        auto [it, added] = resolved.try_emplace(track.file);
        if (added) it->second = resolveCueFile(folder, track.file);
        // One unresolved name refuses the whole sheet. With sheet reset, planIntake does not call
        // tracksOf for it, so the problem set here is the one reported.
        if (it->second.empty()) {
            read.problem = CueProblem::MissingFile;
            read.sheet.reset();
            return read;
        }
        read.files.push_back(it->second);
    }
    return read;
}

// The tracks of a sheet whose files are probed; problem set when they do
// not fit the files.
std::vector<IntakeItem> tracksOf(const CueSheet &sheet, const std::vector<std::string> &files,
                                 const std::string &sheetPath, std::size_t fileIndex, const std::string &relativeFolder,
                                 const std::function<const ProbedFile &(const std::string &)> &probedOf,
                                 CueProblem &problem) {
    // Entry i of files, lengths, spans and durations belongs to track i, so an image shared by
    // several tracks has its length repeated.
    std::vector<int64_t> lengths;
    for (const std::string &file : files) {
        const ProbedFile &probed = probedOf(file);
        if (!probed.usable()) {
            problem = CueProblem::UnusableFile;
            return {};
        }
        lengths.push_back(probed.durationUs);
    }
    std::vector<SourceSpan> spans;
    std::vector<int64_t> durations;
    problem = trackSpans(sheet, files, lengths, spans, durations);
    if (problem != CueProblem::None) return {};

    const std::string stem = stringByDeletingPathExtension(lastPathComponent(sheetPath));
    std::vector<IntakeItem> items;
    for (std::size_t i = 0; i < sheet.tracks.size(); ++i) {
        CueTrackJob job;
        job.image = files[i];
        job.span = spans[i];
        job.durationUs = durations[i];
        job.number = sheet.tracks[i].number;
        job.total = static_cast<int>(sheet.tracks.size());
        // The label carries the number the sheet gives, not the index. For a sheet found in an
        // image's tags sheetPath is the image itself, which gives "/m/disc.flac#3".
        job.label = sheetPath + "#" + std::to_string(job.number);
        job.name = cueTrackName(sheet, i, stem);
        job.tags = cueTrackTags(sheet, i);
        IntakeItem item;
        item.file = fileIndex;
        item.path = files[i];
        item.label = job.label;
        item.relativeFolder = relativeFolder;
        item.probed = probedOf(files[i]);
        // The probe record describes the whole image, so its length is replaced by the track's.
        // Seconds are cut, not rounded: 215900000 becomes 215. The embedded sheet is dropped too,
        // as it belongs to the image rather than to one track.
        item.probed.durationUs = job.durationUs;
        item.probed.durationSeconds = job.durationUs / 1000000;
        item.probed.cueSheet.clear();
        // Moved last, because label and durationUs are read from job above.
        item.track = std::move(job);
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

const char *cueProblemText(CueProblem problem) {
    switch (problem) {
    case CueProblem::None: return "";
    case CueProblem::Unreadable: return "not a cue sheet that can be read";
    case CueProblem::NoTrack: return "the cue sheet lists no track";
    case CueProblem::MissingFile: return "a file the cue sheet names is missing";
    case CueProblem::UnusableFile: return "a file the cue sheet names is not audio that can be converted";
    case CueProblem::PastTheEnd: return "the cue sheet's times go past the end of its file";
    case CueProblem::OutOfOrder: return "the cue sheet's times are out of order";
    }
    // Reached only by a value outside the cases above. The switch has no default, so a compiler
    // can warn when a new enumerator is given no text.
    return "the cue sheet cannot be used";
}

// The job must already be filled in for the image: its input file, folders and audio format stay
// as they are, and the track's values are put over the rest.
void makeTrackJob(Job &job, const CueTrackJob &track) {
    job.dictionary[kFileKey] = track.name;
    job.dictionary[kDurationKey] = second2TimeString(track.durationUs);
    // aDuration is unsigned, so a negative length is raised to 0 first instead of wrapping to a
    // huge one. 5250900 microseconds become 5250 ms.
    job.node.aDuration = static_cast<uint64_t>(std::max<int64_t>(track.durationUs, 0) / 1000);
    job.node.span = track.span;
    job.node.writtenTags = track.tags;
    // Name patterns are made from the sheet's values too.
    job.node.tags = {};
    const auto value = [&](const char *key) {
        // The first tag with the key wins. A key the sheet does not give yields "", so nothing of
        // the image's own tags shows through.
        for (const auto &[k, v] : track.tags)
            if (k == key) return v;
        return std::string();
    };
    job.node.tags.title = value("title");
    job.node.tags.artist = value("artist");
    job.node.tags.albumArtist = value("album_artist");
    job.node.tags.album = value("album");
    job.node.tags.track = value("track");
    job.node.tags.date = value("date");
    job.node.tags.genre = value("genre");
    job.node.outputName = track.name;
    // JobList::isFileExist compares this label when it is set, so tracks of one image are not
    // taken for duplicates of each other.
    job.node.label = track.label;
}

std::vector<IntakeItem> planIntake(const std::vector<IntakeFile> &files, const ProbeMany &probe) {
    // The sheets first: which files they need probed, which images they cover.
    std::unordered_map<std::string, SheetFile> sheets;  // by the sheet's path
    std::vector<std::string> toProbe;
    std::set<std::string> queued;  // identities
    const auto queueProbe = [&](const std::string &path) {
        // An image that a sheet names and that is also given by itself enters toProbe once, under
        // the spelling met first.
        if (queued.insert(identity(path)).second) toProbe.push_back(path);
    };
    for (const IntakeFile &file : files) {
        if (!isCueSheetPath(file.path) || sheets.count(file.path) != 0) continue;
        SheetFile &read = sheets[file.path] = readSheetFile(file.path);
        for (const std::string &image : read.files) queueProbe(image);
    }
    for (const IntakeFile &file : files)
        if (!isCueSheetPath(file.path)) queueProbe(file.path);

    const std::vector<ProbedFile> results = probe(toProbe);
    std::unordered_map<std::string, ProbedFile> probed;  // by identity
    // Bounded by both sizes: if probe returns fewer results than asked, the remaining paths get no
    // entry and read as unprobed, with status -1.
    for (std::size_t i = 0; i < toProbe.size() && i < results.size(); ++i) probed[identity(toProbe[i])] = results[i];
    // probedOf returns references, so its fallback has to be an object that outlives the call.
    const ProbedFile unprobed;
    const auto probedOf = [&](const std::string &path) -> const ProbedFile & {
        const auto it = probed.find(identity(path));
        return it != probed.end() ? it->second : unprobed;
    };

    // The tracks of every usable sheet; their images are then covered.
    std::unordered_map<std::string, std::vector<IntakeItem>> tracks;  // by the sheet's path
    std::set<std::string> covered;
    for (std::size_t f = 0; f < files.size(); ++f) {
        const IntakeFile &file = files[f];
        if (!isCueSheetPath(file.path) || tracks.count(file.path) != 0) continue;
        SheetFile &read = sheets[file.path];
        if (read.sheet) {
            tracks[file.path] = tracksOf(*read.sheet, read.files, file.path, f, file.relativeFolder, probedOf, read.problem);
            // tracksOf has left its verdict in read.problem. A refused sheet covers nothing, so
            // its image, if given too, is still listed by itself.
            if (read.problem == CueProblem::None)
                for (const std::string &image : read.files) covered.insert(identity(image));
        } else {
            tracks[file.path] = {};
        }
    }

    std::vector<IntakeItem> items;
    for (std::size_t f = 0; f < files.size(); ++f) {
        const IntakeFile &file = files[f];
        if (isCueSheetPath(file.path)) {
            const SheetFile &read = sheets[file.path];
            if (read.problem != CueProblem::None) {
                IntakeItem refused;
                refused.file = f;
                refused.path = refused.label = file.path;
                refused.relativeFolder = file.relativeFolder;
                refused.sheetProblem = read.problem;
                items.push_back(std::move(refused));
            } else {
                // Copied rather than moved out, since a second mention of the sheet takes its
                // tracks from the same vector.
                for (IntakeItem track : tracks[file.path]) {
                    track.file = f;  // a sheet given twice: each mention its own
                    items.push_back(std::move(track));
                }
            }
            continue;
        }
        if (covered.count(identity(file.path)) != 0) continue;
        const ProbedFile &result = probedOf(file.path);
        // An image with its sheet in its tags: its tracks, all in the image
        // itself whatever the sheet calls its file. A sheet that does not fit
        // the image is ignored, and the image is one item.
        if (result.usable() && !result.cueSheet.empty()) {
            // Kept local, so a failing embedded sheet leaves no sheetProblem behind; control falls
            // through to the whole-file item below.
            CueProblem problem = CueProblem::None;
            std::optional<CueSheet> sheet = parseCueSheet(result.cueSheet, problem);
            if (sheet) {
                const std::vector<std::string> inImage(sheet->tracks.size(), file.path);
                for (CueTrack &track : sheet->tracks) track.file = file.path;
                std::vector<IntakeItem> embedded =
                    tracksOf(*sheet, inImage, file.path, f, file.relativeFolder, probedOf, problem);
                if (problem == CueProblem::None) {
                    for (IntakeItem &track : embedded) items.push_back(std::move(track));
                    continue;
                }
            }
        }
        IntakeItem item;
        item.file = f;
        item.path = item.label = file.path;
        item.relativeFolder = file.relativeFolder;
        // A file that did not open gets an item too, with the failure left in probed.
        item.probed = result;
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace joblist
