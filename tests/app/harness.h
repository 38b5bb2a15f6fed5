// The main window's outlets made of the platform fakes around a
// MainWindowController, with a scripted batch runner.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/batch_runner.h"
#include "app/cu_image_view.h"
#include "app/main_window_controller.h"
#include "tests/fakes/platform_fakes.h"

namespace fakes {

// Batches that do only what the test says: start records the batch and
// shows it just begun; the test sets the snapshot of each tick and says
// when the batch has ended (running = false). wait() ends it as well.
class FakeBatchRunner : public app::BatchRunner {
public:
    struct Start {
        std::vector<BatchEntry> entries;
        BatchSettings settings;
    };
    std::size_t capacity() const override { return maxEntries; }
    void start(const std::vector<BatchEntry> &entries, const BatchSettings &settings) override;
    app::BatchSnapshot snapshot() const override { return shot; }
    void requestStop() override {
        ++stopRequests;
        shot.stopRequested = true;
    }
    bool running() const override { return isRunning; }
    void wait() override {
        ++waits;
        isRunning = false;
    }

    // The tick's view of entry i: its status (and reason, time written).
    void setEntry(std::size_t i, uint8_t status, uint8_t reason = FAILURE_NONE, int64_t writtenMs = 0);
    // Every entry converted (outputs under their planned names) and the batch over.
    void finishAll();

    std::size_t maxEntries = MAX_BATCH_FILES;
    std::vector<Start> starts;
    app::BatchSnapshot shot;
    bool isRunning = false;
    int stopRequests = 0;
    int waits = 0;
};

// The main window's layout made of fakes, with the controller awake in its
// first state. Views start with the layout's sizes; the window at (100, 200).
struct Window {
    explicit Window(std::string helpBase = "file:///usr/share/mp3mill/help/",
                    std::map<std::string, std::string> storedSettings = {});

    FakeWindow window;
    FakeView mainView, firstView, secondView, thirdView;
    FakeView imageView;
    FakeTableView table;
    FakeView curQualityView, firstQualityView, secondQualityView;
    FakeCheckBox trash;
    FakeProgressIndicator indicator;
    FakeTextField labelCurName, labelMethod, labelRemaining, displayProgress, labelOverall, labelSummary;
    FakeView openFolderButton;
    FakeSlider slider1, slider2;

    FakePanels panels;
    FakeTimers timers;
    FakeLocalization localization;
    FakeLog log;
    FakeWorkspace workspace;
    FakeDrawerFactory drawers;
    FakeBusyIndicator busy;
    FakePreferencesPanel preferencesPanel;
    FakeSettingsStore settings;  // what the previous run kept
    FakeFiles files;
    FakeNotifications notifications;
    FakeLauncherProgress launcher;
    FakeBatchRunner runner;

    app::cuImageView dropArea;
    // Declared last: destroyed first, while the fakes it points at still live.
    std::unique_ptr<app::MainWindowController> controller;

    app::MainWindowController &c() { return *controller; }
    // The one state view that the container holds.
    platform::View *shownState() const;
    std::size_t alertCount(const std::string &key) const;
    // Inputs of the job list, in order; and the same from the dictionaries'
    // Path and File, to check that both arrays are still in step.
    std::vector<std::string> inputs() const;
    std::vector<std::string> dictionaryInputs() const;
    bool listInStep() const { return inputs() == dictionaryInputs(); }
    // Adds the files through the open panel (mode 2, OK).
    void add(const std::vector<std::string> &paths);
    // Chooses the output folder through the folder panel (OK).
    void chooseFolder(const std::string &folder);
};

}  // namespace fakes
