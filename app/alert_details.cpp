// The particulars shown under an alert's message.
#include <string>

#include "app/format.h"
#include "app/main_window_controller.h"

namespace app {

namespace {
// Beyond this many names the list is cut short with a count, so that the
// alert stays smaller than the screen.
constexpr std::size_t kMaxNamesListed = 10;

std::string replacePlaceholder(std::string text, const std::string &value) {
    const std::size_t at = text.find("%1");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}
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
    std::string text = services_.localization->localizedString("alert.no_output_files");
    for (std::size_t i = 0; i < names.size() && i < kMaxNamesListed; ++i) text += "\n" + names[i];
    if (names.size() > kMaxNamesListed) {
        const std::string more = format("%zu", names.size() - kMaxNamesListed);
        text += "\n" + replacePlaceholder(services_.localization->localizedString("alert.more_files"), more);
    }
    return text;
}

}  // namespace app
