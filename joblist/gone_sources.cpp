#include "joblist/gone_sources.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <system_error>

#include "engine/source_record.h"

namespace joblist {

namespace fs = std::filesystem;

std::vector<GoneSource> outputsOfGoneSources(const std::string &outputFolder,
                                             const std::vector<std::string> &libraryFolders, const Shard &shard) {
    // Name of each library folder (the first component of its sources, as
    // the folder walk names it: as given, "." and ".." by the folder they
    // stand for) to the folder itself.
    std::map<std::string, fs::path> roots;
    for (const std::string &folder : libraryFolders) {
        fs::path given(folder);
        if (!given.has_filename()) given = given.parent_path();
        std::string name = given.filename().string();
        if (name == "." || name == "..") {
            std::error_code error;
            name = fs::weakly_canonical(given, error).filename().string();
        }
        if (!name.empty()) roots.emplace(name, given);
    }
    std::vector<GoneSource> gone;
    std::error_code error;
    // Links are not followed: nothing outside the output folder is touched.
    for (fs::recursive_directory_iterator it(outputFolder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        const fs::path &path = it->path();
        const std::string name = path.filename().string();
        if (!name.empty() && name[0] == '.') {
            if (it->is_directory(error)) it.disable_recursion_pending();
            continue;
        }
        if (path.extension() != ".mp3" || !it->is_regular_file(error) || it->is_symlink(error)) continue;
        const std::optional<SourceRecord> record = read_output_record(path.c_str());
        if (!record || !inShard(record->source, shard)) continue;
        const std::size_t slash = record->source.find('/');
        if (slash == std::string::npos) continue;  // a file given by itself belongs to no folder
        const auto root = roots.find(record->source.substr(0, slash));
        if (root == roots.end()) continue;
        struct stat st {};
        const fs::path source = root->second / record->source.substr(slash + 1);
        if (lstat(source.c_str(), &st) == 0 || errno != ENOENT) continue;  // there, or cannot tell
        gone.push_back({path.string(), record->source});
    }
    std::sort(gone.begin(), gone.end(), [](const GoneSource &a, const GoneSource &b) { return a.output < b.output; });
    return gone;
}

}  // namespace joblist
