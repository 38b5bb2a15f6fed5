// The main window's controller: window states, the job list and its table,
// the output folder, the options, starting a batch and following it.
//
// Written against the platform layer only. The layout creates the views,
// connects the outlets and then calls awakeFromNib.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/batch_runner.h"
#include "app/cu_image_view.h"
#include "app/drag_files_delegate.h"
#include "joblist/existing_outputs.h"
#include "joblist/cue_sheet.h"
#include "joblist/file_probe.h"
#include "joblist/job_list.h"
#include "platform/desktop_services.h"
#include "platform/drawer.h"
#include "platform/panels.h"
#include "platform/preferences.h"
#include "platform/services.h"
#include "platform/table_view.h"
#include "platform/views.h"

namespace app {

// Sizes of the state views (points).
inline constexpr platform::Size kFirstViewSize{480, 345};
inline constexpr platform::Size kSecondViewSize{600, 383};
inline constexpr platform::Size kThirdViewSize{480, 345};
inline constexpr platform::Size kDrawerContentSize{570, 80};
inline constexpr double kProgressInterval = 0.2;

// The table's column identifiers.
inline constexpr const char *kColumnImage = "cImage";
inline constexpr const char *kColumnFile = "cFile";
inline constexpr const char *kColumnDuration = "cDuration";
inline constexpr const char *kColumnPath = "cPath";
inline constexpr const char *kColumnName = "cName";  // the output file's name, once named

// The outlets, connected by the layout (weak: the layout owns the objects).
struct Outlets {
    platform::Window *mMainWindow = nullptr;
    platform::View *mMainView = nullptr;
    platform::View *mFirstView = nullptr;
    platform::View *mSecondView = nullptr;
    platform::View *mThirdView = nullptr;
    platform::TableView *mTableView = nullptr;
    cuImageView *mImgView = nullptr;
    platform::View *mCurQualityView = nullptr;
    platform::View *mFirstQualityView = nullptr;
    platform::View *mSecondQualityView = nullptr;
    platform::CheckBox *mTrashFile = nullptr;
    platform::ProgressIndicator *mIndicator = nullptr;
    platform::TextField *mLabelCurName = nullptr;
    platform::TextField *mLabelMethod = nullptr;
    platform::TextField *mLabelRemaining = nullptr;
    platform::TextField *mDisplayProgress = nullptr;
    platform::TextField *mLabelOverall = nullptr;  // the whole batch: files, percent, time left
    platform::TextField *mLabelSummary = nullptr;  // start view, after a batch: "16 files converted"
    platform::View *mOpenFolderButton = nullptr;   // beside it: opens the output folder
    platform::Slider *mSlider1 = nullptr;
    platform::Slider *mSlider2 = nullptr;
};

// What the quality panel shows: its title, the rate in force in words, and
// whether the sliders choose it.
struct QualityPanelText {
    std::string title;
    std::string rate;
    bool slidersEnabled = true;
};

class MainWindowController : public platform::TableDataSource, public DragFilesDelegate {
public:
    // helpBaseUrl: the base address of the help page (the only setting);
    // runner: runs the batches (it outlives the controller).
    MainWindowController(const platform::Services &services, std::string helpBaseUrl, BatchRunner &runner);
    // Stops a running batch and waits for it, so that nothing outlives the
    // controller.
    ~MainWindowController() override;

    MainWindowController(const MainWindowController &) = delete;
    MainWindowController &operator=(const MainWindowController &) = delete;

    Outlets outlets;

    // --- Start-up and window states ---
    void awakeFromNib();
    void windowDidLoad();
    void action_reset();
    void action_help();
    // The window changed size: the list view follows it, and its size is
    // kept for the next list and the next run.
    void windowDidResize();
    // The user closes the window: during a batch, asks whether to stop it
    // first. False keeps the window open.
    bool windowShouldClose();
    // Files handed to the window from outside (the command line, a second
    // start): added like a drop, to the list or as a new one; during a batch
    // they wait and are added once it has ended.
    void openFiles(const std::vector<std::string> &paths);

    // --- Job record and probing ---
    // Probes the file; the new job, or nothing after the "wx" alert.
    std::optional<joblist::Job> assembleDictionary(const std::string &path);

    // --- File intake ---
    void action_add_file();
    void action_add2();
    // The folder panel: the media files in the chosen folder and its
    // subfolders start a new list (first state) or join the list (second).
    void action_add_folder();
    // mode 1: new list; 2: add to the list; 0: replace the job at curRow.
    void fileOpen(int64_t mode);
    void dragFilesOpen(const std::vector<std::string> &paths, uint64_t addType) override;
    bool isFileExist(const std::string &path) const;
    static bool isVideoFormat(const std::string &extension);

    // --- Job table (data source and delegate) ---
    long numberOfRowsInTableView(platform::TableView *table) override;
    platform::CellValue objectValueForTableColumn(platform::TableView *table, const std::string &columnIdentifier,
                                                  long row) override;
    void mouseDownInHeaderOfTableColumn(platform::TableView *table, const std::string &columnIdentifier) override;
    int validateDrop(platform::TableView *table, long proposedRow, int proposedOperation) override;
    bool acceptDrop(platform::TableView *table, const std::vector<std::string> &paths, long row,
                    int operation) override;
    void action_double();
    void action_delete_row();
    // The user moved the table's selection (keyboard or mouse): the
    // highlighted row is the one a delete removes.
    void tableViewSelectionDidChange();

    // --- Output folder and naming ---
    void action_change_all();
    void selectOutputDir();
    void assignOutputPaths(const std::string &folder);
    void openDrawer();

    // --- Conversion options ---
    void action_quality_slider1(platform::Slider *slider);
    void action_quality_slider(platform::Slider *slider);
    void action_red_click();
    void action_green_click();
    void action_trash_files(platform::CheckBox *checkBox);
    int64_t needTrash() const { return needTrash_; }
    // The quality panel's texts for the bit rate or the variable quality
    // level in force.
    QualityPanelText qualityPanelText() const;
    void setNeedTrash(int64_t value) { needTrash_ = value; }

    // --- Preferences and remembered settings ---
    // Shows the preferences dialog; OK applies and keeps the values.
    void action_preferences();
    const platform::Preferences &preferences() const { return preferences_; }
    void setPreferences(const platform::Preferences &preferences);
    // The first job's output name under preferences (below the list's
    // output folder), or why their name pattern cannot be used.
    platform::NamePreview previewName(const platform::Preferences &preferences) const;
    // Called whenever the bit rate shown may have to read differently
    // (preferences applied or restored).
    void setOptionsChangedHandler(std::function<void()> handler) { optionsChanged_ = std::move(handler); }

    // --- Starting a batch, progress and completion ---
    void action_convert();
    void refreshProgree();
    void workFinished();
    void action_cancel_processing();
    // Opens the folder of the last batch's outputs in the file manager.
    void action_open_output_folder();

    // --- State, readable by the layout and the tests ---
    const joblist::JobList &jobList() const { return jobs_; }
    int64_t curRow() const { return curRow_; }
    uint64_t mSamplerate() const { return mSamplerate_; }
    bool sortAscending() const { return sortAscending_; }
    const std::vector<std::string> &identifierList() const { return identifierList_; }
    platform::Drawer *bottomDrawer() const { return bottomDrawer_.get(); }
    platform::Timer *refreshTimer() const { return refreshTimer_.get(); }

private:
    void log(const std::string &line);
    // The localized text for a key of app/text_keys.h.
    std::string localizedText(const std::string &key) const;
    // A modal alert with the localized text for key and an OK button.
    void alert(const std::string &key);
    // The alert with the particulars (the file, the jobs) under its message.
    void alert(const std::string &key, const std::string &informativeText);
    // The names of the jobs that have no output file yet, for the alert
    // that asks for the output folder.
    std::string jobsWithoutOutputText() const;
    // Clears what the previous batch left in the progress view, before the
    // view is shown for a new one.
    void resetProgressView();
    // Selects the row at curRow in the table (none when curRow is not a
    // row), so that the highlight shows what a delete removes.
    void showCurRow();
    // Window frame: same origin, the view's width and its height plus the title bar.
    void setWindowFrameFromView(const platform::Size &viewSize);
    // The list view's size: the one kept, never below its default.
    void restoreListSize();
    void logWindowOrigin();
    void showSecondState();
    // From the second or third state back to the first; callers empty the list.
    void returnToFirstState(platform::View *leaving);
    void enterThirdState();
    void addPass(const std::vector<std::string> &paths);
    // One alert for an intake: every refused file with its reason, and the
    // files left out beyond the batch's capacity.
    // Files handed over while they could not be taken, taken now if they can be.
    void takeWaitingFiles();
    void alertIntake(const std::vector<std::string> &refusedLines, std::size_t leftOut);
    // The job for a probed file, or nothing when it cannot be converted.
    std::optional<joblist::Job> jobFromProbe(const std::string &path, const joblist::ProbedFile &probed);
    // Probes the paths of an intake together, once no batch runs, with the
    // busy indicator while it takes long.
    std::vector<joblist::ProbedFile> probeMany(const std::vector<std::string> &paths);
    // The alert text of a cue sheet that cannot be used.
    static const char *cueProblemKey(joblist::CueProblem problem);
    void replacePass(const std::string &path);
    // Opens the video-quality warning when the file looks like a video.
    void noteFileKind(const std::string &path);
    // Hands the jobs and the output parameters to the runner, which starts the batch.
    void prepareBatch();
    void removeFinishedSources(const BatchSnapshot &batch);
    void showOverallProgress(int32_t finished, int32_t percent, int32_t count);
    // The end-of-batch report: rememberBatchJobs at the start, then the
    // report once every started entry has its outcome.
    void rememberBatchJobs();
    void reportWhenBatchEnds();
    void reportBatch();
    // skipped: how many were left as they were (upToDate: found up to date).
    void showBatchSummary(std::size_t converted, std::size_t skipped, bool upToDate, const std::string &folder);
    // The desktop notification of a batch that ended while the window was
    // not the active one.
    void notifyBatchEnd(std::size_t converted, std::size_t failed, std::size_t other);
    // Puts the jobs that did not convert back in the list, ready to convert again.
    void keepJobs(std::vector<joblist::Job> jobs);
    // The names of the files running now, for the progress view.
    std::vector<std::string> runningNames(const BatchSnapshot &batch) const;
    void hideBatchSummary();
    void stopTimer();
    // The settings kept between runs: read at start-up, written on change.
    std::optional<std::string> setting(const std::string &key) const;
    void keepSetting(const std::string &key, const std::string &value);
    void restoreSettings();
    void keepQuality();
    // Shows quality view 1 or 2 with its slider at bitRate; a view or rate
    // that is not on offer leaves the start-up choice (view 1, 320 kbit/s).
    void restoreQuality(int32_t view, uint64_t bitRate);
    void keepPreferences();
    // The folder an open panel starts in, and the one to remember after it.
    void rememberPanelFolder(const std::string &key, const std::string &folder);

    platform::Services services_;
    std::string helpBaseUrl_;

    joblist::JobList jobs_;
    std::vector<std::string> identifierList_;  // the column last sorted by (at most one)
    bool sortAscending_ = false;
    int64_t curRow_ = -1;
    uint64_t mSamplerate_ = kDefaultBitRate;
    int64_t needTrash_ = 0;
    platform::Preferences preferences_;
    bool secondQualityShown_ = false;  // which quality view mCurQualityView holds
    std::function<void()> optionsChanged_;
    // The output folder chosen last for this list ("" until one is chosen).
    std::string outputFolder_;
    std::unique_ptr<platform::Drawer> bottomDrawer_;
    std::shared_ptr<platform::Timer> refreshTimer_;
    // The state view that mMainView holds: a mirror of the container, so that
    // an intake in the second state leaves the list view where it is.
    platform::View *shownStateView_ = nullptr;

    // Waited for before a probe or a new batch, so that neither touches the
    // engine while an earlier batch still runs.
    BatchRunner &runner_;
    bool intakeRunning_ = false;
    // First job of the running batch whose source the monitor has not dealt with.
    int32_t firstUnexaminedJob_ = 0;
    std::chrono::steady_clock::time_point batchStarted_;
    // The jobs of the running (or just stopped) batch, for its report, and
    // the output folder they were given.
    std::vector<joblist::Job> batchJobs_;
    std::string batchFolder_;
    // What the bar showed last in this batch: the bar never goes back.
    int32_t shownPercent_ = 0;
    int32_t batchWorkers_ = 1;  // entries the running batch converts at once
    // The list view's size, kept between lists and runs.
    platform::Size listSize_ = kSecondViewSize;
    // Files handed over during a batch, added once it ends.
    std::vector<std::string> waitingFiles_;
    // What the plan decided for each of them about an output already in place.
    std::vector<joblist::ExistingDecision> batchDecisions_;
    std::shared_ptr<platform::Timer> reportTimer_;
    std::string convertedFolder_;
};

}  // namespace app
