// Deciding what to do with an input whose output may be in place: over the
// cases a library kept in step meets, for each policy.
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/source_record.h"
#include "joblist/existing_outputs.h"
#include "joblist/shard.h"
#include "tests/support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;
using joblist::ExistingDecision;
using Action = ExistingDecision::Action;
using Reason = ExistingDecision::Reason;

const BatchSettings kSettings;
// The text that outputs would record under these default settings. recordNow() writes it and
// decide() compares against it, so a fresh record counts as current unless a case passes other
// settings.
const std::string kSettingsText = output_settings_text(kSettings, false);

// Each test gets its own temporary folder, with one source in lib/ and its possible outputs in
// out/. Tests put MP3s in place with mp3(), usually recording what recordNow() reads from the
// source, then ask decide() what a policy makes of them.
class ExistingOutputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir / "lib");
        fs::create_directories(dir / "out");
        source = (dir / "lib" / "x.flac").string();
        // Ten bytes, as many as changeSameSize() writes, so a rewrite can't be told by size.
        std::ofstream(source) << "0123456789";
    }

    // An MP3 at out/name recording `record` (none when empty).
    void mp3(const std::string &name, const std::string &record) {
        std::vector<std::string> args = {"-f", "lavfi", "-i", "sine=duration=0.1", "-c:a", "libmp3lame"};
        if (!record.empty()) args.insert(args.end(), {"-metadata", std::string(kSourceRecordKey) + "=" + record});
        args.push_back((dir / "out" / name).string());
        ASSERT_TRUE(fixtures::runFfmpeg(args));
    }

    // The record of the source as it is now.
    std::string recordNow(const std::string &recorded = "lib/x.flac", const std::string &settings = kSettingsText) {
        // The fingerprint is read at the moment of the call, so a case that needs an outdated
        // record has to call this before it changes the source.
        SourceRecord record;
        record.source = recorded;
        record.settings = settings;
        EXPECT_TRUE(read_source_fingerprint(source.c_str(), true, record));
        return source_record_text(record);
    }

    // A new ExistingOutputs for every call: the object remembers which outputs it has given out,
    // and a shared one would let one policy's answer alter the next.
    ExistingDecision decide(ExistingOutput policy, SourceCompare compare = SourceCompare::SizeAndTime) {
        joblist::ExistingOutputs outputs(policy, compare, {kSettingsText});
        // The last argument is the output path without its extension; x.mp3 and numbered siblings
        // such as x_0.mp3 are found from it.
        return outputs.decide(source, "lib/x.flac", (dir / "out" / "x").string());
    }

    std::string out(const std::string &name) const { return (dir / "out" / name).string(); }

    fixtures::TempDir dir;
    std::string source;
};

// Rewrites the source with other bytes of the same size; keepTime puts the
// old modification time back (a copy that kept the time of another file).
void changeSameSize(const std::string &path, bool keepTime) {
    struct stat before {};
    // Taken before the write below, which would replace the old times.
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    std::ofstream(path) << "9876543210";
    // Five whole seconds later rather than the time of the write, which could fall too close to
    // the old one to count as a change.
    const timespec times[2] = {before.st_atim, keepTime ? before.st_mtim : timespec{before.st_mtim.tv_sec + 5, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(ExistingOutputsTest, EachPolicyOverTheCasesOfALibrary) {
    struct Expected {
        Action action;
        Reason reason;
        std::string output;  // name in out/
        bool notOurs = false;
    };
    const Expected convert{Action::Convert, Reason::None, ""};
    const struct {
        const char *name;
        // Run inside the loop rather than while the table is built, because recordNow() must see
        // the source as that round has reset it.
        std::function<void()> arrange;
        Expected skip, update;
    } cases[] = {
        {"no output", [] {}, convert, convert},
        {"our output, source unchanged", [&] { mp3("x.mp3", recordNow()); },
         {Action::Skip, Reason::Exists, "x.mp3"}, {Action::Skip, Reason::UpToDate, "x.mp3"}},
        {"source changed with the same size",
         [&] {
             mp3("x.mp3", recordNow());
             changeSameSize(source, false);
         },
         {Action::Skip, Reason::Exists, "x.mp3"}, {Action::Replace, Reason::None, "x.mp3"}},
        {"settings changed", [&] { mp3("x.mp3", recordNow("lib/x.flac", "cbr128000/44100Hz/2ch/basictags/id3v2.4")); },
         {Action::Skip, Reason::Exists, "x.mp3"}, {Action::Replace, Reason::None, "x.mp3"}},
        {"a user's own file at the name", [&] { mp3("x.mp3", ""); },
         {Action::Skip, Reason::Exists, "x.mp3", true}, convert},
        {"our output for another source at the name", [&] { mp3("x.mp3", recordNow("other/x.flac")); },
         {Action::Skip, Reason::Exists, "x.mp3"}, convert},
        {"a numbered sibling that is ours",
         [&] {
             // Neither of the first two names is a match, one having no record and the other
             // naming another source, so the search has to go on to x_1.mp3.
             mp3("x.mp3", "");
             mp3("x_0.mp3", recordNow("other/x.flac"));
             mp3("x_1.mp3", recordNow());
         },
         {Action::Skip, Reason::Exists, "x_1.mp3"}, {Action::Skip, Reason::UpToDate, "x_1.mp3"}},
        {"an outdated sibling and an up-to-date one",
         [&] {
             // Skip settles for the first output of this source, even with outdated settings.
             // Update passes over x_0.mp3 because x_2.mp3 is current, and so avoids a needless
             // conversion.
             mp3("x_0.mp3", recordNow("lib/x.flac", "vbr2/44100Hz/2ch/basictags/id3v2.4"));
             mp3("x_01.mp3", recordNow());  // not a name the numbering gives
             mp3("x_2.mp3", recordNow());
         },
         {Action::Skip, Reason::Exists, "x_0.mp3"}, {Action::Skip, Reason::UpToDate, "x_2.mp3"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        // Undoes a change made by the case before. It also renews the modification time, so it has
        // to come before arrange().
        std::ofstream(source) << "0123456789";
        c.arrange();
        // With NewName the files in place make no difference: every case gives the default
        // decision, which is to convert.
        EXPECT_EQ(decide(ExistingOutput::NewName), ExistingDecision{});
        const auto expect = [&](const Expected &e) {
            // An empty name stays empty; out("") would give the folder's path instead.
            return ExistingDecision{e.action, e.reason, e.output.empty() ? "" : out(e.output), e.notOurs};
        };
        EXPECT_EQ(decide(ExistingOutput::Skip), expect(c.skip));
        EXPECT_EQ(decide(ExistingOutput::Update), expect(c.update));
    }
}

TEST_F(ExistingOutputsTest, ChecksumComparesContentNotTime) {
    mp3("x.mp3", recordNow());
    // Touched only: size and time say changed, the content says not.
    const timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
    // A fixed time far from the recorded one; the access time is left alone.
    ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), later, 0), 0);
    EXPECT_EQ(decide(ExistingOutput::Update).action, Action::Replace);
    EXPECT_EQ(decide(ExistingOutput::Update, SourceCompare::Content).action, Action::Skip);
    // Other bytes behind the recorded size and time: only the content tells.
    fs::remove(out("x.mp3"));
    // Recorded afresh, since the source now has the time set above and the first record would no
    // longer match it.
    mp3("x.mp3", recordNow());
    changeSameSize(source, true);
    EXPECT_EQ(decide(ExistingOutput::Update).action, Action::Skip);
    EXPECT_EQ(decide(ExistingOutput::Update, SourceCompare::Content).action, Action::Replace);
}

TEST_F(ExistingOutputsTest, OneOutputServesOneInputOfAPass) {
    mp3("x.mp3", recordNow("x.flac"));
    joblist::ExistingOutputs outputs(ExistingOutput::Update, SourceCompare::SizeAndTime, {kSettingsText});
    // Two files given by themselves with one name record the same source.
    EXPECT_EQ(outputs.decide(source, "x.flac", out("x")).output, out("x.mp3"));
    // The first call took x.mp3, so the same question now gets a plain conversion instead of a
    // second claim on that file.
    EXPECT_EQ(outputs.decide(source, "x.flac", out("x")), ExistingDecision{});
}

TEST(SourceRecordText, RoundTripsAndRefusesWhatIsNotOurs) {
    // The path holds spaces, a semicolon and an equals sign, characters that also occur between
    // the fields of the text, and must still come back whole.
    SourceRecord record{"Music/A b;c/01 x=y.flac", 123, 1700000000123456789, "murmur3:00ff", "cbr320000/x"};
    EXPECT_EQ(parse_source_record(source_record_text(record)), record);
    record.hash.clear();
    EXPECT_EQ(parse_source_record(source_record_text(record)), record);
    // After two texts that are no record at all, each of the others has one flaw: an absolute
    // source, a source climbing out with "..", a negative size, or a different number after the
    // first word.
    for (const char *text : {"", "something else", "mp3mill-source 1 size=1 mtime=0.0 hash=- settings=s source=/abs/x.flac",
                             "mp3mill-source 1 size=1 mtime=0.0 hash=- settings=s source=a/../../x.flac",
                             "mp3mill-source 1 size=-1 mtime=0.0 hash=- settings=s source=x.flac",
                             "mp3mill-source 2 size=1 mtime=0.0 hash=- settings=s source=x.flac"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_source_record(text));
    }
}

TEST(Shards, EveryInputInExactlyOneShard) {
    for (const uint32_t n : {1u, 2u, 4u, 7u}) {
        SCOPED_TRACE(n);
        std::vector<int> sizes(n);
        for (int i = 0; i < 400; ++i) {
            const std::string path = "Music/Album " + std::to_string(i / 10) + "/" + std::to_string(i) + ".flac";
            int owners = 0;
            // Asks every shard about the path, so both a path nobody takes and one taken twice
            // show up in owners.
            for (uint32_t k = 0; k < n; ++k)
                if (joblist::inShard(path, {k, n})) {
                    ++owners;
                    ++sizes[k];
                }
            EXPECT_EQ(owners, 1) << path;
        }
        // Each shard must get more than half an even share: with 7 shards, 400 / 7 = 57 and 57 / 2
        // = 28, so at least 29 paths.
        for (const int size : sizes) EXPECT_GT(size, 400 / static_cast<int>(n) / 2);  // no shard starves
    }
    // Shards count from 0, so 3/4 is the last of four and 4/4 below is out of range.
    EXPECT_EQ(joblist::parseShard("3/4"), (joblist::Shard{3, 4}));
    for (const char *bad : {"4/4", "1/0", "-1/4", "1", "1/", "/4", "a/b", "1/4x"}) EXPECT_FALSE(joblist::parseShard(bad)) << bad;
}

}  // namespace
