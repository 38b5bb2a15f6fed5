// A probe that runs out of memory (an address-space limit) says so, in a
// forked child: the file is not called "not media" for it.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "joblist/file_probe.h"
#include "joblist/refusal.h"
#include "tests/support/address_limit.h"
#include "tests/support/media_fixtures.h"

namespace {

TEST(ProbeMemory, AProbeOutOfMemoryIsRefusedForThatNotAsNotMedia) {
    if (!fixtures::kAddressLimitsWork) GTEST_SKIP() << "under a sanitizer";
    fixtures::TempDir dir;
    const std::vector<std::string> paths = {(dir / "t.flac").string(), (dir / "t.mp3").string(),
                                            (dir / "t.ogg").string()};
    ASSERT_TRUE(fixtures::makeTone(paths[0], 3.0));
    ASSERT_TRUE(fixtures::makeTone(paths[1], 3.0));
    ASSERT_TRUE(fixtures::makeTone(paths[2], 3.0, 44100, 2, {"-c:a", "libvorbis"}));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<joblist::ProbedFile> starved;
        fixtures::withLittleAddressSpace(64 * 1024, [&] { starved = joblist::probeFiles(paths); });
        const std::vector<joblist::ProbedFile> fed = joblist::probeFiles(paths);
        int wrong = 0;  // a bit for each file refused otherwise under the limit, or not usable without
        for (size_t i = 0; i < paths.size(); ++i) {
            if (joblist::refusalOf(paths[i], starved[i]) != joblist::Refusal::OutOfMemory) wrong |= 1 << i;
            if (joblist::refusalOf(paths[i], fed[i]) != joblist::Refusal::None) wrong |= 8 << i;
        }
        _exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bits 0-2: refused otherwise under the limit; 3-5: refused without";
    EXPECT_STREQ(joblist::refusalWords(joblist::Refusal::OutOfMemory), "out of memory");
}

}  // namespace
