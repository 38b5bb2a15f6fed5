// The particulars shown under an alert's message.
#include <string>

#include "app/format.h"
#include "app/main_window_controller.h"
#include "app/text_keys.h"

namespace app {

namespace {
// Beyond this many names the list is cut short with a count, so that the
// alert stays smaller than the screen.
constexpr std::size_t kMaxNamesListed = 10;
}  // namespace

std::string MainWindowController::jobsWithoutOutputText() const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < jobs_.count(); ++i) {
        if (!jobs_.nodeArray()[i].outputFile.empty()) continue;
        const joblist::JobDictionary &job = jobs_.fileList()[i];
        const auto name = job.find(joblist::kFileKey);
        names.push_back(name != job.end() ? name->second : jobs_.nodeArray()[i].inputFile);
    }
    if (names.empty()) return "";
    std::string detail = services_.localization->localizedString(text::kNoOutputFiles);
    for (std::size_t i = 0; i < names.size() && i < kMaxNamesListed; ++i) detail += "\n" + names[i];
    if (names.size() > kMaxNamesListed) {
        const std::string more = format("%zu", names.size() - kMaxNamesListed);
        detail += "\n" + fillPlaceholders(services_.localization->localizedString(text::kMoreFiles), {more});
    }
    return detail;
}

}  // namespace app
