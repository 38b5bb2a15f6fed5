// The quality sliders, the view switches and the delete-source check box.
#include <gtest/gtest.h>

#include "app/format.h"
#include "tests/app/harness.h"

namespace {

// One slider move: whose slider moves, where it is put, and the rate that must be in force
// afterwards.
struct SliderCase {
    bool firstView;
    long position;
    uint64_t expected;  // 0: unchanged
};

// Each case gets a fresh window, brought to 64000 through the second slider before the move under
// test. A position must match a stop exactly: in the first view 66 gives 256000, while 67 leaves
// the 64000. The stops belong to their view, so 33 means 192000 in the first and nothing in the
// second.
TEST(Options, SliderPositionsMapToBitRatesAndOthersChangeNothing) {
    const std::vector<SliderCase> cases = {
        {true, 0, 160000},   {true, 33, 192000},  {true, 66, 256000},  {true, 100, 320000},
        {true, 50, 0},       {true, 67, 0},       {true, -1, 0},
        {false, 0, 32000},   {false, 12, 48000},  {false, 25, 64000},  {false, 37, 96000},
        {false, 50, 128000}, {false, 62, 160000}, {false, 75, 192000}, {false, 87, 256000},
        {false, 100, 320000}, {false, 88, 0},     {false, 13, 0},      {false, 33, 0},
    };
    for (const SliderCase &c : cases) {
        SCOPED_TRACE((c.firstView ? "first view, position " : "second view, position ") +
                     std::to_string(c.position));
        fakes::Window w;
        // Start from a rate no table entry under test gives.
        w.slider2.value = 25;
        w.c().action_quality_slider(&w.slider2);
        ASSERT_EQ(w.c().mSamplerate(), 64000u);
        // Drops the line logged by the preparing move, so that the comparison below sees only the
        // move under test.
        w.log.clear();

        fakes::FakeSlider &slider = c.firstView ? w.slider1 : w.slider2;
        slider.value = c.position;
        if (c.firstView)
            w.c().action_quality_slider1(&slider);
        else
            w.c().action_quality_slider(&slider);
        // A 0 in the table becomes the prepared rate: {true, 50, 0} expects 64000.
        const uint64_t expected = c.expected ? c.expected : 64000u;
        EXPECT_EQ(w.c().mSamplerate(), expected);
        // The whole log is compared, so a move writes exactly one line, even when it changes
        // nothing. It carries the rate in force, not the one asked for: position 50 in the first
        // view gives "quality 1:50 samplerate:64000". The cast makes the argument fit %lu where
        // uint64_t is another type.
        EXPECT_EQ(w.log.lines(), std::vector<std::string>{app::format(
                                     c.firstView ? "quality 1:%ld samplerate:%lu" : "quality 2:%ld samplerate:%lu",
                                     c.position, static_cast<unsigned long>(expected))});
    }
}

TEST(Options, ViewSwitchesShowTheOtherViewAtTheTopStopAnd320000) {
    fakes::Window w;
    // Moved off 100 without calling the action, so the 100 expected below can only come from the
    // switch.
    w.slider2.value = 12;
    w.c().action_red_click();
    EXPECT_EQ(w.curQualityView.subviews, std::vector<platform::View *>{&w.secondQualityView});
    EXPECT_EQ(w.slider2.value, 100);
    EXPECT_EQ(w.c().mSamplerate(), 320000u);

    // The switch has just set 320000. The rate is lowered to 48000 first, or the check after the
    // next switch would pass even if that switch left the rate alone.
    w.slider2.value = 12;
    w.c().action_quality_slider(&w.slider2);
    ASSERT_EQ(w.c().mSamplerate(), 48000u);
    w.slider1.value = 33;
    w.c().action_green_click();
    EXPECT_EQ(w.curQualityView.subviews, std::vector<platform::View *>{&w.firstQualityView});
    EXPECT_EQ(w.slider1.value, 100);
    EXPECT_EQ(w.c().mSamplerate(), 320000u);

    // Back to the second view a second time: the panel must again hold that one view, not a
    // growing pile of them.
    w.slider1.value = 0;
    w.c().action_quality_slider1(&w.slider1);
    ASSERT_EQ(w.c().mSamplerate(), 160000u);
    w.c().action_red_click();
    EXPECT_EQ(w.curQualityView.subviews, std::vector<platform::View *>{&w.secondQualityView});
    EXPECT_EQ(w.c().mSamplerate(), 320000u);
}

// One window goes through all the states, so the flag has to fall as well as rise. Mixed follows
// On, which shows that it clears the flag and does not merely leave an earlier 0.
TEST(Options, CheckBoxStateSetsNeedTrash) {
    const std::vector<std::pair<int, int64_t>> cases = {
        {platform::CheckStateOn, 1}, {platform::CheckStateOff, 0}, {platform::CheckStateOn, 1},
        {platform::CheckStateMixed, 0}};
    fakes::Window w;
    for (const auto &[state, expected] : cases) {
        w.trash.value = state;
        w.c().action_trash_files(&w.trash);
        EXPECT_EQ(w.c().needTrash(), expected) << "state " << state;
    }
}

// The quality panel says the bit rate in force, or, while the preferences
// choose variable quality, the level with its typical rate and resting
// sliders.
TEST(Options, TheQualityPanelSaysWhatIsInForce) {
    fakes::Window w;
    // Short templates make the inserted numbers visible: 320000 fills %1 as 320.
    w.localization.overrides["quality.current"] = "%1 kbit/s";
    w.localization.overrides["prefs.vbr_level"] = "V%1 ≈ %2 kbit/s";
    app::QualityPanelText text = w.c().qualityPanelText();
    EXPECT_EQ(text.title, fakes::FakeLocalization::textFor("quality.title"));
    EXPECT_EQ(text.rate, "320 kbit/s");
    EXPECT_TRUE(text.slidersEnabled);
    w.slider1.value = 33;
    w.c().action_quality_slider1(&w.slider1);
    EXPECT_EQ(w.c().qualityPanelText().rate, "192 kbit/s");

    // The slider's 192 kbit/s is still set at this point. With variable quality chosen, the panel
    // must show level 2 and its typical 190 instead.
    platform::Preferences variable;
    variable.rate_control = RateControl::VariableQuality;
    variable.vbr_quality = 2;
    w.c().setPreferences(variable);
    text = w.c().qualityPanelText();
    EXPECT_EQ(text.title, fakes::FakeLocalization::textFor("quality.title_vbr"));
    EXPECT_EQ(text.rate, "V2 ≈ 190 kbit/s");
    EXPECT_FALSE(text.slidersEnabled);
}

}  // namespace
