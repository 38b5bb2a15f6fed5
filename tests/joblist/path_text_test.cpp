/*
 * Checks how paths are taken apart and put together as plain text. One table runs four splitting
 * functions over the same path, a second covers joining, and the last test feeds the split parts
 * back into the join and expects the original path.
 */
#include "joblist/path_text.h"

#include <gtest/gtest.h>

namespace {

using namespace joblist;

// A leading dot starts no extension: ".profile" has none, while ".take.wav" has "wav". Trailing
// slashes are skipped before splitting, so "/a/b//" gives "b" in "/a", but the inner double slash
// of "/a//b" survives when its extension is removed.
TEST(PathText, Components) {
    const struct {
        const char *path, *last, *folder, *extension, *withoutExtension;
    } cases[] = {
        {"/music/song.flac", "song.flac", "/music", "flac", "/music/song"},
        {"/a.wav", "a.wav", "/", "wav", "/a"},
        {"/", "", "/", "", "/"},
        {"", "", "", "", ""},
        {"song.flac", "song.flac", "", "flac", "song"},
        {"/music/", "music", "/", "", "/music"},
        {"/a/b//", "b", "/a", "", "/a/b"},
        {"/a//b", "b", "/a", "", "/a//b"},
        {"live.2019.wav", "live.2019.wav", "", "wav", "live.2019"},
        {"README", "README", "", "", "README"},
        {"/x.d/README", "README", "/x.d", "", "/x.d/README"},
        {"name.", "name.", "", "", "name"},
        {".profile", ".profile", "", "", ".profile"},
        {"/m/.take.wav", ".take.wav", "/m", "wav", "/m/.take"},
        {"/Müsik/a #b %41?c;d.MP4", "a #b %41?c;d.MP4", "/Müsik", "MP4", "/Müsik/a #b %41?c;d"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(lastPathComponent(c.path), c.last);
        EXPECT_EQ(stringByDeletingLastPathComponent(c.path), c.folder);
        EXPECT_EQ(pathExtension(c.path), c.extension);
        EXPECT_EQ(stringByDeletingPathExtension(c.path), c.withoutExtension);
    }
}

// An empty side adds no slash, so "" with "song.flac" stays relative.
TEST(PathText, JoinUsesExactlyOneSlash) {
    const struct {
        const char *base, *component, *joined;
    } cases[] = {
        {"/", "a.wav", "/a.wav"},
        {"/music", "song.flac", "/music/song.flac"},
        {"/music/", "song.flac", "/music/song.flac"},
        {"/music", "/song.flac", "/music/song.flac"},
        {"", "song.flac", "song.flac"},
        {"/music", "", "/music"},
        {"/m #%", "?;é.wav", "/m #%/?;é.wav"},
    };
    for (const auto &c : cases) EXPECT_EQ(stringByAppendingPathComponent(c.base, c.component), c.joined);
}

// Holds for paths without trailing or doubled slashes: "/music/" would come back as "/music".
TEST(PathText, FolderJoinedWithNameGivesThePathBack) {
    for (const char *path : {"/a.wav", "/music/song.flac", "/m/ü #%?;.ogg", "/m/README"})
        EXPECT_EQ(stringByAppendingPathComponent(stringByDeletingLastPathComponent(path), lastPathComponent(path)),
                  path);
}

}  // namespace
