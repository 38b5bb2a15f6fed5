// What the files of one intake become: whole files, and the tracks of the
// cue sheets among them (a sheet beside its image, or one embedded in the
// image's tags). Shared by the window's intake and the command line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "joblist/cue_tracks.h"
#include "joblist/file_probe.h"
#include "joblist/folder_walk.h"
#include "joblist/job.h"

namespace joblist {

// One thing an intake lists.
struct IntakeItem {
    std::size_t file = 0;        // index of the intake file it comes from
    std::string path;            // the media file converted (a track's image)
    std::string label;           // how it is named: path, "<sheet>#<n>" for a track
    std::string relativeFolder;  // as the intake file's (a track: its sheet's)
    ProbedFile probed;           // of path
    std::optional<CueTrackJob> track;
    // Not None: `label` is a sheet that cannot be used, and this is why;
    // nothing of it is listed.
    CueProblem sheetProblem = CueProblem::None;
};

// The problem in words (English), for the command line and logs.
const char *cueProblemText(CueProblem problem);

// Makes a job made for a track's image the track's: the track's name as its
// "File", its duration, span, tags (written and for name patterns), output
// name and label.
void makeTrackJob(Job &job, const CueTrackJob &track);

// Probes paths, result i that of path i (probeFiles, or a wrapper of it).
using ProbeMany = std::function<std::vector<ProbedFile>(const std::vector<std::string> &)>;

// The items of an intake, in the order of files: a sheet gives its tracks
// (or, unusable, one item with its problem); an image a usable sheet of the
// intake covers is not listed again by itself; a file whose tags hold a
// usable sheet gives its tracks; any other file is one item. Every media
// file is probed once, all in one call of probe.
std::vector<IntakeItem> planIntake(const std::vector<IntakeFile> &files, const ProbeMany &probe);

}  // namespace joblist
