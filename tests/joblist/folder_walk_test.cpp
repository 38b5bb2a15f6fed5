// Folders of an intake: the files in them, in path order, hidden ones and
// link loops left out, each with its folder relative to the one added.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "joblist/folder_walk.h"
#include "tests/support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;
using joblist::IntakeFile;

void touch(const fs::path &path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

TEST(FolderWalk, FilesInPathOrderWithoutHiddenOnesLinkedFoldersListedUnfollowed) {
    fixtures::TempDir dir;
    const fs::path d = dir / "D";
    touch(d / "b.flac");
    touch(d / "a.wav");
    touch(d / "sub" / "x.flac");
    touch(d / "sub" / "deeper" / "y.ogg");
    touch(d / ".hidden.flac");
    touch(d / ".git" / "z.flac");
    fs::create_directory_symlink(d, d / "sub" / "loop");         // back up to D
    fs::create_directory_symlink(d / "sub", d / "sub_link");     // the same folder twice
    touch(dir / "outside" / "o.mp3");
    fs::create_directory_symlink(dir / "outside", d / "elsewhere");  // not followed: outside the tree
    fs::create_directory_symlink("/", d / "root");                  // not the whole disk
    fs::create_symlink(d / "sub" / "x.flac", d / "linked.flac");     // a linked file stays

    // The links to folders are listed for the intake to refuse; nothing in
    // them is.
    const std::vector<IntakeFile> expected = {
        {(d / "a.wav").string(), "D"},
        {(d / "b.flac").string(), "D"},
        {(d / "elsewhere").string(), "D"},
        {(d / "linked.flac").string(), "D"},
        {(d / "root").string(), "D"},
        {(d / "sub" / "deeper" / "y.ogg").string(), "D/sub/deeper"},
        {(d / "sub" / "loop").string(), "D/sub"},
        {(d / "sub" / "x.flac").string(), "D/sub"},
        {(d / "sub_link").string(), "D"},
    };
    EXPECT_EQ(joblist::filesInFolder(d.string()), expected);
    EXPECT_EQ(joblist::filesInFolder(d.string() + "/"), expected);
}

// A tree deeper than PATH_MAX: every file in it is found, with its whole
// path, for the intake to give it its line.
TEST(FolderWalk, DepthAndPathLengthAreNoLimit) {
    fixtures::TempDir dir;
    const std::string part(200, 'd');
    int fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    std::string path = dir.path().string();
    std::string relative = dir.path().filename().string();
    for (int level = 0; level < 25; ++level) {  // 25 x 201 bytes: past 4,096
        ASSERT_EQ(mkdirat(fd, part.c_str(), 0700), 0);
        const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
        path += "/" + part;
        relative += "/" + part;
        if (level == 2 || level == 24) close(openat(fd, "x.flac", O_WRONLY | O_CREAT, 0600));
    }
    close(fd);
    const std::vector<IntakeFile> found = joblist::filesInFolder(dir.path().string());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].path, path + "/x.flac");  // "d..." sorts before "x.flac"
    EXPECT_GT(found[0].path.size(), 4096u);
    EXPECT_EQ(found[0].relativeFolder, relative);
    // The temporary folder's own removal cannot reach that deep by path.
    fd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    std::vector<int> fds{fd};
    for (int level = 0; level < 25; ++level) fds.push_back(openat(fds.back(), part.c_str(), O_RDONLY | O_DIRECTORY));
    unlinkat(fds.back(), "x.flac", 0);
    for (int level = 24; level >= 0; --level) {
        if (level == 2) unlinkat(fds[3], "x.flac", 0);
        close(fds[static_cast<size_t>(level) + 1]);
        unlinkat(fds[static_cast<size_t>(level)], part.c_str(), AT_REMOVEDIR);
    }
    close(fd);
}

TEST(FolderWalk, IntakeExpandsFoldersInPlaceAndKeepsFiles) {
    fixtures::TempDir dir;
    touch(dir / "D" / "in.wav");
    touch(dir / "single.flac");
    fs::create_directories(dir / "empty");
    const std::vector<IntakeFile> expected = {
        {(dir / "single.flac").string(), ""},
        {(dir / "D" / "in.wav").string(), "D"},
        {(dir / "missing.wav").string(), ""},  // left for the probe to refuse
    };
    EXPECT_EQ(joblist::expandFolders({(dir / "single.flac").string(), (dir / "D").string(), (dir / "empty").string(),
                                      (dir / "missing.wav").string()}),
              expected);
}

}  // namespace
