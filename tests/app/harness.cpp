/*
 * Drives the main window controller without a screen or a real conversion. The batch runner
 * records what it was asked to start, and the test then moves its snapshot on by hand with
 * setEntry or finishAll. Window owns the fakes, hands the controller pointers to them, and offers
 * helpers that perform a user's action together with the answer to its panel.
 */
#include "tests/app/harness.h"

#include <algorithm>
#include <stdexcept>

#include "joblist/path_text.h"

namespace fakes {

// Converts nothing. Each start is kept for inspection, and the snapshot is reset so that a second
// batch does not begin with the results of the first.
void FakeBatchRunner::start(const std::vector<BatchEntry> &entries, const BatchSettings &settings) {
    starts.push_back({entries, settings});
    shot = {};
    shot.fileCount = static_cast<int32_t>(entries.size());
    shot.entries.resize(entries.size());
    isRunning = true;
}

// at() throws for an index outside the batch, which covers the two plain accesses after it.
// Counters, percentages and output paths are left alone, so a test that needs them sets them
// itself.
void FakeBatchRunner::setEntry(std::size_t i, uint8_t status, uint8_t reason, int64_t writtenMs) {
    shot.entries.at(i).status = status;
    shot.entries[i].failureReason = reason;
    shot.entries[i].writtenMs = writtenMs;
}

// Marks the batch as done with the output paths from the latest start. It does not call the
// controller; in these tests a timer has to fire before the window takes up the new state.
void FakeBatchRunner::finishAll() {
    for (std::size_t i = 0; i < shot.entries.size(); ++i) {
        shot.entries[i].status = FILE_STATUS_DONE;
        shot.entries[i].outputPath = starts.back().entries[i].output;
    }
    // One past the last entry: for three files the index is 3, while the entries run from 0 to 2.
    shot.currentIndex = shot.fileCount;
    shot.filesFinished = shot.fileCount;
    shot.progressPercent = 100;
    shot.overallPercent = 100;
    isRunning = false;
}

Window::Window(std::string helpBase, std::map<std::string, std::string> storedSettings) : dropArea(&imageView, log) {
    // Filled before the controller is built, so settings kept from an earlier window are there
    // from its constructor on.
    settings.values = std::move(storedSettings);
    window.frame_ = platform::makeRect(100, 200, 480, 365);
    firstView.setFrame(platform::makeRect(0, 0, 480, 345));
    secondView.setFrame(platform::makeRect(0, 0, 600, 383));
    thirdView.setFrame(platform::makeRect(0, 0, 480, 345));
    firstView.frameHistory.clear();
    secondView.frameHistory.clear();
    thirdView.frameHistory.clear();
    firstView.addSubview(&imageView);

    platform::Services services;
    services.panels = &panels;
    services.timers = &timers;
    services.localization = &localization;
    services.log = &log;
    services.workspace = &workspace;
    services.drawers = &drawers;
    services.busy = &busy;
    services.files = &files;
    services.preferences = &preferencesPanel;
    services.settings = &settings;
    services.notifications = &notifications;
    services.launcher = &launcher;
    // The test and the controller share this runner: entries started by action_convert show up in
    // runner.starts.
    controller = std::make_unique<app::MainWindowController>(services, std::move(helpBase), runner);

    app::Outlets &o = controller->outlets;
    o.mMainWindow = &window;
    o.mMainView = &mainView;
    o.mFirstView = &firstView;
    o.mSecondView = &secondView;
    o.mThirdView = &thirdView;
    o.mTableView = &table;
    o.mImgView = &dropArea;
    o.mCurQualityView = &curQualityView;
    o.mFirstQualityView = &firstQualityView;
    o.mSecondQualityView = &secondQualityView;
    o.mTrashFile = &trash;
    o.mIndicator = &indicator;
    o.mLabelCurName = &labelCurName;
    o.mLabelMethod = &labelMethod;
    o.mLabelRemaining = &labelRemaining;
    o.mDisplayProgress = &displayProgress;
    o.mLabelOverall = &labelOverall;
    o.mLabelSummary = &labelSummary;
    o.mOpenFolderButton = &openFolderButton;
    o.mSlider1 = &slider1;
    o.mSlider2 = &slider2;

    // Has to follow the outlet assignments, as with a loaded nib, where outlets are connected
    // before awakeFromNib is sent.
    dropArea.awakeFromNib();
    controller->awakeFromNib();
}

platform::View *Window::shownState() const {
    // Throwing here also catches a change of state that adds the new view without removing the old
    // one.
    if (mainView.subviews.size() != 1) throw std::logic_error("the container must hold exactly one view");
    return mainView.subviews.front();
}

std::size_t Window::alertCount(const std::string &key) const {
    const std::string text = FakeLocalization::textFor(key);
    return static_cast<std::size_t>(std::count_if(panels.alerts.begin(), panels.alerts.end(),
                                                  [&](const FakePanels::Alert &a) { return a.message == text; }));
}

std::vector<std::string> Window::inputs() const {
    std::vector<std::string> paths;
    for (const auto &node : controller->jobList().nodeArray()) paths.push_back(node.inputFile);
    return paths;
}

std::vector<std::string> Window::dictionaryInputs() const {
    std::vector<std::string> paths;
    for (const auto &job : controller->jobList().fileList())
        paths.push_back(joblist::stringByAppendingPathComponent(job.at(joblist::kPathKey), job.at(joblist::kFileKey)));
    return paths;
}

void Window::add(const std::vector<std::string> &paths) {
    // The action comes first because it opens the panel that ok() then answers with the paths.
    controller->action_add2();
    panels.ok(paths);
}

void Window::chooseFolder(const std::string &folder) {
    controller->action_change_all();
    panels.ok({folder});
}

}  // namespace fakes
