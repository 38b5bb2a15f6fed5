#include "joblist/batch_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Albums: the files of one source folder with the same album tag; the
// untagged files of a folder form one of their own; the same folder
// however its path is spelled. Paths and stems go over as they are.
TEST(BatchEntries, AlbumsAreFolderAndAlbumTag) {
    const struct {
        std::string input, album;
        int32_t expected;
    } jobs[] = {
        {"/m/a/01.flac", "Red", 0},   {"/m/a/02.flac", "Red", 0},  {"/m/a/03.flac", "Blue", 1},
        {"/m/b/01.flac", "Red", 2},   {"/m/a/./04.flac", "Red", 0}, {"/m/c/x.wav", "", 3},
        {"/m/c/y.wav", "", 3},        {"/m/a/05.flac", "", 4},     {"rel/z.ogg", "", 5},
        {"rel//w.ogg", "", 5},        {"top.mp3", "", 6},           {"./other.mp3", "", 6},
    };
    std::vector<joblist::NodeInfo> nodes;
    for (const auto &job : jobs) {
        joblist::NodeInfo node;
        node.inputFile = job.input;
        node.outputFile = "/out/" + job.input + ".mp3";
        node.outputStem = "/out/stem";
        node.tags.album = job.album;
        nodes.push_back(node);
    }
    const std::vector<BatchEntry> entries = joblist::batchEntries(nodes);
    ASSERT_EQ(entries.size(), nodes.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(jobs[i].input);
        EXPECT_EQ(entries[i].album, jobs[i].expected);
        EXPECT_EQ(entries[i].input, nodes[i].inputFile);
        EXPECT_EQ(entries[i].output, nodes[i].outputFile);
        EXPECT_EQ(entries[i].output_stem, "/out/stem");
    }
}

}  // namespace

namespace {

// A folder some of whose files stay out of the batch (outputs kept as they
// are) has no album in it: values from the others alone would be wrong.
TEST(BatchEntries, AFolderWithFilesLeftOutHasNoAlbum) {
    std::vector<BatchEntry> entries = {{"/m/a/1.flac", "o1"}, {"/m/b/1.flac", "o2"}, {"/m/a/./2.flac", "o3"}};
    joblist::numberAlbums(entries, {"X", "X", "X"}, {joblist::albumFolderOf("/m/a/3.flac")});
    EXPECT_EQ(entries[0].album, -1);
    EXPECT_EQ(entries[1].album, 0);
    EXPECT_EQ(entries[2].album, -1);
}

}  // namespace
