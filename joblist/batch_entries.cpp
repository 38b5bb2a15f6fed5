#include "joblist/batch_entries.h"

#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace joblist {

namespace {

// The folder a source lies in, spelled the same whichever way its path was.
std::string folderOf(const std::string &path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path().lexically_normal();
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text.empty() ? "." : text;
}

}  // namespace

std::vector<BatchEntry> batchEntries(const std::vector<NodeInfo> &nodes) {
    std::vector<BatchEntry> entries;
    entries.reserve(nodes.size());
    std::map<std::pair<std::string, std::string>, int32_t> albums;  // (folder, album tag) -> number
    for (const NodeInfo &node : nodes) {
        const auto key = std::make_pair(folderOf(node.inputFile), node.album);
        const auto at = albums.try_emplace(key, static_cast<int32_t>(albums.size())).first;
        BatchEntry entry{node.inputFile, node.outputFile, node.outputStem};
        entry.album = at->second;
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace joblist
