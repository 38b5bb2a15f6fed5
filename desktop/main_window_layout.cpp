/*
 * Builds the main window's widgets, wraps them in the adapters the controller works with, and ties
 * the widgets' signals to the controller's actions. The constructor goes from window to state
 * views to the plain pointers in w_ and then to the adapters made from those pointers. connect()
 * lends the adapters out as outlets and hangs the signal connections on one context object, which
 * disconnect() deletes to cut them. Text for the quality panel flows the other way: after a
 * change, showBitRate() asks the controller what to show and writes it to the widgets.
 */
#include "desktop/main_window_layout.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>

#include "desktop/first_state_view.h"
#include "desktop/list_state_view.h"
#include "desktop/progress_state_view.h"
#include "platform/qt/app_images.h"
#include "platform/qt/qt_drop_area.h"

namespace desktop {

using namespace platform;
using namespace platform::qt;

namespace {

using Start = QtViewCore::Start;

// The casts cut a fraction instead of rounding it: 10.8 would become 10.
QSize qtSize(const Size &size) { return QSize(static_cast<int>(size.width), static_cast<int>(size.height)); }

constexpr int kQualityWidth = ListStateView::kQualityWidth;
constexpr int kQualityHeight = ListStateView::kQualityHeight;

}  // namespace

// No controller takes part yet: controller_ stays null until connect(), so the widgets can be
// shown but their commands do nothing.
MainWindowLayout::MainWindowLayout(SystemLog &log) {
    initResources();
    mainWindow_ = std::make_unique<QMainWindow>();
    // mainWindow_ owns the window and, through Qt's parent links, the views inside it. The
    // pointers in w_ are borrowed and must not be deleted.
    w_.window = mainWindow_.get();
    w_.window->setObjectName(QStringLiteral("mainWindow"));
    //% "mp3mill"
    w_.window->setWindowTitle(qtTrId("window.title"));
    w_.window->setWindowIcon(applicationIcon());

    // The content view is the container of the state views; it has no Qt
    // layout: the state views are placed by their frames.
    w_.mainView = new QWidget(w_.window);
    w_.mainView->setObjectName(QStringLiteral("mainView"));
    w_.window->setCentralWidget(w_.mainView);
    w_.window->setFixedSize(qtSize(app::kFirstViewSize));
    // The main window sizes its central widget only when its own layout runs, so the view gets its
    // size by hand to have it before the window is shown.
    w_.mainView->resize(qtSize(app::kFirstViewSize));

    // Each state is a view of its own that owns its widgets; the layout
    // makes the adapters and wires the commands.
    auto *first = new FirstStateView(w_.mainView);
    auto *list = new ListStateView(w_.mainView);
    auto *progress = new ProgressStateView(w_.mainView);
    w_.firstView = first;
    w_.secondView = list;
    w_.thirdView = progress;
    // Only pointers are copied here. A view that replaced one of its widgets later would leave the
    // old address in w_ and in the adapter made from it.
    w_.dropArea = first->dropArea;
    w_.addFilesButton = first->addFilesButton;
    w_.addFolderButton = first->addFolderButton;
    w_.labelSummary = first->labelSummary;
    w_.openFolderButton = first->openFolderButton;
    w_.table = list->table;
    w_.addMoreButton = list->addMoreButton;
    w_.addMoreFolderButton = list->addMoreFolderButton;
    w_.preferencesButton = list->preferencesButton;
    w_.deleteButton = list->deleteButton;
    w_.folderButton = list->folderButton;
    w_.convertButton = list->convertButton;
    w_.resetButton = list->resetButton;
    w_.curQualityView = list->curQualityView;
    w_.firstQualityView = list->firstQualityView;
    w_.secondQualityView = list->secondQualityView;
    w_.slider1 = list->slider1;
    w_.slider2 = list->slider2;
    w_.rate1 = list->rate1;
    w_.rate2 = list->rate2;
    w_.qualityTitle1 = list->qualityTitle1;
    w_.qualityTitle2 = list->qualityTitle2;
    w_.moreQualityButton = list->moreQualityButton;
    w_.fewerQualityButton = list->fewerQualityButton;
    w_.trashFile = list->trashFile;
    w_.labelCurName = progress->labelCurName;
    w_.labelMethod = progress->labelMethod;
    w_.labelRemaining = progress->labelRemaining;
    w_.displayProgress = progress->displayProgress;
    w_.labelOverall = progress->labelOverall;
    w_.indicator = progress->indicator;
    w_.cancelButton = progress->cancelButton;
    // An array, so that connect() can give the three buttons the same action in one loop.
    w_.helpButtons[0] = first->helpButton;
    w_.helpButtons[1] = list->helpButton;
    w_.helpButtons[2] = progress->helpButton;

    window_ = std::make_unique<QtWindow>(w_.window);
    mainView_ = std::make_unique<QtView>(w_.mainView, Start::AttachedToParent);
    // The state views wait outside the container until the controller puts
    // one in; each starts with the size it has whenever it is shown.
    firstView_ = std::make_unique<QtView>(w_.firstView, Start::Detached);
    secondView_ = std::make_unique<QtView>(w_.secondView, Start::Detached);
    thirdView_ = std::make_unique<QtView>(w_.thirdView, Start::Detached);
    firstView_->setFrame(Rect{{0, 0}, app::kFirstViewSize});
    secondView_->setFrame(Rect{{0, 0}, app::kSecondViewSize});
    thirdView_->setFrame(Rect{{0, 0}, app::kThirdViewSize});

    // The same scheme one level down: curQualityView_ stays in its parent while the other two
    // start detached. Both get the same 372 by 58 frame at the origin, so one can take the other's
    // place.
    curQualityView_ = std::make_unique<QtView>(w_.curQualityView, Start::AttachedToParent);
    firstQualityView_ = std::make_unique<QtView>(w_.firstQualityView, Start::Detached);
    secondQualityView_ = std::make_unique<QtView>(w_.secondQualityView, Start::Detached);
    firstQualityView_->setFrame(makeRect(0, 0, kQualityWidth, kQualityHeight));
    secondQualityView_->setFrame(makeRect(0, 0, kQualityWidth, kQualityHeight));

    dropAreaView_ = std::make_unique<QtView>(w_.dropArea, Start::AttachedToParent);
    // The order of the columns counts: the header calls below address them by index, 0 for the
    // image and 1 for the file name.
    table_ = std::make_unique<QtTableView>(
        w_.table, std::vector<TableColumn>{{app::kColumnImage, QString(), 30},
                                           //% "File"
                                           {app::kColumnFile, qtTrId("column.file"), 170},
                                           //% "Duration"
                                           {app::kColumnDuration, qtTrId("column.duration"), 90},
                                           //% "Output Folder"
                                           {app::kColumnPath, qtTrId("column.output"), 150},
                                           //% "Output Name"
                                           {app::kColumnName, qtTrId("column.output_name"), 150}});
    // Fixed keeps the user from dragging the image column wider. A section can take a mode only
    // once it exists, so this follows the making of table_.
    w_.table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    trashFile_ = std::make_unique<QtCheckBox>(w_.trashFile);
    indicator_ = std::make_unique<QtProgressIndicator>(w_.indicator);
    labelCurName_ = std::make_unique<QtTextField>(w_.labelCurName);
    labelMethod_ = std::make_unique<QtTextField>(w_.labelMethod);
    labelRemaining_ = std::make_unique<QtTextField>(w_.labelRemaining);
    displayProgress_ = std::make_unique<QtTextField>(w_.displayProgress);
    labelOverall_ = std::make_unique<QtTextField>(w_.labelOverall);
    labelSummary_ = std::make_unique<QtTextField>(w_.labelSummary);
    openFolderButton_ = std::make_unique<QtView>(w_.openFolderButton, Start::AttachedToParent);
    // The counts match the four-stop and nine-stop views that the two switch buttons lead to.
    slider1_ = std::make_unique<QtSlider>(w_.slider1, 4);
    slider2_ = std::make_unique<QtSlider>(w_.slider2, 9);

    // The drop logic keeps a plain pointer to the adapter. It is the last member of the class, so
    // it is destroyed before the adapter is.
    dropLogic_ = std::make_unique<app::cuImageView>(dropAreaView_.get(), log);
    w_.dropArea->setTarget(dropLogic_.get());

    // Focus is drawn from the start, not only once Tab has been pressed.
    w_.window->setAttribute(Qt::WA_KeyboardFocusChange);

    // The file name takes the width the window gains; the others keep theirs.
    w_.table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Left on, this would stretch the output name column too, and it would share the gained width
    // with the file name.
    w_.table->horizontalHeader()->setStretchLastSection(false);
}

// The body runs before the members go, so table_ and dropLogic_ still exist when their links are
// cleared. A controller that is still connected must be alive here, because disconnect() calls
// into it.
MainWindowLayout::~MainWindowLayout() { disconnect(); }

// Lends the adapters without giving up ownership. disconnect() does not empty the copy a
// controller holds, so the layout must outlive that controller's use of it.
app::Outlets MainWindowLayout::outlets() const {
    app::Outlets o;
    o.mMainWindow = window_.get();
    o.mMainView = mainView_.get();
    o.mFirstView = firstView_.get();
    o.mSecondView = secondView_.get();
    o.mThirdView = thirdView_.get();
    o.mTableView = table_.get();
    o.mImgView = dropLogic_.get();
    o.mCurQualityView = curQualityView_.get();
    o.mFirstQualityView = firstQualityView_.get();
    o.mSecondQualityView = secondQualityView_.get();
    o.mTrashFile = trashFile_.get();
    o.mIndicator = indicator_.get();
    o.mLabelCurName = labelCurName_.get();
    o.mLabelMethod = labelMethod_.get();
    o.mLabelRemaining = labelRemaining_.get();
    o.mDisplayProgress = displayProgress_.get();
    o.mLabelOverall = labelOverall_.get();
    o.mLabelSummary = labelSummary_.get();
    o.mOpenFolderButton = openFolderButton_.get();
    o.mSlider1 = slider1_.get();
    o.mSlider2 = slider2_.get();
    return o;
}

// Writes to both quality views, not just the visible one, so the hidden one is already right when
// it is swapped in.
void MainWindowLayout::showBitRate() {
    if (controller_ == nullptr) return;
    // The window logic decides what the panel says; the widgets show it.
    const app::QualityPanelText shown = controller_->qualityPanelText();
    const QString title = QString::fromStdString(shown.title);
    const QString text = QString::fromStdString(shown.rate);
    for (QLabel *label : {w_.qualityTitle1, w_.qualityTitle2}) label->setText(title);
    w_.rate1->setText(text);
    w_.rate2->setText(text);
    // A screen reader reads the slider's position as a stop number; its
    // description says the rate in words.
    for (QSlider *slider : {w_.slider1, w_.slider2}) slider->setAccessibleDescription(text);
    // The sliders and the switch buttons are locked or freed together. The casts give the list a
    // single element type, which the compiler cannot deduce from a mix of slider and button
    // pointers.
    for (QWidget *control : {static_cast<QWidget *>(w_.slider1), static_cast<QWidget *>(w_.slider2),
                             static_cast<QWidget *>(w_.moreQualityButton), static_cast<QWidget *>(w_.fewerQualityButton)})
        control->setEnabled(shown.slidersEnabled);
}

// An earlier controller is let go first, so a second call rewires the window instead of running
// each command twice. Outlets and signals are in place before the wake-up calls at the end,
// because the controller may use its outlets from then on.
void MainWindowLayout::connect(app::MainWindowController &controller) {
    disconnect();
    controller_ = &controller;
    controller.outlets = outlets();
    // Qt drops a connection when its context object is destroyed. The lambdas below hold a bare
    // controller pointer, so each needs this context.
    commands_ = std::make_unique<QObject>();
    QObject *context = commands_.get();
    app::MainWindowController *c = &controller;

    auto on = [context](QPushButton *b, auto command) { QObject::connect(b, &QPushButton::clicked, context, command); };
    on(w_.addFilesButton, [c] { c->action_add_file(); });
    on(w_.addMoreButton, [c] { c->action_add2(); });
    // Both folder buttons call the same action, and it is not told which of them was pressed.
    on(w_.addFolderButton, [c] { c->action_add_folder(); });
    on(w_.addMoreFolderButton, [c] { c->action_add_folder(); });
    on(w_.preferencesButton, [c] { c->action_preferences(); });
    // Ctrl+, while the list view is shown; the shortcut goes with the connections.
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), w_.secondView);
    shortcut->setObjectName(QStringLiteral("preferencesShortcut"));
    // The key works wherever the focus is in the window; the visibility test in the handler limits
    // it to the list state.
    shortcut->setContext(Qt::WindowShortcut);
    // The shortcut is a child of the list view, not of the context, so it would survive
    // disconnect(). Another connect() would then add a second shortcut on the same keys, and Qt
    // treats such a pair as ambiguous.
    QObject::connect(context, &QObject::destroyed, shortcut, &QObject::deleteLater);
    QObject::connect(shortcut, &QShortcut::activated, context, [this, c] {
        if (w_.secondView->isVisible()) c->action_preferences();
    });
    // The controller stores this handler itself, so deleting the context does not remove it;
    // disconnect() replaces it with an empty one.
    controller.setOptionsChangedHandler([this] { showBitRate(); });
    on(w_.deleteButton, [c] { c->action_delete_row(); });
    on(w_.folderButton, [c] { c->action_change_all(); });
    on(w_.convertButton, [c] { c->action_convert(); });
    on(w_.resetButton, [c] { c->action_reset(); });
    on(w_.cancelButton, [c] { c->action_cancel_processing(); });
    on(w_.openFolderButton, [c] { c->action_open_output_folder(); });
    for (QPushButton *help : w_.helpButtons) on(help, [c] { c->action_help(); });
    // The action comes first, so that showBitRate() reads the state after the switch.
    on(w_.moreQualityButton, [this, c] {
        c->action_red_click();
        showBitRate();
    });
    on(w_.fewerQualityButton, [this, c] {
        c->action_green_click();
        showBitRate();
    });
    // The action gets the adapter rather than the signal's number. valueChanged also fires when
    // code moves the slider, not only the user.
    QObject::connect(w_.slider1, &QSlider::valueChanged, context, [this, c] {
        c->action_quality_slider1(slider1_.get());
        showBitRate();
    });
    QObject::connect(w_.slider2, &QSlider::valueChanged, context, [this, c] {
        c->action_quality_slider(slider2_.get());
        showBitRate();
    });
    // clicked, unlike toggled, stays silent when code sets the box, so only the user's own click
    // runs the action.
    QObject::connect(w_.trashFile, &QCheckBox::clicked, context, [this, c] { c->action_trash_files(trashFile_.get()); });

    dropLogic_->awakeFromNib();
    controller.awakeFromNib();
    controller.windowDidLoad();
    // Fills the panel for the first time, whether or not waking up reported a change of options.
    showBitRate();
}

// May be called repeatedly: once controller_ is null, only the context is reset. The signals are
// cut first, so no command can arrive while the other links are being removed.
void MainWindowLayout::disconnect() {
    commands_.reset();
    if (controller_ == nullptr) return;
    controller_->setOptionsChangedHandler({});
    if (table_) {
        // These links are held by the adapters, not by the context object, so each has to be
        // cleared by hand.
        table_->setDataSource(nullptr);
        table_->setClickAction({});
        table_->setSelectionAction({});
    }
    if (dropLogic_) dropLogic_->setCDelegate(nullptr);
    controller_ = nullptr;
}

}  // namespace desktop
