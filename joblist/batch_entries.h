// From the job list to the entries of a batch, and the albums of a batch's
// entries, as the window and the command line both hand them to the engine.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "joblist/job.h"

namespace joblist {

// The folder a source lies in, spelled the same whichever way its path was
// ("a/./b.flac" and "a/b.flac" are both in "a").
std::string albumFolderOf(const std::string &sourcePath);

// Numbers the albums of a batch: entry i (albumTags[i] its source's album
// tag, "" for none) belongs to the album of its source's folder and album
// tag; the files of a folder without an album tag form one album of their
// own (all of a folder's files when none has one). Entries from a folder
// in `incompleteFolders` (albumFolderOf spelling) get no album: some of
// that folder's files are not in the batch (kept as they are), and values
// from the others alone would not be the album's.
void numberAlbums(std::vector<BatchEntry> &entries, const std::vector<std::string> &albumTags,
                  const std::set<std::string> &incompleteFolders = {});

// One entry per job, in list order, with its paths, numbering stem, span,
// tags and album (numberAlbums with the jobs' album tags: a cue sheet's
// track has its sheet's).
std::vector<BatchEntry> batchEntries(const std::vector<NodeInfo> &nodes);

}  // namespace joblist
