/*
 * Turns jobs into batch entries and groups these into albums. batchEntries fills entries and tags
 * in step, index for index, since numberAlbums pairs them by position and writes the numbers into
 * the entries.
 */
#include "joblist/batch_entries.h"

#include <filesystem>
#include <map>
#include <utility>

namespace joblist {

std::string albumFolderOf(const std::string &sourcePath) {
    // For "a/./b.flac" the parent "a/." normalizes to "a/", and the loop drops the slash; a lone
    // "/" stays.
    std::string text = std::filesystem::path(sourcePath).parent_path().lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text.empty() ? "." : text;
}

void numberAlbums(std::vector<BatchEntry> &entries, const std::vector<std::string> &albumTags,
                  const std::set<std::string> &incompleteFolders) {
    std::map<std::pair<std::string, std::string>, int32_t> albums;  // (folder, album tag) -> number
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string folder = albumFolderOf(entries[i].input);
        if (incompleteFolders.count(folder) != 0) {
            entries[i].album = -1;
            continue;
        }
        const std::string tag = i < albumTags.size() ? albumTags[i] : std::string();
        // The size is read before the insertion, so new albums count up from 0 without gaps: (a,
        // X), (a, X), (b, X) give 0, 0, 1.
        entries[i].album =
            albums.try_emplace({std::move(folder), tag}, static_cast<int32_t>(albums.size())).first->second;
    }
}

std::vector<BatchEntry> batchEntries(const std::vector<NodeInfo> &nodes) {
    std::vector<BatchEntry> entries;
    std::vector<std::string> tags;
    entries.reserve(nodes.size());
    for (const NodeInfo &node : nodes) {
        entries.push_back({node.inputFile, node.outputFile, node.outputStem, node.span, node.writtenTags});
        entries.back().input_format = node.sourceFormat;
        tags.push_back(node.tags.album);
    }
    numberAlbums(entries, tags);
    return entries;
}

}  // namespace joblist
