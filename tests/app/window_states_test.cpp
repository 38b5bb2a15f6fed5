// Start-up, the window states and their frames, reset, help, the application
// delegate and the drop area.
#include <gtest/gtest.h>

#include <functional>

#include "app/app_delegate.h"
#include "tests/app/harness.h"
#include "tests/app/media.h"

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
    struct Step {
        const char *what;
        std::function<void()> act;
        platform::View *state;
        platform::Rect window;
    };
    const std::vector<Step> steps = {
        {"drop on the drop area", [&] { w.dropArea.performDragOperation({}); }, &w.secondView,
         makeRect(100, 200, 600, 403)},
        {"drop on the table", [&] { w.c().acceptDrop(&w.table, {}, 0, 1); }, &w.secondView,
         makeRect(100, 200, 600, 403)},
        {"reset", [&] { w.c().action_reset(); }, &w.firstView, makeRect(100, 200, 480, 365)},
        {"files chosen in mode 1", [&] { w.c().action_add_file(); w.panels.ok({}); }, &w.secondView,
         makeRect(100, 200, 600, 403)},
        {"files chosen in mode 2", [&] { w.c().action_add2(); w.panels.ok({}); }, &w.secondView,
         makeRect(100, 200, 600, 403)},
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

// The window takes the state view's size from before the entry; the view
// itself is then given its coded size.
TEST(WindowStates, EntryUsesTheViewSizeFromBeforeTheEntry) {
    fakes::Window w;
    w.secondView.setFrame(makeRect(0, 0, 500, 300));
    w.dropArea.performDragOperation({});
    EXPECT_EQ(w.window.frame(), makeRect(100, 200, 500, 320));
    EXPECT_EQ(w.secondView.frame(), makeRect(0, 0, 600, 383));
    w.c().acceptDrop(&w.table, {}, 0, 1);
    EXPECT_EQ(w.window.frame(), makeRect(100, 200, 600, 403));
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
        w.dropArea.performDragOperation({});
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
    w.dropArea.performDragOperation({});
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
