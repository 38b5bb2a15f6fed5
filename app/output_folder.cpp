// The output folder, the naming pass and the video-quality warning drawer.
#include "app/format.h"
#include "app/main_window_controller.h"
#include "app/text_keys.h"

namespace app {

void MainWindowController::action_change_all() { selectOutputDir(); }

namespace {
constexpr const char *kOutputPanelFolderKey = "folders/output";
}

void MainWindowController::selectOutputDir() {
    platform::OpenPanelOptions options;
    options.allowsMultipleSelection = false;
    options.canChooseDirectories = true;
    options.canChooseFiles = false;
    // The panel starts where the last output folder was chosen; the folder
    // itself is never applied to a list unasked.
    options.directory = setting(kOutputPanelFolderKey).value_or("");
    services_.panels->beginOpenPanelSheet(outlets.mMainWindow, options,
                                          [this](int result, std::vector<std::string> paths) {
                                              if (result != platform::ModalResponseOK || paths.empty()) return;
                                              const std::string &folder = paths.front();
                                              log(format("dir:%s", folder.c_str()));
                                              rememberPanelFolder(kOutputPanelFolderKey, folder);
                                              assignOutputPaths(folder);
                                          });
}

void MainWindowController::assignOutputPaths(const std::string &folder) {
    outputFolder_ = folder;
    jobs_.assignOutputPaths(folder, joblist::NamingOptions::of(preferences_));
    outlets.mTableView->reloadData();
    showCurRow();
}

void MainWindowController::openDrawer() {
    const bool created = !bottomDrawer_;
    if (created) bottomDrawer_ = services_.drawers->createDrawer(kDrawerContentSize, platform::RectEdge::MinY);
    bottomDrawer_->setParentWindow(outlets.mMainWindow);
    bottomDrawer_->setMinContentSize(kDrawerContentSize);
    bottomDrawer_->setMaxContentSize(kDrawerContentSize);
    const platform::Size content = bottomDrawer_->contentSize();
    log(format("drawer:%f", content.width));
    // The drawer lives as long as the controller; its one label is added
    // when it is made, so opening it again does not stack a second one.
    if (created) {
        platform::LabelSpec label;
        label.frame = platform::makeRect(0, 5, content.width - 5, 60);
        label.fontSize = 16;
        label.bordered = false;
        label.editable = false;
        label.drawsBackground = false;
        label.redText = true;
        label.text = localizedText(text::kVideoWarning);
        bottomDrawer_->addLabel(label);
    }
    bottomDrawer_->openOnEdge(platform::RectEdge::MinY);
}

}  // namespace app
