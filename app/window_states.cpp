// Start-up, the three window states and their transitions, reset and help.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/format.h"
#include "app/main_window_controller.h"
#include "platform/help_page.h"
#include "app/screen_fit.h"
#include "app/text_keys.h"
#include "platform/panels.h"

namespace app {

namespace {
constexpr const char *kListSizeKey = "window/listSize";

platform::Size withTitleBar(platform::Size size) { return {size.width, size.height + platform::kTitleBarAllowance}; }
}  // namespace

MainWindowController::MainWindowController(const platform::Services &services, std::string helpBaseUrl,
                                           BatchRunner &runner)
    : services_(services), helpBaseUrl_(std::move(helpBaseUrl)), runner_(runner) {}

void MainWindowController::log(const std::string &line) {
    if (services_.log != nullptr) services_.log->log(line);
}

std::string MainWindowController::localizedText(const std::string &key) const {
    return services_.localization->localizedString(key);
}

void MainWindowController::alert(const std::string &key) {
    services_.panels->runAlertPanel("", localizedText(key), "OK", "");
}

void MainWindowController::alert(const std::string &key, const std::string &informativeText) {
    services_.panels->runInformativeAlertPanel("", services_.localization->localizedString(key), informativeText,
                                               "OK", "");
}

void MainWindowController::awakeFromNib() {
    log("window awakeFromNib");
    outlets.mMainView->addSubview(outlets.mFirstView);
    shownStateView_ = outlets.mFirstView;
    outlets.mCurQualityView->addSubview(outlets.mFirstQualityView);
    outlets.mTableView->setDataSource(this);
    outlets.mTableView->setClickAction([this] { action_double(); });
    outlets.mTableView->setSelectionAction([this] { tableViewSelectionDidChange(); });
    jobs_.removeAll();
    outlets.mImgView->setCDelegate(this);
    outlets.mTableView->registerForFileNameDrops();
    identifierList_.clear();
    curRow_ = -1;
    mSamplerate_ = kDefaultBitRate;
    secondQualityShown_ = false;
    outlets.mTrashFile->setHidden(true);
    restoreSettings();
    restoreListSize();
    outlets.mMainWindow->setResizeAction([this] { windowDidResize(); });
    outlets.mMainWindow->setCloseRequestHandler([this] { return windowShouldClose(); });
    outlets.mMainWindow->center();
}

void MainWindowController::restoreListSize() {
    listSize_ = kSecondViewSize;
    const std::optional<std::string> kept = setting(kListSizeKey);
    double width = 0, height = 0;
    if (kept && std::sscanf(kept->c_str(), "%lf %lf", &width, &height) == 2) {
        // Never below the default, and never a size no screen has.
        listSize_.width = std::clamp(width, kSecondViewSize.width, 16384.0);
        listSize_.height = std::clamp(height, kSecondViewSize.height, 16384.0);
    }
}

void MainWindowController::windowDidResize() {
    // Only the list view follows the window; the other states have their
    // own fixed sizes, and a size below the list's minimum is one of theirs
    // on its way (the window manager may report it late).
    if (shownStateView_ != outlets.mSecondView) return;
    const platform::Size frame = outlets.mMainWindow->frame().size;
    const platform::Size size{frame.width, frame.height - platform::kTitleBarAllowance};
    if (size.width < kSecondViewSize.width || size.height < kSecondViewSize.height) return;
    outlets.mSecondView->setFrame(platform::Rect{{0, 0}, size});
    if (size == listSize_) return;
    listSize_ = size;
    keepSetting(kListSizeKey, format("%.0f %.0f", size.width, size.height));
}

bool MainWindowController::windowShouldClose() {
    // A stopped batch is only finishing its files in flight: quitting waits
    // for them without asking again.
    if (!runner_.running() || runner_.snapshot().stopRequested) return true;
    const BatchSnapshot batch = runner_.snapshot();
    const int32_t left = std::max(1, batch.fileCount - batch.filesFinished);
    const int answer = services_.panels->runAlertPanel(
        "", fillPlaceholders(localizedText(left == 1 ? text::kQuitDuringBatchOne : text::kQuitDuringBatch),
                             {std::to_string(left)}),
        localizedText(text::kStopAndQuit), localizedText(text::kKeepConverting));
    if (answer != platform::ModalResponseOK) return false;
    // As on cancel: the files in flight end as valid, shorter MP3s; the
    // controller waits for them when it goes.
    runner_.requestStop();
    return true;
}

void MainWindowController::windowDidLoad() {
    outlets.mMainWindow->center();
    log("window did");
}

void MainWindowController::setWindowFrameFromView(const platform::Size &viewSize) {
    platform::Rect frame = outlets.mMainWindow->frame();
    frame.size = platform::Size{viewSize.width, viewSize.height + platform::kTitleBarAllowance};
    frame = keepFrameOnScreen(frame, outlets.mMainWindow->visibleScreenFrame());
    outlets.mMainWindow->setFrame(frame, true, true);
}

void MainWindowController::logWindowOrigin() {
    const platform::Point origin = outlets.mMainWindow->frame().origin;
    log(format("pos %f %f", origin.x, origin.y));
}

void MainWindowController::showSecondState() {
    hideBatchSummary();
    // The list view comes back at the size the user gave it last, and may
    // then grow with the window, never shrinking below its default.
    setWindowFrameFromView(listSize_);
    outlets.mMainWindow->allowResizingAbove(withTitleBar(kSecondViewSize));
    const platform::Size frame = outlets.mMainWindow->frame().size;
    outlets.mSecondView->setFrame(
        platform::Rect{{0, 0}, {frame.width, frame.height - platform::kTitleBarAllowance}});
    if (shownStateView_ != outlets.mSecondView) {
        outlets.mMainView->replaceSubview(shownStateView_, outlets.mSecondView);
        shownStateView_ = outlets.mSecondView;
    }
    outlets.mTableView->reloadData();
    showCurRow();
}

void MainWindowController::resetProgressView() {
    // Blank until the first tick names the file being converted.
    outlets.mLabelCurName->setStringValue("");
    outlets.mLabelMethod->setStringValue("");
    // What the first tick shows while the engine has not started.
    outlets.mLabelRemaining->setStringValue(format("%zu", jobs_.count()));
    outlets.mIndicator->setDoubleValue(0);
    outlets.mDisplayProgress->setIntegerValue(0);
}

void MainWindowController::enterThirdState() {
    logWindowOrigin();
    setWindowFrameFromView(outlets.mFirstView->frame().size);
    outlets.mThirdView->setFrame(platform::Rect{{0, 0}, kThirdViewSize});
    outlets.mMainView->replaceSubview(outlets.mSecondView, outlets.mThirdView);
    shownStateView_ = outlets.mThirdView;
}

void MainWindowController::returnToFirstState(platform::View *leaving) {
    setWindowFrameFromView(outlets.mFirstView->frame().size);
    outlets.mFirstView->setFrame(platform::Rect{{0, 0}, kFirstViewSize});
    outlets.mMainView->replaceSubview(leaving, outlets.mFirstView);
    shownStateView_ = outlets.mFirstView;
}

void MainWindowController::action_reset() {
    logWindowOrigin();
    returnToFirstState(outlets.mSecondView);
    if (bottomDrawer_) bottomDrawer_->close();
    jobs_.removeAll();
}

void MainWindowController::action_help() {
    log("Let's jump");
    // The page in the window's language: German under de/, English at the base.
    const std::string language = services_.localization->languageCode();
    const std::string url = platform::helpPageUrl(helpBaseUrl_, language == "de" ? language : "");
    services_.workspace->openURL(url);
}

}  // namespace app
