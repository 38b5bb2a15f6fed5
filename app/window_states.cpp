// Start-up, the three window states and their transitions, reset and help.
#include <utility>

#include "app/format.h"
#include "app/main_window_controller.h"
#include "platform/help_page.h"
#include "app/screen_fit.h"
#include "platform/panels.h"

namespace app {

namespace {
}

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
    outlets.mMainWindow->center();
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
    const platform::Size before = outlets.mSecondView->frame().size;
    outlets.mSecondView->setFrame(platform::Rect{{0, 0}, kSecondViewSize});
    setWindowFrameFromView(before);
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
    const std::string url = platform::helpPageUrl(helpBaseUrl_);
    services_.workspace->openURL(url);
}

}  // namespace app
