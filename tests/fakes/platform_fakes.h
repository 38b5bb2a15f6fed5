// Recording fakes of the platform interfaces (platform/), shared by the
// window logic's tests and the real window's tests.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/desktop_services.h"
#include "platform/drawer.h"
#include "platform/panels.h"
#include "platform/preferences.h"
#include "platform/services.h"
#include "platform/table_view.h"
#include "platform/views.h"

namespace fakes {

// The View part of every fake control: a frame, subviews and hidden flag.
template <class Base>
class ViewImpl : public Base {
public:
    platform::Rect frame() const override { return frame_; }
    void setFrame(const platform::Rect &frame) override {
        frame_ = frame;
        frameHistory.push_back(frame);
    }
    void addSubview(platform::View *view) override { subviews.push_back(view); }
    // Swaps in place. Asking to replace a view that is not a subview is a
    // wrong transition in the caller, so the test fails.
    void replaceSubview(platform::View *oldView, platform::View *newView) override {
        for (auto &view : subviews)
            if (view == oldView) {
                view = newView;
                return;
            }
        ADD_FAILURE() << "replaceSubview: the view to replace is not a subview";
    }
    void setHidden(bool hidden) override { hidden_ = hidden; }
    bool isHidden() const override { return hidden_; }

    std::vector<platform::View *> subviews;
    std::vector<platform::Rect> frameHistory;

protected:
    platform::Rect frame_;
    bool hidden_ = false;
};

using FakeView = ViewImpl<platform::View>;

class FakeWindow : public platform::Window {
public:
    struct FrameChange {
        platform::Rect frame;
        bool display;
        bool animate;
    };
    platform::Rect frame() const override { return frame_; }
    void setFrame(const platform::Rect &frame, bool display, bool animate) override {
        frame_ = frame;
        resizableAbove.reset();
        changes.push_back({frame, display, animate});
    }
    void center() override { ++centerCalls; }
    platform::Rect visibleScreenFrame() const override { return screen; }
    void allowResizingAbove(const platform::Size &minimum) override { resizableAbove = minimum; }
    void setResizeAction(std::function<void()> action) override { resizeAction = std::move(action); }
    void setCloseRequestHandler(std::function<bool()> handler) override { closeHandler = std::move(handler); }
    bool isActive() const override { return active; }
    void bringToFront() override { ++raises; }

    // The user drags the window to this size (frame size, title bar included).
    void userResizes(platform::Size size) {
        frame_.size = size;
        if (resizeAction) resizeAction();
    }
    // The user closes the window: whether it closes.
    bool userCloses() { return !closeHandler || closeHandler(); }

    platform::Rect frame_;
    std::optional<platform::Size> resizableAbove;
    std::function<void()> resizeAction;
    std::function<bool()> closeHandler;
    bool active = true;
    int raises = 0;
    // Large enough that the layout's frames never touch its edges.
    platform::Rect screen = platform::makeRect(0, 0, 1920, 1080);
    std::vector<FrameChange> changes;
    int centerCalls = 0;
};

class FakeTextField : public ViewImpl<platform::TextField> {
public:
    void setStringValue(const std::string &text) override { text_ = text; }
    void setIntegerValue(long value) override { text_ = std::to_string(value); }
    std::string stringValue() const override { return text_; }

private:
    std::string text_;
};

class FakeProgressIndicator : public ViewImpl<platform::ProgressIndicator> {
public:
    void setDoubleValue(double value) override { value_ = value; }
    double doubleValue() const override { return value_; }

private:
    double value_ = 0;
};

class FakeSlider : public ViewImpl<platform::Slider> {
public:
    long integerValue() const override { return value; }
    void setIntegerValue(long v) override { value = v; }
    long value = 100;
};

class FakeCheckBox : public ViewImpl<platform::CheckBox> {
public:
    int state() const override { return value; }
    int value = platform::CheckStateOff;
};

class FakeTableView : public ViewImpl<platform::TableView> {
public:
    void setDataSource(platform::TableDataSource *source) override { dataSource = source; }
    void setClickAction(std::function<void()> action) override { clickAction = std::move(action); }
    void setSelectionAction(std::function<void()> action) override { selectionAction = std::move(action); }
    long selectedRow() const override { return selected; }
    void selectRow(long row) override { selected = row; }
    void registerForFileNameDrops() override { registeredForDrops = true; }
    void reloadData() override { ++reloads; }
    void beginUpdates() override { ++beginUpdatesCalls; }
    void removeRow(long row, int animation) override { removedRows.push_back({row, animation}); }
    void endUpdates() override { ++endUpdatesCalls; }
    long clickedRow() const override { return clickedRow_; }
    long clickedColumn() const override { return clickedColumn_; }
    void setIndicatorImage(const std::string &imageName, const std::string &column) override {
        if (imageName.empty())
            indicators.erase(column);
        else
            indicators[column] = imageName;
    }

    // A single click at (row, column), as the table reports it to its action.
    void click(long row, long column) {
        clickedRow_ = row;
        clickedColumn_ = column;
        if (clickAction) clickAction();
    }
    // The user moves the highlight to the row (arrow keys, or -1: cleared).
    void userSelects(long row) {
        selected = row;
        if (selectionAction) selectionAction();
    }
    // The column's texts as the data source gives them, one per row.
    std::vector<std::string> column(const std::string &identifier);

    platform::TableDataSource *dataSource = nullptr;
    std::function<void()> clickAction;
    std::function<void()> selectionAction;
    long selected = -1;  // the highlighted row
    bool registeredForDrops = false;
    int reloads = 0;
    int beginUpdatesCalls = 0;
    int endUpdatesCalls = 0;
    std::vector<std::pair<long, int>> removedRows;
    std::map<std::string, std::string> indicators;  // column -> header image
    long clickedRow_ = -1;
    long clickedColumn_ = -1;
};

class FakePanels : public platform::Panels {
public:
    struct Sheet {
        platform::Window *window;
        platform::OpenPanelOptions options;
        std::function<void(int, std::vector<std::string>)> completion;
    };
    struct Alert {
        std::string title, message, defaultButton, alternateButton;
        std::string informativeText;
    };

    struct Answer {
        int result = platform::ModalResponseOK;
        std::vector<std::string> paths;
    };
    struct Request {
        platform::OpenPanelOptions options;
    };

    // Without deliverLater, a sheet stays open until the test completes it.
    // With it, every sheet is answered from answers (Cancel once they run
    // out) through deliverLater, e.g. on the event loop.
    void beginOpenPanelSheet(platform::Window *window, const platform::OpenPanelOptions &options,
                             std::function<void(int, std::vector<std::string>)> completion) override;
    int runAlertPanel(const std::string &title, const std::string &message, const std::string &defaultButton,
                      const std::string &alternateButton) override {
        return runInformativeAlertPanel(title, message, "", defaultButton, alternateButton);
    }
    int runInformativeAlertPanel(const std::string &title, const std::string &message,
                                 const std::string &informativeText, const std::string &defaultButton,
                                 const std::string &alternateButton) override {
        alerts.push_back({title, message, defaultButton, alternateButton, informativeText});
        if (alertAnswers.empty()) return alertAnswer;
        const int answer = alertAnswers.front();
        alertAnswers.pop_front();
        return answer;
    }

    // Closes the oldest open sheet with the result and paths; calls its
    // completion once.
    void completeSheet(int result, std::vector<std::string> paths = {});
    void ok(std::vector<std::string> paths) { completeSheet(platform::ModalResponseOK, std::move(paths)); }
    void cancel() { completeSheet(platform::ModalResponseCancel); }

    std::vector<Sheet> sheets;      // open sheets, oldest first
    std::vector<Request> requests;  // every sheet begun, oldest first
    int sheetsBegun = 0;
    std::vector<Alert> alerts;
    // How the alerts are answered: from the queue, then alertAnswer
    // (ModalResponseOK: the default button; ModalResponseCancel: the other).
    std::deque<int> alertAnswers;
    int alertAnswer = platform::ModalResponseOK;
    std::deque<Answer> answers;
    std::function<void(std::function<void()>)> deliverLater;
};

class FakeTimer : public platform::Timer {
public:
    FakeTimer(double interval, std::function<void()> tick) : interval(interval), tick_(std::move(tick)) {}
    void invalidate() override { valid_ = false; }
    bool isValid() const override { return valid_; }
    // One tick, as the run loop would deliver it; an invalid timer does not fire.
    bool fire() {
        if (!valid_) return false;
        tick_();
        return true;
    }
    const double interval;

private:
    std::function<void()> tick_;
    bool valid_ = true;
};

class FakeTimers : public platform::Timers {
public:
    std::shared_ptr<platform::Timer> scheduledRepeatingTimer(double interval, std::function<void()> tick) override {
        auto timer = std::make_shared<FakeTimer>(interval, std::move(tick));
        created.push_back(timer);
        return timer;
    }
    FakeTimer *latest() const { return created.empty() ? nullptr : created.back().get(); }
    std::vector<std::shared_ptr<FakeTimer>> created;
};

// "text of <key>" for every key, so a test sees which key an alert used;
// the progress view's format strings are the English ones, so that tests read
// the lines as the window shows them. A test may give a key its own text.
class FakeLocalization : public platform::Localization {
public:
    std::string localizedString(const std::string &key) override;
    std::string uppercaseWithCurrentLocale(const std::string &text) override;
    std::string languageCode() const override { return language; }
    static std::string textFor(const std::string &key);

    std::map<std::string, std::string> overrides;
    std::string language = "en";
};

class FakeLog : public platform::SystemLog {
public:
    void log(const std::string &line) override {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // How many lines are exactly line / begin with prefix.
    std::size_t count(const std::string &line) const;
    std::size_t countPrefix(const std::string &prefix) const;
    bool contains(const std::string &line) const { return count(line) > 0; }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class FakeNotifications : public platform::Notifications {
public:
    struct Sent {
        std::string title, body, actionLabel;
        std::function<void()> onAction;
    };
    bool notify(const std::string &title, const std::string &body, const std::string &actionLabel,
                std::function<void()> onAction) override {
        if (!serviceRuns) return false;
        sent.push_back({title, body, actionLabel, std::move(onAction)});
        return true;
    }
    bool serviceRuns = true;
    std::vector<Sent> sent;
};

class FakeLauncherProgress : public platform::LauncherProgress {
public:
    void show(double fraction, int64_t filesLeft) override { shown.push_back({fraction, filesLeft}); visible = true; }
    void clear() override {
        ++clears;
        visible = false;
    }
    std::vector<std::pair<double, int64_t>> shown;
    int clears = 0;
    bool visible = false;
};

class FakeWorkspace : public platform::Workspace {
public:
    bool openURL(const std::string &url) override {
        urls.push_back(url);
        return true;
    }
    bool openFolder(const std::string &path) override {
        folders.push_back(path);
        return true;
    }
    std::vector<std::string> urls, folders;
};

class FakeDrawer : public platform::Drawer {
public:
    explicit FakeDrawer(platform::Size size) : contentSize_(size) {}
    void setParentWindow(platform::Window *window) override { parent = window; }
    void setMinContentSize(const platform::Size &size) override { minSize = size; }
    void setMaxContentSize(const platform::Size &size) override { maxSize = size; }
    platform::Size contentSize() const override { return contentSize_; }
    void addLabel(const platform::LabelSpec &label) override { labels.push_back(label); }
    void openOnEdge(platform::RectEdge edge) override {
        open_ = true;
        openedEdges.push_back(edge);
    }
    void close() override {
        open_ = false;
        ++closeCalls;
    }
    bool isOpen() const override { return open_; }

    platform::Window *parent = nullptr;
    platform::Size minSize, maxSize;
    std::vector<platform::LabelSpec> labels;
    std::vector<platform::RectEdge> openedEdges;
    int closeCalls = 0;

private:
    platform::Size contentSize_;
    bool open_ = false;
};

class FakeDrawerFactory : public platform::DrawerFactory {
public:
    struct Creation {
        platform::Size contentSize;
        platform::RectEdge edge;
    };
    std::unique_ptr<platform::Drawer> createDrawer(const platform::Size &size, platform::RectEdge edge) override {
        creations.push_back({size, edge});
        auto drawer = std::make_unique<FakeDrawer>(size);
        last = drawer.get();
        return drawer;
    }
    std::vector<Creation> creations;
    FakeDrawer *last = nullptr;  // owned by the controller
};

// Runs the work on a thread of its own, as the real one does, and counts the
// intakes that went through it.
class FakeBusyIndicator : public platform::BusyIndicator {
public:
    void runWhileBusy(const std::function<void()> &work) override {
        ++runs;
        if (around)
            around(work);
        else
            std::thread(work).join();
    }
    int runs = 0;
    // When set, runs the work on the calling thread (to starve it of memory,
    // say: a new thread's allocations could come from an arena reserved
    // before).
    std::function<void(const std::function<void()> &)> around;
};

// A file system of names: present ones are removed, the others give the
// system's reason for a missing file.
class FakeFiles : public platform::FileService {
public:
    bool removeFile(const std::string &path, std::string &error) override;
    std::set<std::string> present;
    std::vector<std::string> removed;  // every removal asked for, in order
};

// The preferences dialog: records each request; the test answers it.
class FakePreferencesPanel : public platform::PreferencesPanel {
public:
    struct Request {
        platform::Window *window;
        platform::Preferences current;
        int maxWorkers;
        std::function<void(int, platform::Preferences)> completion;
        platform::NamePreviewer preview;
    };
    void beginPreferencesSheet(platform::Window *window, const platform::Preferences &current, int maxWorkers,
                               std::function<void(int, platform::Preferences)> completion,
                               platform::NamePreviewer preview) override {
        requests.push_back({window, current, maxWorkers, std::move(completion), std::move(preview)});
    }
    // Closes the oldest open dialog with the result and values.
    void answer(int result, const platform::Preferences &chosen) {
        auto completion = std::move(requests.front().completion);
        requests.erase(requests.begin());
        completion(result, chosen);
    }
    std::vector<Request> requests;
};

// Settings in memory.
class FakeSettingsStore : public platform::SettingsStore {
public:
    std::optional<std::string> value(const std::string &key) const override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    void setValue(const std::string &key, const std::string &value) override { values[key] = value; }
    std::map<std::string, std::string> values;
};

}  // namespace fakes
