// Folders of an intake: the files in them, in path order, hidden ones and
// link loops left out, each with its folder relative to the one added.
#include <gtest/gtest.h>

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

TEST(FolderWalk, FilesInPathOrderWithoutHiddenOnesOrLoops) {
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
    fs::create_directory_symlink(dir / "outside", d / "elsewhere");  // followed: not a loop

    const std::vector<IntakeFile> expected = {
        {(d / "a.wav").string(), "D"},
        {(d / "b.flac").string(), "D"},
        {(d / "elsewhere" / "o.mp3").string(), "D/elsewhere"},
        {(d / "sub" / "deeper" / "y.ogg").string(), "D/sub/deeper"},
        {(d / "sub" / "x.flac").string(), "D/sub"},
    };
    EXPECT_EQ(joblist::filesInFolder(d.string()), expected);
    EXPECT_EQ(joblist::filesInFolder(d.string() + "/"), expected);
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
