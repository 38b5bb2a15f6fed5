#include "tests/app/fakes.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "app/text_keys.h"
#include "joblist/path_text.h"

namespace fakes {

// Asks the data source cell by cell at the time of the call, so nothing here can go stale. An
// image cell comes back as "image:" plus its name, which tells it from a text cell; without a data
// source the list is empty.
std::vector<std::string> FakeTableView::column(const std::string &identifier) {
    std::vector<std::string> texts;
    if (dataSource == nullptr) return texts;
    const long rows = dataSource->numberOfRowsInTableView(this);
    for (long row = 0; row < rows; ++row) {
        const platform::CellValue cell = dataSource->objectValueForTableColumn(this, identifier, row);
        texts.push_back(cell.imageName.empty() ? cell.text : "image:" + cell.imageName);
    }
    return texts;
}

void FakePanels::completeSheet(int result, std::vector<std::string> paths) {
    if (sheets.empty()) throw std::logic_error("no open sheet to complete");
    Sheet sheet = std::move(sheets.front());
    // The sheet leaves the queue before its completion runs, because a completion may open another
    // sheet and that one has to stay queued. Sheets are answered oldest first.
    sheets.erase(sheets.begin());
    sheet.completion(result, std::move(paths));
}

// Derives the text from the key, so "report.heading" gives "text of report.heading" and tests need
// no real wording. The two progress texts keep a %@ so that tests can see what is put in its
// place.
std::string FakeLocalization::textFor(const std::string &key) {
    if (key == app::text::kProgressFile) return "File: %@";
    if (key == app::text::kProgressMethod) return "Method: %@ - mp3";
    return "text of " + key;
}

std::string FakeLocalization::localizedString(const std::string &key) {
    const auto found = overrides.find(key);
    return found != overrides.end() ? found->second : textFor(key);
}

std::string FakeLocalization::uppercaseWithCurrentLocale(const std::string &text) {
    std::string upper = text;
    // The lambda takes unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a plain char can hold for non-ASCII bytes.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return upper;
}

std::size_t FakeLog::count(const std::string &line) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
}

std::size_t FakeLog::countPrefix(const std::string &prefix) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // rfind with position 0 can match only at the start of the line, so a prefix found further in
    // does not count.
    return static_cast<std::size_t>(std::count_if(
        lines_.begin(), lines_.end(), [&](const std::string &line) { return line.rfind(prefix, 0) == 0; }));
}

Window::Window(std::string helpBase, std::map<std::string, std::string> storedSettings) : dropArea(&imageView, log) {
    settings.values = std::move(storedSettings);
    window.frame_ = platform::makeRect(100, 200, 480, 365);
    firstView.setFrame(platform::makeRect(0, 0, 480, 345));
    secondView.setFrame(platform::makeRect(0, 0, 600, 383));
    thirdView.setFrame(platform::makeRect(0, 0, 480, 345));
    // Drops what the set-up frames left in the histories, so they hold only the frames set from
    // here on.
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
    services.preferences = &preferencesPanel;
    services.settings = &settings;
    controller = std::make_unique<app::MainWindowController>(services, std::move(helpBase));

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

    dropArea.awakeFromNib();
    controller->awakeFromNib();
}

platform::View *Window::shownState() const {
    if (mainView.subviews.size() != 1) throw std::logic_error("the container must hold exactly one view");
    return mainView.subviews.front();
}

// Compares with textFor and not with the overrides, so an alert whose message a test has
// overridden is not counted under its key.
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

// Rebuilds full paths from the dictionary form of the job list, where folder and file name are
// separate entries; inputs() reads the node form instead.
std::vector<std::string> Window::dictionaryInputs() const {
    std::vector<std::string> paths;
    for (const auto &job : controller->jobList().fileList())
        paths.push_back(joblist::stringByAppendingPathComponent(job.at(joblist::kPathKey), job.at(joblist::kFileKey)));
    return paths;
}

void Window::add(const std::vector<std::string> &paths) {
    controller->action_add2();
    panels.ok(paths);
}

void Window::chooseFolder(const std::string &folder) {
    controller->action_change_all();
    panels.ok({folder});
}

}  // namespace fakes
