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
    // Name of each library folder (the first component of its sources) to
    // the folder it stands in.
    std::map<std::string, fs::path> parents;
    for (const std::string &folder : libraryFolders) {
        std::error_code error;
        const fs::path real = fs::canonical(folder, error);
        if (error || !real.has_filename()) continue;
        parents.emplace(real.filename().string(), real.parent_path());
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
        const auto parent = parents.find(record->source.substr(0, slash));
        if (parent == parents.end()) continue;
        struct stat st {};
        const fs::path source = parent->second / record->source;
        if (lstat(source.c_str(), &st) == 0 || errno != ENOENT) continue;  // there, or cannot tell
        gone.push_back({path.string(), record->source});
    }
    std::sort(gone.begin(), gone.end(), [](const GoneSource &a, const GoneSource &b) { return a.output < b.output; });
    return gone;
}

}  // namespace joblist
