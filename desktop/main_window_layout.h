// The main window's layout: the window with its three state views (each a
// class of its own that owns its widgets: first_state_view.h,
// list_state_view.h, progress_state_view.h), their platform adapters (the
// controller's outlets), and the wiring of the window's commands to the
// controller.
#pragma once

#include <QPointer>
#include <memory>

#include "app/cu_image_view.h"
#include "app/main_window_controller.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_drop_area.h"
#include "platform/qt/qt_slider.h"
#include "platform/qt/qt_table_view.h"
#include "platform/qt/qt_view.h"
#include "platform/qt/qt_window.h"

class QCheckBox;
class QLabel;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QSlider;

namespace desktop {

class MainWindowLayout {
public:
    // The widgets, for the shell and the window tests.
    struct Widgets {
        QMainWindow *window = nullptr;
        QWidget *mainView = nullptr;
        QWidget *firstView = nullptr;
        QWidget *secondView = nullptr;
        QWidget *thirdView = nullptr;
        // first state
        platform::qt::DropAreaWidget *dropArea = nullptr;
        QPushButton *addFilesButton = nullptr;
        QPushButton *addFolderButton = nullptr;  // a folder's media files, a new list
        // second state
        platform::qt::JobTableWidget *table = nullptr;
        QPushButton *addMoreButton = nullptr;
        QPushButton *addMoreFolderButton = nullptr;  // a folder's media files, added
        QPushButton *preferencesButton = nullptr;
        QPushButton *deleteButton = nullptr;
        QPushButton *folderButton = nullptr;
        QPushButton *convertButton = nullptr;
        QPushButton *resetButton = nullptr;
        QWidget *curQualityView = nullptr;
        QWidget *firstQualityView = nullptr;
        QWidget *secondQualityView = nullptr;
        QSlider *slider1 = nullptr;
        QSlider *slider2 = nullptr;
        QLabel *rate1 = nullptr;
        QLabel *rate2 = nullptr;
        QLabel *qualityTitle1 = nullptr;  // "MP3 quality", or "Variable quality" while it is in force
        QLabel *qualityTitle2 = nullptr;
        QPushButton *moreQualityButton = nullptr;   // to the nine-stop view
        QPushButton *fewerQualityButton = nullptr;  // back to the four-stop view
        QCheckBox *trashFile = nullptr;
        // third state
        QLabel *labelCurName = nullptr;
        QLabel *labelMethod = nullptr;
        QLabel *labelRemaining = nullptr;
        QLabel *displayProgress = nullptr;
        QLabel *labelOverall = nullptr;
        QLabel *labelSummary = nullptr;
        QPushButton *openFolderButton = nullptr;
        QProgressBar *indicator = nullptr;
        QPushButton *cancelButton = nullptr;
        // one in each state
        QPushButton *helpButtons[3] = {nullptr, nullptr, nullptr};
    };

    explicit MainWindowLayout(platform::SystemLog &log);
    ~MainWindowLayout();

    MainWindowLayout(const MainWindowLayout &) = delete;
    MainWindowLayout &operator=(const MainWindowLayout &) = delete;

    // Connects the controller's outlets and the window's commands, then
    // lets the objects wake up: the drop area, the controller
    // (awakeFromNib) and the loaded window (windowDidLoad).
    void connect(app::MainWindowController &controller);
    // Cuts every link to the controller, before it goes.
    void disconnect();

    const Widgets &widgets() const { return w_; }
    platform::qt::QtWindow &window() { return *window_; }
    platform::qt::QtTableView &table() { return *table_; }
    app::cuImageView &dropLogic() { return *dropLogic_; }
    app::Outlets outlets() const;

private:
    void showBitRate();

    Widgets w_;
    std::unique_ptr<QMainWindow> mainWindow_;
    std::unique_ptr<QObject> commands_;  // context of the command connections
    app::MainWindowController *controller_ = nullptr;

    std::unique_ptr<platform::qt::QtWindow> window_;
    std::unique_ptr<platform::qt::QtView> mainView_, firstView_, secondView_, thirdView_;
    std::unique_ptr<platform::qt::QtView> curQualityView_, firstQualityView_, secondQualityView_;
    std::unique_ptr<platform::qt::QtView> dropAreaView_;
    std::unique_ptr<platform::qt::QtTableView> table_;
    std::unique_ptr<platform::qt::QtCheckBox> trashFile_;
    std::unique_ptr<platform::qt::QtProgressIndicator> indicator_;
    std::unique_ptr<platform::qt::QtTextField> labelCurName_, labelMethod_, labelRemaining_, displayProgress_, labelOverall_, labelSummary_;
    std::unique_ptr<platform::qt::QtView> openFolderButton_;
    std::unique_ptr<platform::qt::QtSlider> slider1_, slider2_;
    std::unique_ptr<app::cuImageView> dropLogic_;
};

}  // namespace desktop
