// The job table: data source, header sort, click and delete, drops.
#include <sstream>

#include "app/format.h"
#include "app/main_window_controller.h"

namespace app {

namespace {

constexpr const char *kRedPic = "red_pic";
constexpr const char *kAscendingIndicator = "NSAscendingSortIndicator";
constexpr const char *kDescendingIndicator = "NSDescendingSortIndicator";

// The dictionary key a column sorts by; "" for a column that does not sort.
// The output column sorts by the input folder, not by what it shows.
std::string sortKeyOf(const std::string &column) {
    if (column == kColumnFile) return joblist::kFileKey;
    if (column == kColumnDuration) return joblist::kDurationKey;
    if (column == kColumnPath) return joblist::kPathKey;
    if (column == kColumnName) return joblist::kOutputNameKey;
    return "";
}

std::string describePaths(const std::vector<std::string> &paths) {
    std::ostringstream out;
    out << '(';
    for (std::size_t i = 0; i < paths.size(); ++i) out << (i ? ", \"" : "\"") << paths[i] << '"';
    out << ')';
    return out.str();
}

}  // namespace

long MainWindowController::numberOfRowsInTableView(platform::TableView *) {
    const long count = static_cast<long>(jobs_.count());
    log(format("count:%ld", count));
    return count;
}

platform::CellValue MainWindowController::objectValueForTableColumn(platform::TableView *,
                                                                    const std::string &columnIdentifier, long row) {
    if (columnIdentifier == kColumnImage) return platform::CellValue{"", kRedPic};
    if (row < 0 || static_cast<std::size_t>(row) >= jobs_.count()) return {};
    const joblist::JobDictionary &job = jobs_.fileList()[static_cast<std::size_t>(row)];
    auto text = [&job](const char *key) {
        const auto found = job.find(key);
        return platform::CellValue{found != job.end() ? found->second : std::string(), ""};
    };
    if (columnIdentifier == kColumnFile) return text(joblist::kFileKey);
    if (columnIdentifier == kColumnDuration) return text(joblist::kDurationKey);
    if (columnIdentifier == kColumnPath) return text(joblist::kOutputPathKey);
    if (columnIdentifier == kColumnName) return text(joblist::kOutputNameKey);
    return platform::CellValue{"xx", ""};
}

void MainWindowController::mouseDownInHeaderOfTableColumn(platform::TableView *table,
                                                          const std::string &columnIdentifier) {
    log(format("column index:%s", columnIdentifier.c_str()));
    const std::string key = sortKeyOf(columnIdentifier);
    if (key.empty()) return;  // the image column (and any unknown one) neither sorts nor flips
    if (identifierList_.empty()) identifierList_.push_back(columnIdentifier);
    log(format("old:%s cur:%s", identifierList_.front().c_str(), columnIdentifier.c_str()));
    if (identifierList_.front() != columnIdentifier) {
        table->setIndicatorImage("", identifierList_.front());
        identifierList_.front() = columnIdentifier;
    }
    jobs_.sortByKey(key, sortAscending_);
    const char *indicator = sortAscending_ ? kAscendingIndicator : kDescendingIndicator;
    sortAscending_ = !sortAscending_;
    table->setIndicatorImage(indicator, columnIdentifier);
    table->reloadData();
    // curRow keeps its index over the sort: the row now at that index is
    // the one a delete removes, so that is the one highlighted.
    showCurRow();
}

int MainWindowController::validateDrop(platform::TableView *, long, int) {
    log("drag");
    return platform::DragOperationCopy;
}

bool MainWindowController::acceptDrop(platform::TableView *, const std::vector<std::string> &paths, long, int) {
    log(format("accept array:%s", describePaths(paths).c_str()));
    dragFilesOpen(paths, 1);
    return true;
}

void MainWindowController::action_double() {
    const long row = outlets.mTableView->clickedRow();
    const long column = outlets.mTableView->clickedColumn();
    if (row >= 0) curRow_ = row;
    // A click outside the rows may have cleared the highlight; curRow stays.
    showCurRow();
    if (column != 0) return;
    if (row < 0) return;
    curRow_ = row;
    fileOpen(0);
}

void MainWindowController::tableViewSelectionDidChange() {
    const long row = outlets.mTableView->selectedRow();
    if (row >= 0) {
        curRow_ = row;
        return;
    }
    // A cleared selection leaves curRow as it is, as a click outside the
    // rows does, and the highlight comes back to it.
    showCurRow();
}

void MainWindowController::showCurRow() {
    const bool isRow = curRow_ >= 0 && static_cast<std::size_t>(curRow_) < jobs_.count();
    outlets.mTableView->selectRow(isRow ? static_cast<long>(curRow_) : -1);
}

void MainWindowController::action_delete_row() {
    log(format("delete row:%ld", static_cast<long>(curRow_)));
    if (curRow_ < 0 || static_cast<std::size_t>(curRow_) >= jobs_.count()) return;
    outlets.mTableView->beginUpdates();
    outlets.mTableView->removeRow(static_cast<long>(curRow_), platform::TableViewAnimationEffectFade);
    outlets.mTableView->endUpdates();
    jobs_.remove(static_cast<std::size_t>(curRow_));
    outlets.mTableView->reloadData();
    curRow_ = -1;
    showCurRow();
}

}  // namespace app
