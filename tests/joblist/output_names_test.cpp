// Output names: patterns from tags, tag values that try to be paths, the
// FAT/exFAT/NTFS rules, the 255-byte limit, and telling the file system
// from the mount table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "engine/engine.h"
#include "joblist/job_list.h"
#include "joblist/mount_table.h"
#include "joblist/name_pattern.h"
#include "joblist/portable_names.h"

namespace {

using joblist::NameRules;

// parse returns either a pattern or something else. The EXPECT prints the text that was refused,
// and std::get then throws, which ends the test before a pattern that does not exist is used.
joblist::NamePattern patternOf(const std::string &text) {
    auto parsed = joblist::NamePattern::parse(text);
    EXPECT_TRUE(std::holds_alternative<joblist::NamePattern>(parsed)) << text;
    return std::get<joblist::NamePattern>(parsed);
}

// Filled by position: title, artist, album artist, album, track, disc, date, genre. The other
// TrackTags in this file count their empty strings by the same order, so a field inserted in the
// middle would shift them all.
const joblist::TrackTags kFullTags{"Song", "Artist", "Band", "Album", "3/12", "2", "2019-05-01", "Rock"};

// True when s is valid UTF-8 (no character cut in two).
bool validUtf8(const std::string &s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The first byte gives the character's length. A continuation byte (0x80 to 0xBF) in that
        // place gives 0 and is refused, as happens when a cut removed the start of a character.
        const std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        // Catches a character cut at the end: "\xE6\x97" announces three bytes, but only two are
        // there.
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// times counts pieces, not bytes: 200 times the two-byte "é" makes 400 bytes.
std::string repeat(const std::string &piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(NamePattern, FieldsWithAndWithoutTags) {
    const joblist::TrackTags none{};
    joblist::TrackTags artistOnly{};
    artistOnly.artist = "Solo";
    // "3/12" is read as track 3 and padded to 03, and "007" is read as 7 before padding, so it
    // gives 07. Without a track number, the blank after {track:02} goes too, so the name starts
    // with the title. {albumartist} falls back to the artist, which gives "Solo", before it falls
    // back to the words.
    const struct {
        const char *pattern;
        joblist::TrackTags tags;
        const char *expected;
    } cases[] = {
        {"{artist} - {title}", kFullTags, "Artist - Song"},
        {"{albumartist}/{album}/{track:02} {title}", kFullTags, "Band/Album/03 Song"},
        {"{track} {disc} {disc:03} {year} {genre}", kFullTags, "3 2 002 2019 Rock"},
        {"{stem} in {folder}", kFullTags, "take 1 in rips"},
        // Missing tags: the words, the stem for a title, nothing for a number.
        {"{albumartist}/{album}/{track:02} {title}", none, "Unknown Artist/Unknown Album/take 1"},
        {"{artist}|{genre}|{year}|{disc}", none, "Unknown Artist|Unknown Genre||"},
        {"{albumartist}", artistOnly, "Solo"},
        // Numbers as taggers write them.
        {"{track:02}", joblist::TrackTags{"", "", "", "", "007", "", "", ""}, "07"},
        {"{track:02}", joblist::TrackTags{"", "", "", "", " 12/14", "", "", ""}, "12"},
        {"{track}", joblist::TrackTags{"", "", "", "", "A1", "", "", ""}, "_"},  // no number: an empty name
        {"{year}", joblist::TrackTags{"", "", "", "", "", "", "May 2019", ""}, "2019"},
        // Separators in a row or at the ends make no empty folder.
        {"/{artist}//{title}/", kFullTags, "Artist/Song"},
    };
    for (const auto &c : cases) {
        // The stem "take 1" fills {stem} and also stands in for a missing title; "rips" fills
        // {folder}.
        joblist::NameSource source{c.tags, "take 1", "rips"};
        // The rendered text has no extension yet; the .mp3 comes with the output path.
        EXPECT_EQ(patternOf(c.pattern).render(source), c.expected) << c.pattern;
    }
}

TEST(NamePattern, UnusablePatternsAreRefusedNamingTheProblem) {
    // The messages are compared word for word. Field names are case-sensitive, so {Artist} is
    // unknown, and a width needs its leading zero, so {track:2} is refused although {track:02}
    // works.
    const struct {
        const char *pattern;
        const char *message;
    } cases[] = {
        {"{artist} - {titel}", "unknown field {titel} in the name pattern"},
        {"{Artist}", "unknown field {Artist} in the name pattern"},
        {"{}", "unknown field {} in the name pattern"},
        {"{title:02}", "{title:02}: only {track} and {disc} take a width, as {track:02}"},
        {"{track:2}", "{track:2}: only {track} and {disc} take a width, as {track:02}"},
        {"{artist - x", "the name pattern has a { without its }"},
        {"music/all", "the name pattern has no field, so every file would get the same name"},
        {"", "the name pattern has no field, so every file would get the same name"},
    };
    for (const auto &c : cases) EXPECT_EQ(joblist::patternProblem(c.pattern), c.message) << c.pattern;
    // An empty text means that the pattern can be used. A pattern added to the ready ones is
    // tested here without further change.
    for (const char *ready : kReadyNamePatterns) EXPECT_EQ(joblist::patternProblem(ready), "") << ready;
}

// No tag can make a folder or leave the output folder, on any file system.
TEST(OutputNames, TagValuesAreDataNeverPaths) {
    const std::string utf8Flood = repeat("\xC3\xA9", 200);  // 400 bytes of "é"
    // In "../../x" the slashes become "-", and then the leading dot becomes "_", which gives
    // "_.-..-x". "." and ".." as a whole become a single "_". The value with a zero byte needs its
    // length of 3, as a C string would end after the "a". A value of blanks counts as a missing
    // tag.
    const struct {
        std::string value;
        const char *expected;  // the component the value gives; "" to check the limits only
    } cases[] = {
        {"../../x", "_.-..-x"}, {"/etc/passwd", "-etc-passwd"}, {"..", "_"},  {".", "_"},
        {".hidden", "_hidden"}, {std::string("a\0b", 3), "a-b"},  {"   ", "Unknown Artist"},
        {utf8Flood, ""},
    };
    for (NameRules rules : {NameRules::Posix, NameRules::Portable}) {
        for (const auto &c : cases) {
            joblist::JobList list;
            joblist::Job job;
            job.dictionary = joblist::makeJobDictionary("/in/a.flac", 1000000);
            job.node.inputFile = "/in/a.flac";
            job.node.tags.artist = c.value;
            job.node.tags.title = c.value;
            list.append(job);
            joblist::NamingOptions naming;
            naming.pattern = patternOf("{artist}/{title}");
            list.assignOutputPaths("/out", [](const std::string &) { return false; }, naming, rules);
            const std::filesystem::path output(list.nodeArray()[0].outputFile);
            // A path equal to its normal form has no "." or ".." parts and no doubled slashes, so
            // the parts counted below are the folders that would really be used.
            ASSERT_EQ(output.lexically_normal(), output) << c.value;
            std::vector<std::string> parts;
            // For a path outside "/out" the relative form would begin with "..", and the checks on
            // the parts would fail.
            for (const auto &part : output.lexically_relative("/out")) parts.push_back(part.string());
            ASSERT_EQ(parts.size(), 2u) << output;  // one folder, one file: nothing more, nothing above
            for (const std::string &part : parts) {
                EXPECT_NE(part[0], '.') << output;
                EXPECT_LE(part.size(), kMaxNameBytes);
                EXPECT_TRUE(validUtf8(part)) << output;
            }
            if (*c.expected != '\0') {
                EXPECT_EQ(parts[0], c.expected);
                // Blank tags give folder and file different names, since a missing title takes the
                // stem and not the words, so only the folder is compared.
                if (std::string(c.expected) != "Unknown Artist") {
                    EXPECT_EQ(parts[1], std::string(c.expected) + ".mp3");
                }
            }
            // The row's output folder includes the folder made from the tag, not just the "/out"
            // that was passed in.
            EXPECT_EQ(list.fileList()[0].at("OutputPath"), "/out/" + parts[0]);
        }
    }
}

TEST(OutputNames, PortableRules) {
    // A reserved device name counts up to the first dot, so the "_" goes there: nul.tar.gz becomes
    // nul_.tar.gz. COM0, CONSOLE and LPT10 only resemble reserved names and stay. Each control
    // character becomes one "_". Trailing dots and blanks are removed, and if nothing is left, as
    // with "...", the name is "_".
    const struct {
        std::string name;
        const char *expected;
    } cases[] = {
        {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
        {"tab\there\x01\x1f\x7f", "tab_here___"},
        {"ends with dots...", "ends with dots"},
        {"ends with spaces  . ", "ends with spaces"},
        {"CON", "CON_"}, {"con", "con_"}, {"Aux.live", "Aux_.live"}, {"nul.tar.gz", "nul_.tar.gz"},
        {"COM1", "COM1_"}, {"lpt9.x", "lpt9_.x"}, {"COM0", "COM0"}, {"CONSOLE", "CONSOLE"}, {"LPT10", "LPT10"},
        {"...", "_"}, {"?", "_"},
        {"caf\xC3\xA9 \xE2\x99\xAB", "caf\xC3\xA9 \xE2\x99\xAB"},  // UTF-8 stays
        {"latin1 caf\xE9", "latin1 caf_"},                        // bytes that are not UTF-8 do not
    };
    for (const auto &c : cases) EXPECT_EQ(joblist::cleanComponent(c.name, NameRules::Portable), c.expected) << c.name;
    // Elsewhere only what no file system takes is changed.
    EXPECT_EQ(joblist::cleanComponent("a:b?.", NameRules::Posix), "a:b?.");
}

TEST(OutputNames, LetterCaseTellsNamesApartOnlyWhereTheFileSystemDoes) {
    const std::vector<std::string> inputs = {"/a/Song.flac", "/b/song.wav", "/c/SONG.ogg", "/d/\xC3\x84rger.flac",
                                             "/e/\xC3\xA4rger.flac", "/f/\xD0\x96.flac", "/g/\xD0\xB6.flac"};
    // Under Portable, song.mp3 collides with Song.mp3 and becomes song_0. SONG.mp3 then collides
    // with the first and SONG_0.mp3 with the second, so it becomes SONG_1. Each name keeps its own
    // letter case; only the comparison ignores it, for accented and Cyrillic letters as well.
    const struct {
        NameRules rules;
        std::vector<std::string> outputs;
    } cases[] = {
        {NameRules::Posix, {"Song.mp3", "song.mp3", "SONG.mp3", "\xC3\x84rger.mp3", "\xC3\xA4rger.mp3", "\xD0\x96.mp3", "\xD0\xB6.mp3"}},
        {NameRules::Portable,
         {"Song.mp3", "song_0.mp3", "SONG_1.mp3", "\xC3\x84rger.mp3", "\xC3\xA4rger_0.mp3", "\xD0\x96.mp3", "\xD0\xB6_0.mp3"}},
    };
    for (const auto &c : cases) {
        joblist::JobList list;
        for (const std::string &input : inputs) {
            joblist::Job job;
            job.dictionary = joblist::makeJobDictionary(input, 1000000);
            job.node.inputFile = input;
            list.append(job);
        }
        // Nothing is reported as taken on disk, so every number here comes from names given
        // earlier in the same pass.
        list.assignOutputPaths("/out", [](const std::string &) { return false; }, {}, c.rules);
        for (std::size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(list.nodeArray()[i].outputFile, "/out/" + c.outputs[i]);
    }
}

// 255 bytes per name (ext4), which also keeps every name within 255 UTF-16
// units (FAT, exFAT): cut at a character boundary, the number and .mp3 kept.
TEST(OutputNames, LongNamesFitWithTheirNumberAndExtension) {
    const struct {
        std::string stem;
    } cases[] = {
        {repeat("a", 252)},                     // "a...a.mp3" would be 256 bytes
        {repeat("a", 251)},                     // fits plain, not numbered
        {repeat("\xE6\x97\xA5", 100)},          // 3-byte characters, 300 bytes
        {repeat("\xF0\x9F\x8E\xB5", 80)},       // 4-byte characters (two UTF-16 units each)
        {"x" + repeat("\xF0\x9F\x8E\xB5", 80)}, // cut points fall inside a character
        {repeat("\xC3\xA9", 200)},              // 2-byte characters
    };
    for (const auto &c : cases) {
        // -1 asks for the plain name without a number. A longer number leaves less room for the
        // stem: "_12345.mp3" takes 10 of the 255 bytes, ".mp3" only 4.
        for (long n : {-1L, 0L, 7L, 12345L}) {
            const std::string path = numbered_output_path("/out/dir/" + c.stem, n);
            ASSERT_EQ(path.rfind("/out/dir/", 0), 0u);
            // "/out/dir/" is 9 characters long. The limit holds for the name alone, not for the
            // whole path.
            const std::string name = path.substr(9);
            const std::string suffix = (n < 0 ? "" : "_" + std::to_string(n)) + ".mp3";
            EXPECT_LE(name.size(), kMaxNameBytes) << name;
            EXPECT_LE(joblist::utf16Units(name), 255u);
            EXPECT_TRUE(name.ends_with(suffix)) << name;
            EXPECT_TRUE(validUtf8(name)) << name;
            // The rest must be an uncut beginning of the stem, and at most three bytes may stay
            // unused. With three-byte characters and no number there is room for 251 bytes: 83
            // characters take 249, the name has 253 bytes, and 253 + 4 is above 255.
            const std::string kept = name.substr(0, name.size() - suffix.size());
            EXPECT_EQ(c.stem.rfind(kept, 0), 0u) << "the start of the stem is kept";
            // As long as it can be: less than a character short of the limit.
            if (c.stem.size() + suffix.size() > kMaxNameBytes) EXPECT_GT(name.size() + 4, kMaxNameBytes);
            else EXPECT_EQ(kept, c.stem);
        }
    }
    // Folder names made from tags are held to the same limit.
    for (NameRules rules : {NameRules::Posix, NameRules::Portable}) {
        // 70 four-byte characters and the "x" make 281 bytes, so the name has to be cut, again
        // without splitting a character.
        const std::string folder = joblist::cleanComponent(repeat("\xF0\x9F\x8E\xB5", 70) + "x", rules);
        EXPECT_LE(folder.size(), kMaxNameBytes);
        EXPECT_TRUE(validUtf8(folder));
    }
}

TEST(MountTable, FileSystemOfAFolder) {
    // The mount point is the fifth field, and the type is the first one after the lone "-". The
    // number of optional fields before that "-" varies (/mnt/fat has none), so the type cannot be
    // found by counting from the left. The kernel writes a blank in a path as \040, and the
    // doubled backslash puts exactly that into the text.
    const std::string mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "30 22 0:25 / /proc rw,nosuid shared:12 - proc proc rw\n"
        "40 22 8:17 / /media/stick rw,relatime shared:20 - vfat /dev/sdb1 rw,fmask=0022\n"
        "41 22 8:33 / /media/My\\040Disk rw,relatime shared:21 - fuseblk /dev/sdc1 rw,user_id=0\n"
        "42 22 0:50 / /mnt/ex rw,nosuid,nodev,relatime shared:22 - fuse.exfat /dev/loop0 rw\n"
        "43 22 0:51 / /mnt/fat rw - fuse.fusefat /dev/loop1 rw\n"
        "44 40 0:52 / /media/stick/inner rw - ext4 /dev/sdd1 rw\n"
        "45 22 0:53 / /mnt/sshfs rw - fuse.sshfs host: rw\n"
        "46 22 0:54 / /mnt/win rw - ntfs3 /dev/sde1 rw\n"
        "47 22 0:55 / /mnt/ex rw - exfat /dev/sdf1 rw\n";
    // The deepest mount point above the path decides: /media/stick/inner/x is on ext4 although
    // /media/stick is vfat. It must match whole path parts, so /media/sticky belongs to "/" and
    // not to /media/stick.
    const struct {
        const char *path;
        const char *type;
        bool portable;
    } cases[] = {
        {"/home/me/out", "ext4", false},       {"/media/stick", "vfat", true},
        {"/media/stick/Artist", "vfat", true}, {"/media/sticky", "ext4", false},
        {"/media/My Disk/x", "fuseblk", true}, {"/mnt/fat/a", "fuse.fusefat", true},
        {"/media/stick/inner/x", "ext4", false}, {"/mnt/sshfs", "fuse.sshfs", false},
        {"/mnt/win", "ntfs3", true},
        {"/mnt/ex/a", "exfat", true},  // the later mount over the same point
    };
    for (const auto &c : cases) {
        // The table is passed in as text, so the result does not depend on what the machine
        // running the test has mounted.
        const std::string type = joblist::fileSystemTypeIn(mountinfo, c.path);
        EXPECT_EQ(type, c.type) << c.path;
        EXPECT_EQ(joblist::isPortableFileSystemType(type), c.portable) << c.path;
    }
    EXPECT_TRUE(joblist::isPortableFileSystemType("fuse.exfat"));
    EXPECT_TRUE(joblist::isPortableFileSystemType("fuse.ntfs-3g"));
    EXPECT_TRUE(joblist::isPortableFileSystemType("msdos"));
    // Plain "fuse" names no file system underneath, so it does not count as portable, while
    // fuseblk in the table above does.
    EXPECT_FALSE(joblist::isPortableFileSystemType("fuse"));
    EXPECT_FALSE(joblist::isPortableFileSystemType("tmpfs"));
    // Lines without the expected fields are passed over, and when no mount matches the answer is
    // an empty type.
    EXPECT_EQ(joblist::fileSystemTypeIn("garbage\n\n1 2 3\n", "/x"), "");
}

}  // namespace
