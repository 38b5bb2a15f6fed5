/*
 * Runs a job list through edits, sorts, duplicate lookups and output naming, and checks that the
 * row dictionaries and the node records still describe the same inputs in the same order. Paths
 * become jobs and then a list, and the list is read back as input paths while each row is joined
 * to its own record. Expected values are whole ordered lists, so a row lost, doubled or swapped in
 * one array shows. The naming tests append first and then run the pass, which asks either a
 * function given by the test or a real temporary folder which names are taken.
 */
#include "joblist/job_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "joblist/path_text.h"
#include "tests/support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;
using joblist::Job;
using joblist::JobList;

// The duration is in microseconds for the dictionary and in whole milliseconds for the node, so
// 1999 gives 1 there. It must not be negative, because the node's field is filled through an
// unsigned cast. The output file stays unset, which EveryPassRenamesEveryJob relies on.
Job makeJob(const std::string &input, int64_t durationUs = 1000000) {
    Job job;
    job.dictionary = joblist::makeJobDictionary(input, durationUs);
    job.node.inputFile = input;
    job.node.aDuration = static_cast<uint64_t>(durationUs / 1000);
    return job;
}

// Rows keep the order of the argument, so index i in a test is the i-th path it wrote. Every job
// here has the same one-second duration, so these lists are no use for testing a sort by duration.
JobList listOf(const std::vector<std::string> &inputs) {
    JobList list;
    for (const auto &input : inputs) list.append(makeJob(input));
    return list;
}

// The rows as the batch sees them, after checking that every row still
// joins to its own record.
std::vector<std::string> inputsInStep(const JobList &list) {
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
    // in a function that returns one.
    EXPECT_EQ(list.fileList().size(), list.nodeArray().size());
    std::vector<std::string> inputs;
    for (std::size_t i = 0; i < list.count(); ++i) {
        const auto &row = list.fileList()[i];
        const auto &node = list.nodeArray()[i];
        // If an operation moved a row but not its record, the joined text differs at that index. A
        // file in the root has the folder "/" and must join to "/a.wav", without a second slash.
        EXPECT_EQ(joblist::stringByAppendingPathComponent(row.at("Path"), row.at("File")), node.inputFile)
            << "row " << i;
        inputs.push_back(node.inputFile);
    }
    return inputs;
}

using Inputs = std::vector<std::string>;

TEST(JobList, AddReplaceDeleteKeepBothArraysInStep) {
    JobList list = listOf({"/m/a.wav", "/m/b.wav", "/m/c.wav"});
    EXPECT_EQ(inputsInStep(list), (Inputs{"/m/a.wav", "/m/b.wav", "/m/c.wav"}));

    // The middle row is the one replaced, so a replacement that landed on either neighbour or
    // added a row would show.
    list.replace(1, makeJob("/n/x.flac"));
    EXPECT_EQ(inputsInStep(list), (Inputs{"/m/a.wav", "/n/x.flac", "/m/c.wav"}));

    list.remove(0);
    EXPECT_EQ(inputsInStep(list), (Inputs{"/n/x.flac", "/m/c.wav"}));

    // Rows remembered from a longer list change nothing.
    list.remove(2);
    // Two rows are left, so 2 is the first index past the end. A replace there must not act as an
    // append either.
    list.replace(2, makeJob("/n/y.flac"));
    EXPECT_EQ(inputsInStep(list), (Inputs{"/n/x.flac", "/m/c.wav"}));

    // This input lies directly in the root, which puts the folder "/" through the join check.
    list.append(makeJob("/a.wav"));
    EXPECT_EQ(inputsInStep(list), (Inputs{"/n/x.flac", "/m/c.wav", "/a.wav"}));

    list.removeAll();
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.nodeArray().empty());
    // With no rows, index 0 is out of range too, and a sort has nothing to compare. Both calls
    // must simply leave the list empty.
    list.remove(0);
    list.sortByKey("File", true);
    EXPECT_TRUE(list.empty());
}

TEST(JobList, SortOrdersBothArraysByCharacterCode) {
    // Keys chosen so that each sort gives a different order: by name "B" sorts
    // before "a" (capitals first); durations sort as text.
    auto build = [] {
        // The append order a, B, c, _d is none of the expected orders below, so a sort that did
        // nothing would fail every case.
        JobList list;
        list.append(makeJob("/y/a.wav", 61000000));      // 00:01:01.000
        list.append(makeJob("/x/B.wav", 5000000));       // 00:00:05.000
        list.append(makeJob("/z/c.wav", 3600000000));    // 01:00:00.000
        list.append(makeJob("/X/_d.wav", 1000));         // 00:00:00.001
        return list;
    };
    // By character code 'B' (0x42) comes before '_' (0x5F) and that before 'a' (0x61), and the
    // folder "/X" comes before "/x". Duration texts have fixed, zero-padded fields, so their text
    // order is also their time order as long as the hours have two digits; "100:..." would sort
    // before "99:...".
    const struct {
        const char *key;
        bool ascending;
        Inputs order;
    } cases[] = {
        {"File", true, {"/x/B.wav", "/X/_d.wav", "/y/a.wav", "/z/c.wav"}},
        {"File", false, {"/z/c.wav", "/y/a.wav", "/X/_d.wav", "/x/B.wav"}},
        {"Duration", true, {"/X/_d.wav", "/x/B.wav", "/y/a.wav", "/z/c.wav"}},
        {"Duration", false, {"/z/c.wav", "/y/a.wav", "/x/B.wav", "/X/_d.wav"}},
        {"Path", true, {"/X/_d.wav", "/x/B.wav", "/y/a.wav", "/z/c.wav"}},
        {"Path", false, {"/z/c.wav", "/y/a.wav", "/x/B.wav", "/X/_d.wav"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.ascending ? " ascending" : " descending"));
        // A new list for each case, so that no case starts from the order the previous sort left.
        JobList list = build();
        list.sortByKey(c.key, c.ascending);
        EXPECT_EQ(inputsInStep(list), c.order);
        // Sorting the sorted list again changes nothing; the reverse direction reverses it.
        list.sortByKey(c.key, c.ascending);
        EXPECT_EQ(inputsInStep(list), c.order);
        // The reverse direction gives the exact mirror image only because no two rows share a key
        // here. Rows with equal keys would keep their order, as EqualKeysKeepTheirOrder shows.
        list.sortByKey(c.key, !c.ascending);
        EXPECT_EQ(inputsInStep(list), Inputs(c.order.rbegin(), c.order.rend()));
    }
}

TEST(JobList, PathSortUsesInputFolderNotOutputFolder) {
    JobList list = listOf({"/b/1.wav", "/c/2.wav", "/a/3.wav"});
    // The function says that no name is taken, so every job gets its plain name. All rows now
    // share the output folder "/out"; a sort by that folder would leave the order b, c, a.
    list.assignOutputPaths("/out", [](const std::string &) { return false; });
    list.sortByKey("Path", true);
    EXPECT_EQ(inputsInStep(list), (Inputs{"/a/3.wav", "/b/1.wav", "/c/2.wav"}));
    // Each record keeps the output file it was given.
    EXPECT_EQ(list.nodeArray()[0].outputFile, "/out/3.mp3");
    EXPECT_EQ(list.nodeArray()[2].outputFile, "/out/2.mp3");
}

TEST(JobList, EqualKeysKeepTheirOrder) {
    // Enough rows that an unstable sort would reorder equal names.
    Inputs inputs;
    // Three names over 40 rows, each in its own folder, so the folder tells where a row started: i
    // = 4 gives "/f104/k1.wav".
    for (int i = 0; i < 40; ++i) inputs.push_back("/f" + std::to_string(100 + i) + "/k" + std::to_string(i % 3) + ".wav");
    for (bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        JobList list = listOf(inputs);
        list.sortByKey("File", ascending);
        Inputs expected;
        // Rows are grouped by name, and i rises within each group in both directions. Descending
        // takes k2, then k1, then k0, but /f102 still comes before /f105 inside k2, so it is not
        // the ascending list reversed.
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 40; ++i)
                if (i % 3 == (ascending ? k : 2 - k)) expected.push_back(inputs[i]);
        EXPECT_EQ(inputsInStep(list), expected);
    }
}

TEST(JobList, DuplicateTestComparesTheExactPathText) {
    EXPECT_FALSE(JobList().isFileExist("/m/a.wav"));
    const JobList list = listOf({"/m/a.wav", "/a.wav", "/m/ü #%?;.ogg"});
    for (const char *path : {"/m/a.wav", "/a.wav", "/m/ü #%?;.ogg"}) EXPECT_TRUE(list.isFileExist(path)) << path;
    // Each is a near miss of a stored path: other letter case, a doubled, missing or added slash,
    // or only the beginning of the path.
    for (const char *path : {"/m/A.wav", "/M/a.wav", "/m//a.wav", "m/a.wav", "/m/a.wav/", "/m/a", "/m"})
        EXPECT_FALSE(list.isFileExist(path)) << path;
}

// The naming pass against a real folder. "{out}" in an input stands for the
// output folder itself; taken lists what is already there ("/" at the end
// makes a folder).
TEST(OutputNaming, FirstFreeNameInTheFolder) {
    // The last case combines both sources of taken names. take.wav finds take.mp3 on disk and gets
    // take_0; take.mp4 finds take.mp3 on disk, take_0 given in this pass and take_1 on disk, and
    // gets take_2; take.flac then gets take_3. Only the last extension is dropped, so
    // live.2019.wav keeps its "2019".
    const struct {
        const char *name;
        std::vector<std::string> taken;
        Inputs inputs;
        std::vector<std::string> outputs;
    } cases[] = {
        {"plain", {}, {"/music/song.flac"}, {"song.mp3"}},
        {"taken once", {"song.mp3"}, {"/music/song.flac"}, {"song_0.mp3"}},
        {"taken twice", {"song.mp3", "song_0.mp3"}, {"/music/song.flac"}, {"song_1.mp3"}},
        {"plain name before numbers", {"song_0.mp3"}, {"/music/song.flac"}, {"song.mp3"}},
        {"a folder takes the name", {"song.mp3/"}, {"/music/song.flac"}, {"song_0.mp3"}},
        {"input in its own folder", {"name.mp3"}, {"{out}/name.mp3"}, {"name_0.mp3"}},
        {"no extension", {}, {"/m/README"}, {"README.mp3"}},
        {"two dots", {}, {"/m/live.2019.wav"}, {"live.2019.mp3"}},
        {"bytes kept", {}, {"/m/Äu #1 %41?;x.ogg"}, {"Äu #1 %41?;x.mp3"}},
        {"counter restarts per job", {"a.mp3", "b.mp3"}, {"/m/a.wav", "/m/b.wav"}, {"a_0.mp3", "b_0.mp3"}},
        {"same name in two folders", {}, {"/a/take.wav", "/b/take.wav"}, {"take.mp3", "take_0.mp3"}},
        {"take.wav beside take.mp4", {}, {"/m/take.wav", "/m/take.mp4"}, {"take.mp3", "take_0.mp3"}},
        {"in-pass and on disk", {"take.mp3", "take_1.mp3"}, {"/m/take.wav", "/m/take.mp4", "/n/take.flac"},
         {"take_0.mp3", "take_2.mp3", "take_3.mp3"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempDir dir;
        const std::string folder = dir.path().string();
        for (const auto &t : c.taken) {
            // Entries must not be empty, since back() needs a character. "song.mp3/" becomes a
            // folder named song.mp3, which blocks the name just as a file would.
            if (t.back() == '/')
                fs::create_directory(dir / t.substr(0, t.size() - 1));
            else
                std::ofstream(dir / t) << "x";
        }
        JobList list;
        for (std::string input : c.inputs) {
            // "{out}" is five characters long, so substr(5) keeps "/name.mp3". The temporary
            // folder's path is known only at run time, and input is a copy, so the table stays as
            // written.
            if (input.rfind("{out}", 0) == 0) input = folder + input.substr(5);
            list.append(makeJob(input));
        }
        const Inputs before = inputsInStep(list);

        // No function is passed here, so what is taken comes from the folder on disk.
        list.assignOutputPaths(folder);

        ASSERT_EQ(list.count(), c.outputs.size());
        EXPECT_EQ(inputsInStep(list), before);
        for (std::size_t i = 0; i < list.count(); ++i) {
            EXPECT_EQ(list.fileList()[i].at("OutputPath"), folder);
            EXPECT_EQ(list.nodeArray()[i].outputFile, folder + "/" + c.outputs[i]);
        }
        // Nothing is created or reserved on disk, so a second pass names alike.
        std::size_t entries = 0;
        // Each taken entry makes one item in the folder, so a higher count means the naming pass
        // created something.
        for ([[maybe_unused]] const auto &e : fs::directory_iterator(dir.path())) ++entries;
        EXPECT_EQ(entries, c.taken.size());
        std::vector<std::string> first;
        for (const auto &n : list.nodeArray()) first.push_back(n.outputFile);
        // The second pass must not count the names given by the first as taken, or song.mp3 would
        // turn into song_0.mp3.
        list.assignOutputPaths(folder);
        for (std::size_t i = 0; i < list.count(); ++i) EXPECT_EQ(list.nodeArray()[i].outputFile, first[i]);
    }
}

TEST(OutputNaming, FolderTextIsUsedAsGiven) {
    JobList list = listOf({"/m/song.flac", "/n/song.wav"});
    // The folder "/" and the separator give "//", and the function is asked with that same text.
    // The plain name is taken for both jobs; the first gets _0, so the second moves on to _1.
    list.assignOutputPaths("/", [](const std::string &p) { return p == "//song.mp3"; });
    EXPECT_EQ(list.nodeArray()[0].outputFile, "//song_0.mp3");
    EXPECT_EQ(list.nodeArray()[1].outputFile, "//song_1.mp3");
    EXPECT_EQ(list.fileList()[1].at("OutputPath"), "/");
}

TEST(OutputNaming, EveryPassRenamesEveryJob) {
    fixtures::TempDir out1, out2;
    JobList list = listOf({"/m/a.wav"});
    list.assignOutputPaths(out1.path().string());
    list.append(makeJob("/m/b.wav"));
    // Until a pass has run, a new job has no output file, and its output folder is the folder of
    // its input.
    EXPECT_EQ(list.nodeArray()[1].outputFile, "");
    EXPECT_EQ(list.fileList()[1].at("OutputPath"), "/m");
    list.assignOutputPaths(out2.path().string());
    EXPECT_EQ(list.nodeArray()[0].outputFile, out2.path().string() + "/a.mp3");
    EXPECT_EQ(list.nodeArray()[1].outputFile, out2.path().string() + "/b.mp3");

    JobList empty;
    empty.assignOutputPaths(out1.path().string());
    EXPECT_TRUE(empty.empty());
}

}  // namespace

namespace {

// Jobs found in an added folder D keep their place under the output folder
// with KeepStructure, numbered within each folder; loose files and the
// Flat layout go straight into it. createOutputFolders makes the folders.
TEST(OutputNaming, KeptFolderStructureNumbersWithinEachFolder) {
    // The second text of each pair is the folder relative to the one added. With the structure
    // kept, D/x.mp3 is taken, so the first job becomes D/x_0, while D/sub and the top folder each
    // start again from the plain name. Flat puts all four into one folder, where they are numbered
    // x, x_0, x_1 and x_2.
    const std::pair<const char *, const char *> inputs[] = {
        {"/in/D/x.flac", "D"}, {"/in/D/sub/x.flac", "D/sub"}, {"/in/D/sub/x.wav", "D/sub"}, {"/in/x.wav", ""}};
    // Both cases share this folder, and "out" is not made beforehand. The first case has to create
    // it with its subfolders; the second finds it there and must still succeed.
    fixtures::TempDir dir;
    const std::string out = (dir / "out").string();
    struct Case {
        joblist::FolderLayout layout;
        std::vector<std::string> outputs;  // relative to out
    };
    const Case cases[] = {
        {joblist::FolderLayout::KeepStructure, {"D/x_0.mp3", "D/sub/x.mp3", "D/sub/x_0.mp3", "x.mp3"}},
        {joblist::FolderLayout::Flat, {"x.mp3", "x_0.mp3", "x_1.mp3", "x_2.mp3"}},
    };
    for (const Case &c : cases) {
        JobList list;
        for (const auto &[path, folder] : inputs) {
            joblist::Job job = makeJob(path);
            job.node.relativeFolder = folder;
            list.append(std::move(job));
        }
        list.assignOutputPaths(out, [&](const std::string &p) { return p == out + "/D/x.mp3"; }, c.layout);
        for (std::size_t i = 0; i < list.count(); ++i) {
            const std::string expected = out + "/" + c.outputs[i];
            EXPECT_EQ(list.nodeArray()[i].outputFile, expected);
            EXPECT_EQ(list.fileList()[i].at("OutputPath"), fs::path(expected).parent_path().string());
        }
        // This comes after the naming pass, which decides which folders are needed.
        EXPECT_TRUE(list.createOutputFolders());
        for (const auto &node : list.nodeArray()) EXPECT_TRUE(fs::is_directory(fs::path(node.outputFile).parent_path()));
    }
}

}  // namespace
