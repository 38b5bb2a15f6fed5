#include "joblist/folder_walk.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace joblist {

namespace fs = std::filesystem;

namespace {

bool hidden(const fs::path &path) {
    const std::string name = path.filename().string();
    return !name.empty() && name[0] == '.';
}

// Depth first; `walked` holds the canonical folders already entered.
void walk(const fs::path &folder, const fs::path &relative, std::set<fs::path> &walked,
          std::vector<IntakeFile> &found) {
    std::error_code error;
    const fs::path canonical = fs::canonical(folder, error);
    if (error || !walked.insert(canonical).second) return;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
        if (!hidden(it->path())) entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    for (const fs::path &entry : entries) {
        std::error_code statError;
        const fs::file_status status = fs::status(entry, statError);  // follows links
        if (statError) continue;
        if (fs::is_directory(status))
            walk(entry, relative / entry.filename(), walked, found);
        else if (fs::is_regular_file(status))
            found.push_back({entry.string(), relative.string()});
    }
}

}  // namespace

std::vector<IntakeFile> filesInFolder(const std::string &folder) {
    std::vector<IntakeFile> found;
    std::set<fs::path> walked;
    fs::path root(folder);
    if (!root.has_filename()) root = root.parent_path();  // "D/" names D
    walk(root, root.filename(), walked, found);
    // Sorted by path as a whole, so that a subfolder's files come where its
    // name sorts among the files beside it.
    std::stable_sort(found.begin(), found.end(),
                     [](const IntakeFile &a, const IntakeFile &b) { return a.path < b.path; });
    return found;
}

std::vector<IntakeFile> expandFolders(const std::vector<std::string> &paths) {
    std::vector<IntakeFile> out;
    for (const std::string &path : paths) {
        std::error_code error;
        if (fs::is_directory(path, error)) {
            std::vector<IntakeFile> inside = filesInFolder(path);
            out.insert(out.end(), inside.begin(), inside.end());
        } else {
            out.push_back({path, ""});
        }
    }
    return out;
}

}  // namespace joblist
