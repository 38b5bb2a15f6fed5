// Start-up, the window states and their frames, reset, help, the application
// delegate and the drop area.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/app_delegate.h"
#include "tests/app/harness.h"
#include "tests/app/media.h"
#include "tests/support/media_fixtures.h"

namespace {

using platform::makeRect;

TEST(StartUp, FirstStateWithEmptyListAndHiddenCheckBox) {
    fakes::Window w;
    EXPECT_EQ(w.shownState(), &w.firstView);
    EXPECT_EQ(w.curQualityView.subviews, std::vector<platform::View *>{&w.firstQualityView});
    EXPECT_EQ(w.table.dataSource, w.controller.get());
    EXPECT_TRUE(static_cast<bool>(w.table.clickAction));
    EXPECT_TRUE(w.table.registeredForDrops);
    EXPECT_EQ(w.dropArea.cDelegate(), w.controller.get());
    EXPECT_TRUE(w.trash.isHidden());
    EXPECT_EQ(w.window.centerCalls, 1);

    EXPECT_TRUE(w.c().jobList().empty());
    EXPECT_EQ(w.c().mSamplerate(), 320000u);
    EXPECT_EQ(w.c().curRow(), -1);
    EXPECT_EQ(w.c().needTrash(), 0);
    EXPECT_FALSE(w.c().sortAscending());
    EXPECT_TRUE(w.c().identifierList().empty());
    EXPECT_EQ(w.c().bottomDrawer(), nullptr);
    EXPECT_EQ(w.c().refreshTimer(), nullptr);
    // The first view keeps the layout's frame; the window is not resized.
    EXPECT_TRUE(w.firstView.frameHistory.empty());
    EXPECT_TRUE(w.window.changes.empty());
    EXPECT_TRUE(w.log.contains("window awakeFromNib"));
    EXPECT_TRUE(w.log.contains("custom imageview awakeFromNib"));

    w.c().windowDidLoad();
    EXPECT_EQ(w.window.centerCalls, 2);
    EXPECT_TRUE(w.log.contains("window did"));
}

// Every transition keeps the lower-left corner and gives the window the
// state view's size plus 20, displayed and animated.
TEST(WindowStates, FramesOfEveryTransitionKeepTheOrigin) {
    fakes::Window w;
    const std::vector<std::string> wav{media::files().wav};
    struct Step {
        const char *what;
        std::function<void()> act;
        platform::View *state;
        platform::Rect window;
    };
    const std::vector<Step> steps = {
        {"drop on the drop area", [&] { w.dropArea.performDragOperation(wav); }, &w.secondView,
         makeRect(100, 200, 600, 403)},
        {"drop on the table", [&] { w.c().acceptDrop(&w.table, {media::files().flac}, 0, 1); }, &w.secondView,
         makeRect(100, 200, 600, 403)},
        {"reset", [&] { w.c().action_reset(); }, &w.firstView, makeRect(100, 200, 480, 365)},
        {"files chosen in mode 1", [&] { w.c().action_add_file(); w.panels.ok(wav); }, &w.secondView,
         makeRect(100, 200, 600, 403)},
        {"files chosen in mode 2", [&] { w.c().action_add2(); w.panels.ok({media::files().flac}); },
         &w.secondView, makeRect(100, 200, 600, 403)},
        {"reset again", [&] { w.c().action_reset(); }, &w.firstView, makeRect(100, 200, 480, 365)},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(w.shownState(), step.state);
        EXPECT_EQ(w.window.frame(), step.window);
        ASSERT_FALSE(w.window.changes.empty());
        EXPECT_TRUE(w.window.changes.back().display);
        EXPECT_TRUE(w.window.changes.back().animate);
    }
    EXPECT_EQ(w.secondView.frame(), makeRect(0, 0, 600, 383));
    EXPECT_EQ(w.firstView.frame(), makeRect(0, 0, 480, 345));
    EXPECT_EQ(w.log.count("pos 100.000000 200.000000"), 2u);
}

// The list view can be made larger, never smaller than its default; the
// size the user gave it comes back with the next list and the next run,
// while the other states keep their own sizes.
TEST(WindowStates, TheListViewFollowsTheWindowAndKeepsItsSize) {
    std::map<std::string, std::string> kept;
    {
        fakes::Window w;
        w.dropArea.performDragOperation({media::files().wav});
        ASSERT_EQ(w.shownState(), &w.secondView);
        EXPECT_EQ(w.window.resizableAbove, (platform::Size{600, 403}));
        w.window.userResizes({900, 700});
        EXPECT_EQ(w.secondView.frame(), makeRect(0, 0, 900, 680));
        // The window manager reporting a size below the minimum (another
        // state's, on its way) changes nothing.
        w.window.userResizes({480, 365});
        EXPECT_EQ(w.secondView.frame(), makeRect(0, 0, 900, 680));
        w.window.userResizes({900, 700});

        w.c().action_reset();
        EXPECT_EQ(w.window.frame().size, (platform::Size{480, 365}));
        EXPECT_FALSE(w.window.resizableAbove.has_value());
        w.window.userResizes({480, 365});
        w.dropArea.performDragOperation({media::files().wav});
        EXPECT_EQ(w.window.frame(), makeRect(100, 200, 900, 700));
        kept = w.settings.values;
    }
    fakes::Window next("file:///usr/share/mp3mill/help/", kept);
    next.dropArea.performDragOperation({media::files().wav});
    EXPECT_EQ(next.window.frame().size, (platform::Size{900, 700}));
    EXPECT_EQ(next.secondView.frame(), makeRect(0, 0, 900, 680));

    // A kept size below the default (an older, smaller layout) gives the default.
    fakes::Window small("file:///usr/share/mp3mill/help/", {{"window/listSize", "500 300"}});
    small.dropArea.performDragOperation({media::files().wav});
    EXPECT_EQ(small.window.frame().size, (platform::Size{600, 403}));
}

// Growing about the lower-left corner near the top or right edge would put
// the title bar off the screen: the frame is moved onto the visible area.
TEST(WindowStates, TheGrownWindowIsMovedOntoTheScreen) {
    struct Case {
        const char *what;
        platform::Rect screen;
        platform::Point start;
        platform::Point second;  // origin in the second state
        platform::Point back;    // and back in the first
    };
    const std::vector<Case> cases = {
        {"room everywhere", makeRect(0, 0, 1920, 1080), {100, 200}, {100, 200}, {100, 200}},
        // Shrinking back keeps the moved corner.
        {"near the top", makeRect(0, 0, 1920, 1080), {100, 700}, {100, 677}, {100, 677}},
        {"near the right edge", makeRect(0, 0, 1920, 1080), {1400, 200}, {1320, 200}, {1320, 200}},
        {"area above a bottom panel", makeRect(0, 40, 1280, 700), {0, 20}, {0, 40}, {0, 40}},
        // The top edge, with the title bar, stays on the screen.
        {"screen smaller than the window", makeRect(0, 0, 500, 300), {0, 0}, {0, -103}, {0, -65}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fakes::Window w;
        w.window.screen = c.screen;
        w.window.frame_.origin = c.start;
        w.dropArea.performDragOperation({media::files().wav});
        EXPECT_EQ(w.window.frame(), (platform::Rect{c.second, {600, 403}}));
        w.c().action_reset();
        EXPECT_EQ(w.window.frame(), (platform::Rect{c.back, {480, 365}}));
    }
}

TEST(WindowStates, ResetClosesTheDrawerAndEmptiesTheList) {
    fakes::Window w;
    w.dropArea.performDragOperation({media::files().video, media::files().wav});
    ASSERT_EQ(w.c().jobList().count(), 2u);
    ASSERT_NE(w.drawers.last, nullptr);
    ASSERT_TRUE(w.drawers.last->isOpen());
    w.table.click(1, 2);
    const int reloads = w.table.reloads;

    w.c().action_reset();
    EXPECT_EQ(w.shownState(), &w.firstView);
    EXPECT_FALSE(w.drawers.last->isOpen());
    EXPECT_TRUE(w.c().jobList().empty());
    EXPECT_TRUE(w.c().jobList().nodeArray().empty());
    EXPECT_EQ(w.table.reloads, reloads);  // the next intake reloads
    EXPECT_EQ(w.c().curRow(), 1);

    // The next intake starts from the empty list.
    w.c().dragFilesOpen({media::files().flac}, 1);
    EXPECT_EQ(w.inputs(), std::vector<std::string>{media::files().flac});
    EXPECT_EQ(w.table.column(app::kColumnFile), std::vector<std::string>{"tone.flac"});
}

TEST(WindowStates, ResetWithoutDrawerDoesNotCreateOne) {
    fakes::Window w;
    w.dropArea.performDragOperation({media::files().wav});
    w.c().action_reset();
    EXPECT_TRUE(w.drawers.creations.empty());
}

TEST(Help, OpensTheHowToPageUnderTheBaseAddress) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"file:///usr/share/mp3mill/help/", "file:///usr/share/mp3mill/help/how-to-convert-mp3.html"},
        {"https://example.org/help", "https://example.org/help/how-to-convert-mp3.html"},
    };
    for (const auto &[base, url] : cases) {
        fakes::Window w(base);
        w.c().action_help();
        EXPECT_EQ(w.workspace.urls, std::vector<std::string>{url});
        EXPECT_TRUE(w.log.contains("Let's jump"));
        EXPECT_EQ(w.shownState(), &w.firstView);
    }
}

TEST(Help, TheWindowsLanguagePicksThePage) {
    fakes::Window w("https://example.org/help/");
    w.localization.language = "de";
    w.c().action_help();
    EXPECT_EQ(w.workspace.urls, std::vector<std::string>{"https://example.org/help/de/how-to-convert-mp3.html"});
}

// Closing the window while a batch runs asks first; keeping on converting
// leaves everything as it was, stopping stops the batch as a cancel does.
TEST(Closing, DuringABatchAsksBeforeStopping) {
    fixtures::TempDir out;
    fakes::Window w;
    EXPECT_TRUE(w.window.userCloses()) << "no batch: closes without a word";
    w.add({media::files().wav, media::files().flac, media::files().mono48});
    w.chooseFolder(out.path().string());
    w.c().action_convert();
    w.runner.shot.filesFinished = 1;
    w.localization.overrides["quit.question"] = "Converting %1 files. Stop and quit?";

    w.panels.alertAnswers = {platform::ModalResponseCancel};
    EXPECT_FALSE(w.window.userCloses());
    ASSERT_EQ(w.panels.alerts.size(), 1u);
    EXPECT_EQ(w.panels.alerts[0].message, "Converting 2 files. Stop and quit?");
    EXPECT_EQ(w.panels.alerts[0].defaultButton, fakes::FakeLocalization::textFor("quit.stop"));
    EXPECT_EQ(w.panels.alerts[0].alternateButton, fakes::FakeLocalization::textFor("quit.keep_converting"));
    EXPECT_EQ(w.runner.stopRequests, 0);
    EXPECT_EQ(w.shownState(), &w.thirdView);

    EXPECT_TRUE(w.window.userCloses());
    EXPECT_EQ(w.runner.stopRequests, 1);
    EXPECT_EQ(w.panels.alerts.size(), 2u);
    // Stopped already (the files in flight are finishing): no question again.
    EXPECT_TRUE(w.window.userCloses());
    EXPECT_EQ(w.panels.alerts.size(), 2u);
}

// Files handed over from outside join like a drop and bring the window to
// the front; during a batch they wait for its end.
TEST(OpenFiles, JoinTheListOrWaitForTheBatch) {
    fixtures::TempDir out;
    fakes::Window w;
    w.c().openFiles({media::files().wav});
    EXPECT_EQ(w.window.raises, 1);
    EXPECT_EQ(w.shownState(), &w.secondView);
    w.c().openFiles({media::files().flac, media::files().junk});
    EXPECT_EQ(w.inputs(), (std::vector<std::string>{media::files().wav, media::files().flac}));
    EXPECT_EQ(w.panels.alerts.size(), 1u);

    w.chooseFolder(out.path().string());
    w.c().action_convert();
    w.c().openFiles({media::files().mono48});
    EXPECT_EQ(w.window.raises, 3);
    EXPECT_EQ(w.shownState(), &w.thirdView);
    EXPECT_EQ(w.runner.starts.back().entries.size(), 2u);
    w.runner.finishAll();
    ASSERT_TRUE(w.timers.latest()->fire());
    EXPECT_EQ(w.shownState(), &w.secondView);
    EXPECT_EQ(w.inputs(), std::vector<std::string>{media::files().mono48});
}

TEST(AppDelegate, CentresItsWindowAndQuitsWithTheLastWindow) {
    fakes::FakeWindow window;
    app::AppDelegate delegate;
    delegate.applicationDidFinishLaunching();  // no window yet: nothing to do
    delegate.setWindow(&window);
    delegate.applicationDidFinishLaunching();
    delegate.applicationWillTerminate();
    EXPECT_EQ(window.centerCalls, 1);
    EXPECT_TRUE(delegate.applicationShouldTerminateAfterLastWindowClosed());
}

struct RecordingDelegate : app::DragFilesDelegate {
    void dragFilesOpen(const std::vector<std::string> &paths, uint64_t addType) override {
        calls.push_back({paths, addType});
    }
    std::vector<std::pair<std::vector<std::string>, uint64_t>> calls;
};

TEST(DropArea, OffersCopyAndHandsTheDropToItsDelegateWithAddTypeZero) {
    fakes::FakeLog log;
    app::cuImageView view(nullptr, log);
    EXPECT_TRUE(view.performDragOperation({"/a.wav"}));  // no delegate yet: nothing to hand to
    RecordingDelegate delegate;
    view.setCDelegate(&delegate);
    EXPECT_EQ(view.draggingEntered(), 1);
    view.draggingExited();
    EXPECT_TRUE(view.prepareForDragOperation());
    EXPECT_TRUE(view.performDragOperation({"/m/b c.wav", "/m/#1.flac"}));
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_EQ(delegate.calls[0].first, (std::vector<std::string>{"/m/b c.wav", "/m/#1.flac"}));
    EXPECT_EQ(delegate.calls[0].second, 0u);
    for (const char *line : {"drag entered.", "drag exited.", "prepareing drag", "perform drag"})
        EXPECT_TRUE(log.contains(line)) << line;
    EXPECT_TRUE(log.contains("count:2, type:string"));
}

}  // namespace
