/*
 * Backs the recording fakes with the bodies that do more than store a value. Tests preset public
 * fields such as answers, overrides and present, run the code under test, then read back what was
 * recorded. An open panel takes one of two routes: with deliverLater unset its completion waits in
 * sheets for completeSheet, otherwise the reply is handed to deliverLater at once.
 */
#include "tests/fakes/platform_fakes.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <system_error>

#include "app/text_keys.h"

namespace fakes {

std::vector<std::string> FakeTableView::column(const std::string &identifier) {
    std::vector<std::string> texts;
    if (dataSource == nullptr) return texts;
    const long rows = dataSource->numberOfRowsInTableView(this);
    for (long row = 0; row < rows; ++row) {
        const platform::CellValue cell = dataSource->objectValueForTableColumn(this, identifier, row);
        // An image hides the text: imageName "a" with text "b" gives "image:a".
        texts.push_back(cell.imageName.empty() ? cell.text : "image:" + cell.imageName);
    }
    return texts;
}

void FakePanels::beginOpenPanelSheet(platform::Window *window, const platform::OpenPanelOptions &options,
                                     std::function<void(int, std::vector<std::string>)> completion) {
    requests.push_back({options});
    ++sheetsBegun;
    if (!deliverLater) {
        sheets.push_back({window, options, std::move(completion)});
        return;
    }
    // The answer is taken now, not on delivery, so sheets begun back to back get answers in the
    // order they were begun.
    Answer answer{platform::ModalResponseCancel, {}};
    if (!answers.empty()) {
        answer = std::move(answers.front());
        answers.pop_front();
    }
    deliverLater([answer = std::move(answer), completion = std::move(completion)] {
        completion(answer.result, answer.paths);
    });
}

void FakePanels::completeSheet(int result, std::vector<std::string> paths) {
    if (sheets.empty()) throw std::logic_error("no open sheet to complete");
    // Moved out and erased before the completion runs, because that call may begin another sheet
    // and change the vector.
    Sheet sheet = std::move(sheets.front());
    sheets.erase(sheets.begin());
    sheet.completion(result, std::move(paths));
}

std::string FakeLocalization::textFor(const std::string &key) {
    if (key == app::text::kProgressFile) return "File: %@";
    if (key == app::text::kProgressMethod) return "Method: %@ - mp3";
    if (key == app::text::kProgressFiles) return "Files: %@";
    return "text of " + key;
}

std::string FakeLocalization::localizedString(const std::string &key) {
    const auto found = overrides.find(key);
    // The key's presence decides, so an empty override still wins.
    return found != overrides.end() ? found->second : textFor(key);
}

std::string FakeLocalization::uppercaseWithCurrentLocale(const std::string &text) {
    std::string upper = text;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return upper;
}

std::size_t FakeLog::count(const std::string &line) const {
    // The mutex is not recursive: a caller already holding it would deadlock here.
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<std::size_t>(std::count(lines_.begin(), lines_.end(), line));
}

std::size_t FakeLog::countPrefix(const std::string &prefix) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // rfind from position 0 can match only at the start: "ab" counts "abc" but not "cab".
    return static_cast<std::size_t>(std::count_if(
        lines_.begin(), lines_.end(), [&](const std::string &line) { return line.rfind(prefix, 0) == 0; }));
}

bool FakeFiles::removeFile(const std::string &path, std::string &error) {
    removed.push_back(path);
    // Erasing the name makes a second removal of the same path fail; error is written only on
    // failure.
    if (present.erase(path) == 1) return true;
    error = std::make_error_code(std::errc::no_such_file_or_directory).message();
    return false;
}

}  // namespace fakes
