// The preferences dialog's command, the preferences in a batch, and the
// settings kept from one run to the next.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/preferences.h"
#include "tests/app/harness.h"
#include "tests/app/media.h"
#include "tests/support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;
using Settings = std::map<std::string, std::string>;

const media::Files &F() { return media::files(); }

platform::Preferences everyOption() {
    platform::Preferences p;
    p.tag_mode = TagMode::AllTagsAndCover;
    p.id3_version = Id3Version::V2_3;
    p.rate_control = RateControl::VariableQuality;
    p.vbr_quality = 4;
    p.worker_count = 1;
    p.keep_folder_structure = true;
    p.replaygain = true;
    p.existing_output = ExistingOutput::Update;
    p.copy_mp3_sources = true;
    return p;
}

TEST(Preferences, DialogStartsFromTheCurrentValuesAndOnlyOkApplies) {
    fakes::Window w;
    EXPECT_EQ(w.c().preferences(), platform::Preferences{});
    int changes = 0;
    w.c().setOptionsChangedHandler([&] { ++changes; });
    for (const int result : {platform::ModalResponseCancel, platform::ModalResponseOK}) {
        w.c().action_preferences();
        ASSERT_EQ(w.preferencesPanel.requests.size(), 1u);
        EXPECT_EQ(w.preferencesPanel.requests[0].window, &w.window);
        EXPECT_EQ(w.preferencesPanel.requests[0].current, platform::Preferences{});
        EXPECT_EQ(w.preferencesPanel.requests[0].maxWorkers, available_cpu_count());
        w.preferencesPanel.answer(result, everyOption());
    }
    EXPECT_EQ(w.c().preferences(), everyOption());
    EXPECT_EQ(changes, 1);
}

TEST(Preferences, TypicalVbrRatesFollowLame) {
    const std::pair<int, int> cases[] = {{0, 245}, {2, 190}, {4, 165}, {6, 115}, {9, 65}, {10, 0}, {-1, 0}};
    for (const auto &[quality, kbps] : cases) EXPECT_EQ(app::typicalVbrKbps(quality), kbps) << quality;
}

// A dropped folder D with D/a.wav and D/sub/x.flac, and a loose file: with
// the folder structure kept they go to OUT/D/a.mp3, OUT/D/sub/x.mp3 and
// OUT/loose.mp3 (the folders made for the batch); without, all go flat.
// Turning the option on or off names a named list again.
TEST(Preferences, FolderStructureKeptOrFlatAndTheBatchGetsThePreferences) {
    fixtures::TempDir dir;
    const fs::path d = dir / "D";
    fs::create_directories(d / "sub");
    media::copyTo(F().wav, d, "a.wav");
    media::copyTo(F().flac, d / "sub", "x.flac");
    const std::string loose = media::copyTo(F().wav, dir.path(), "x.wav");
    const fs::path out = dir / "OUT";
    fs::create_directory(out);

    fakes::Window w;
    w.dropArea.performDragOperation({d.string(), loose});
    w.chooseFolder(out.string());
    auto outputs = [&] {
        Paths paths;
        for (const joblist::NodeInfo &node : w.c().jobList().nodeArray()) paths.push_back(node.outputFile);
        return paths;
    };
    const Paths flat = {(out / "a.mp3").string(), (out / "x.mp3").string(), (out / "x_0.mp3").string()};
    const Paths kept = {(out / "D/a.mp3").string(), (out / "D/sub/x.mp3").string(), (out / "x.mp3").string()};
    EXPECT_EQ(outputs(), flat);
    w.c().setPreferences(everyOption());
    EXPECT_EQ(outputs(), kept);
    EXPECT_EQ(w.table.column(app::kColumnPath), (Paths{(out / "D").string(), (out / "D/sub").string(), out.string()}));
    platform::Preferences flatAgain = everyOption();
    flatAgain.keep_folder_structure = false;
    w.c().setPreferences(flatAgain);
    EXPECT_EQ(outputs(), flat);
    w.c().setPreferences(everyOption());

    w.c().action_convert();
    ASSERT_EQ(w.runner.starts.size(), 1u);
    const BatchSettings &settings = w.runner.starts[0].settings;
    EXPECT_EQ(settings.tag_mode, TagMode::AllTagsAndCover);
    EXPECT_EQ(settings.id3_version, Id3Version::V2_3);
    EXPECT_EQ(settings.rate_control, RateControl::VariableQuality);
    EXPECT_EQ(settings.vbr_quality, 4);
    EXPECT_EQ(settings.worker_count, 1);
    EXPECT_TRUE(settings.replaygain);
    Paths outputsHandedOver;
    std::vector<int32_t> albums;
    for (const BatchEntry &entry : w.runner.starts[0].entries) {
        outputsHandedOver.push_back(entry.output);
        albums.push_back(entry.album);
    }
    EXPECT_EQ(outputsHandedOver, kept);
    // Three folders, no album tags: three albums.
    EXPECT_EQ(albums, (std::vector<int32_t>{0, 1, 2}));
    // The subfolders exist before the runner writes into them.
    EXPECT_TRUE(fs::is_directory(out / "D/sub"));
}

// What one run chooses, the next starts with: the bit rate and its view,
// the preferences, the folders the panels start in. The output folder
// itself is not applied to a new list.
TEST(Preferences, SettingsCarryOverToTheNextRun) {
    fixtures::TempDir out;
    Settings kept;
    {
        fakes::Window first;
        EXPECT_EQ(first.panels.sheetsBegun, 0);
        first.c().action_red_click();
        first.slider2.value = 12;
        first.c().action_quality_slider(&first.slider2);
        first.c().setPreferences(everyOption());
        first.add({F().wav});
        EXPECT_EQ(first.panels.sheets.size(), 0u);
        first.chooseFolder(out.path().string());
        kept = first.settings.values;
    }
    fakes::Window next("file:///usr/share/mp3mill/help/", kept);
    EXPECT_EQ(next.c().mSamplerate(), 48000u);
    EXPECT_EQ(next.curQualityView.subviews, std::vector<platform::View *>{&next.secondQualityView});
    EXPECT_EQ(next.slider2.value, 12);
    EXPECT_EQ(next.c().preferences(), everyOption());
    next.c().action_add_file();
    next.c().action_change_all();
    ASSERT_EQ(next.panels.sheets.size(), 2u);
    EXPECT_EQ(next.panels.sheets[0].options.directory, F().folder.string());
    EXPECT_EQ(next.panels.sheets[1].options.directory, out.path().string());
    next.panels.ok({F().flac});
    EXPECT_EQ(next.c().jobList().nodeArray()[0].outputFile, "");
}

// A first run, or stored values that are not on offer, start as the
// window always started: the first view at 320 kbit/s, plain output.
TEST(Preferences, MissingOrForeignSettingsGiveTheStartValues) {
    const Settings cases[] = {
        {},
        {{"quality/view", "2"}, {"quality/bitRate", "100000"}, {"preferences/tagMode", "7"}},
        {{"quality/view", "1"}, {"quality/bitRate", "48000"}, {"preferences/vbrQuality", "x"},
         {"preferences/workerCount", "-3"}, {"preferences/id3Version", "2"}},
    };
    for (const Settings &stored : cases) {
        fakes::Window w("file:///usr/share/mp3mill/help/", stored);
        EXPECT_EQ(w.c().mSamplerate(), 320000u);
        EXPECT_EQ(w.curQualityView.subviews, std::vector<platform::View *>{&w.firstQualityView});
        EXPECT_EQ(w.c().preferences(), platform::Preferences{});
    }
}

}  // namespace
