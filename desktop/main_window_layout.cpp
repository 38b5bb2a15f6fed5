#include "desktop/main_window_layout.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <initializer_list>


#include "platform/qt/app_images.h"
#include "platform/qt/qt_drop_area.h"

namespace desktop {

using namespace platform;
using namespace platform::qt;

namespace {

using Start = QtViewCore::Start;

constexpr int kQualityWidth = 372;
constexpr int kQualityHeight = 58;

QSize qtSize(const Size &size) { return QSize(static_cast<int>(size.width), static_cast<int>(size.height)); }

QLabel *plainLabel(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    // File names are shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    // Long file names are cut at the view's edge rather than widening it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

QPushButton *button(const QString &text, const char *name, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Keys that press the button. A shortcut is live only while its button is
// visible, so each state's keys act in that state alone.
void pressOnKeys(QPushButton *b, std::initializer_list<QKeySequence> keys) {
    for (const QKeySequence &key : keys) {
        auto *shortcut = new QShortcut(key, b);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, b, &QPushButton::click);
    }
}

// The command's name with its key, as its tooltip: "Convert (Enter)".
void showKeyInTooltip(QPushButton *b, const QKeySequence &key) {
    QString name = b->text();
    name.remove(QLatin1Char('&'));
    b->setToolTip(QStringLiteral("%1 (%2)").arg(name, key.toString(QKeySequence::NativeText)));
}

// Tab and Shift+Tab go through the controls in the order given.
void chainTabOrder(std::initializer_list<QWidget *> controls) {
    QWidget *previous = nullptr;
    for (QWidget *control : controls) {
        if (previous != nullptr) QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

// Gives a state's first control the keyboard whenever the state is shown,
// so that focus is visible and the keys work from the start.
class FocusWhenShown : public QObject {
public:
    FocusWhenShown(QWidget *view, QWidget *first) : QObject(view), first_(first) { view->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show)
            QTimer::singleShot(0, first_, [first = first_] {
                if (first->isVisible() && first->window()->isActiveWindow()) first->setFocus(Qt::TabFocusReason);
            });
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> first_;
};

}  // namespace

MainWindowLayout::MainWindowLayout(SystemLog &log) {
    initResources();
    mainWindow_ = std::make_unique<QMainWindow>();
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
    w_.mainView->resize(qtSize(app::kFirstViewSize));

    w_.firstView = buildFirstView();
    w_.secondView = buildSecondView();
    w_.thirdView = buildThirdView();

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

    curQualityView_ = std::make_unique<QtView>(w_.curQualityView, Start::AttachedToParent);
    firstQualityView_ = std::make_unique<QtView>(w_.firstQualityView, Start::Detached);
    secondQualityView_ = std::make_unique<QtView>(w_.secondQualityView, Start::Detached);
    firstQualityView_->setFrame(makeRect(0, 0, kQualityWidth, kQualityHeight));
    secondQualityView_->setFrame(makeRect(0, 0, kQualityWidth, kQualityHeight));

    dropAreaView_ = std::make_unique<QtView>(w_.dropArea, Start::AttachedToParent);
    table_ = std::make_unique<QtTableView>(
        w_.table, std::vector<TableColumn>{{app::kColumnImage, QString(), 30},
                                           //% "File"
                                           {app::kColumnFile, qtTrId("column.file"), 210},
                                           //% "Duration"
                                           {app::kColumnDuration, qtTrId("column.duration"), 100},
                                           //% "Output Folder"
                                           {app::kColumnPath, qtTrId("column.output"), 200}});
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
    slider1_ = std::make_unique<QtSlider>(w_.slider1, 4);
    slider2_ = std::make_unique<QtSlider>(w_.slider2, 9);

    dropLogic_ = std::make_unique<app::cuImageView>(dropAreaView_.get(), log);
    w_.dropArea->setTarget(dropLogic_.get());

    pressOnKeys(w_.addFilesButton, {QKeySequence::Open});
    pressOnKeys(w_.addMoreButton, {QKeySequence::Open});
    pressOnKeys(w_.deleteButton, {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    pressOnKeys(w_.convertButton, {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    pressOnKeys(w_.cancelButton, {QKeySequence(Qt::Key_Escape)});
    for (QPushButton *help : w_.helpButtons) pressOnKeys(help, {QKeySequence(Qt::Key_F1)});
    showKeyInTooltip(w_.addFilesButton, QKeySequence::Open);
    showKeyInTooltip(w_.addMoreButton, QKeySequence::Open);
    showKeyInTooltip(w_.deleteButton, QKeySequence(Qt::Key_Delete));
    showKeyInTooltip(w_.convertButton, QKeySequence(Qt::Key_Return));
    showKeyInTooltip(w_.cancelButton, QKeySequence(Qt::Key_Escape));
    showKeyInTooltip(w_.preferencesButton, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    for (QPushButton *help : w_.helpButtons) showKeyInTooltip(help, QKeySequence(Qt::Key_F1));

    // The keyboard's way through each state, in the order the eye reads it
    // (a row from left to right, rows from top to bottom); the table is one
    // stop, its rows are reached with the arrows.
    chainTabOrder({w_.openFolderButton, w_.helpButtons[0], w_.addFolderButton, w_.addFilesButton});
    chainTabOrder({w_.table, w_.addMoreButton, w_.addMoreFolderButton, w_.deleteButton, w_.folderButton, w_.slider1,
                   w_.moreQualityButton, w_.slider2, w_.fewerQualityButton, w_.trashFile, w_.helpButtons[1],
                   w_.resetButton, w_.preferencesButton, w_.convertButton});
    chainTabOrder({w_.helpButtons[2], w_.cancelButton});
    new FocusWhenShown(w_.firstView, w_.addFilesButton);
    new FocusWhenShown(w_.secondView, w_.table);
    new FocusWhenShown(w_.thirdView, w_.cancelButton);
    // Focus is drawn from the start, not only once Tab has been pressed.
    w_.window->setAttribute(Qt::WA_KeyboardFocusChange);

    // The file name takes the width the window gains; the others keep theirs.
    w_.table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    w_.table->horizontalHeader()->setStretchLastSection(false);
    nameForScreenReaders();
}

void MainWindowLayout::nameForScreenReaders() {
    // Controls whose text does not say what they are, or say it fully.
    //% "Drop area: drop audio or video files here"
    w_.dropArea->setAccessibleName(qtTrId("access.drop_area"));
    //% "Files to convert"
    w_.table->setAccessibleName(qtTrId("access.table"));
    //% "Progress of the whole batch"
    w_.indicator->setAccessibleName(qtTrId("access.progress"));
    // (a description: the name is the number itself)
    //% "Percent of the whole batch"
    w_.displayProgress->setAccessibleDescription(qtTrId("access.percent"));
    //% "MP3 quality, four choices"
    w_.slider1->setAccessibleName(qtTrId("access.slider1"));
    //% "MP3 quality, nine choices"
    w_.slider2->setAccessibleName(qtTrId("access.slider2"));
    //% "Show the nine choices of quality"
    w_.moreQualityButton->setAccessibleDescription(qtTrId("access.more_choices"));
    //% "Show the four choices of quality"
    w_.fewerQualityButton->setAccessibleDescription(qtTrId("access.fewer_choices"));
}

MainWindowLayout::~MainWindowLayout() { disconnect(); }

QPushButton *MainWindowLayout::helpButton(int state, QWidget *view) {
    //% "Help"
    QPushButton *b = button(qtTrId("common.help"), "helpButton", view);
    w_.helpButtons[state] = b;
    return b;
}

QWidget *MainWindowLayout::buildFirstView() {
    auto *view = new QWidget(w_.mainView);
    view->setObjectName(QStringLiteral("firstView"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(14);

    //% "Drop audio or video files here"
    w_.dropArea = new DropAreaWidget(qtTrId("first.drop_hint"), view);
    column->addWidget(w_.dropArea, 1);

    // After a batch in which every file converted: how many, and the way to them.
    auto *summaryRow = new QHBoxLayout;
    w_.labelSummary = plainLabel(QString(), view);
    w_.labelSummary->setObjectName(QStringLiteral("labelSummary"));
    w_.labelSummary->hide();
    summaryRow->addWidget(w_.labelSummary, 1);
    //% "Open Folder"
    w_.openFolderButton = button(qtTrId("first.open_folder"), "openFolderButton", view);
    w_.openFolderButton->hide();
    summaryRow->addWidget(w_.openFolderButton);
    column->addLayout(summaryRow);

    auto *row = new QHBoxLayout;
    row->addWidget(helpButton(0, view));
    row->addStretch(1);
    //% "Add Files…"
    w_.addFilesButton = button(qtTrId("first.add_files"), "addFilesButton", view);
    //% "Add Folder…"
    w_.addFolderButton = button(qtTrId("common.add_folder"), "addFolderButton", view);
    row->addWidget(w_.addFolderButton);
    row->addWidget(w_.addFilesButton);
    column->addLayout(row);
    return view;
}

QWidget *MainWindowLayout::buildQualityView(int stops, QSlider *&slider, QLabel *&title, QLabel *&rate,
                                            QPushButton *&switchButton,
                                            const QString &lowText, const QString &switchText) {
    auto *view = new QWidget(w_.curQualityView);
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    // Title and the bit rate in force on the left, the slider with its
    // lowest and highest rate in the middle, the switch on the right.
    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    title = new QLabel(qtTrId("quality.title"), view);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    rate = new QLabel(view);
    rate->setObjectName(stops == 4 ? QStringLiteral("rate1") : QStringLiteral("rate2"));
    heading->addWidget(title);
    heading->addWidget(rate);
    row->addLayout(heading);

    auto *scale = new QVBoxLayout;
    scale->setSpacing(0);
    slider = new QSlider(Qt::Horizontal, view);
    slider->setObjectName(stops == 4 ? QStringLiteral("slider1") : QStringLiteral("slider2"));
    scale->addWidget(slider);
    auto *marks = new QHBoxLayout;
    QFont small = title->font();
    small.setBold(false);
    small.setPointSizeF(small.pointSizeF() * 0.85);
    auto *low = new QLabel(lowText, view);
    //% "320 kbit/s"
    auto *high = new QLabel(qtTrId("quality.high"), view);
    for (QLabel *label : {low, high}) label->setFont(small);
    marks->addWidget(low);
    marks->addStretch(1);
    marks->addWidget(high);
    scale->addLayout(marks);
    row->addLayout(scale, 1);

    switchButton = button(switchText, stops == 4 ? "moreQualityButton" : "fewerQualityButton", view);
    row->addWidget(switchButton);
    return view;
}

QWidget *MainWindowLayout::buildSecondView() {
    auto *view = new QWidget(w_.mainView);
    view->setObjectName(QStringLiteral("secondView"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    w_.table = new JobTableWidget(view);
    w_.table->setObjectName(QStringLiteral("jobTable"));
    column->addWidget(w_.table, 1);

    auto *listRow = new QHBoxLayout;
    //% "Add…"
    w_.addMoreButton = button(qtTrId("second.add"), "addMoreButton", view);
    //% "Delete"
    w_.deleteButton = button(qtTrId("second.delete"), "deleteButton", view);
    //% "Output Folder…"
    w_.folderButton = button(qtTrId("second.folder"), "folderButton", view);
    w_.addMoreFolderButton = button(qtTrId("common.add_folder"), "addMoreFolderButton", view);
    listRow->addWidget(w_.addMoreButton);
    listRow->addWidget(w_.addMoreFolderButton);
    listRow->addWidget(w_.deleteButton);
    listRow->addStretch(1);
    listRow->addWidget(w_.folderButton);
    column->addLayout(listRow);

    auto *optionsRow = new QHBoxLayout;
    // The quality panel's container holds one of the two quality views,
    // each placed by its frame.
    w_.curQualityView = new QWidget(view);
    w_.curQualityView->setObjectName(QStringLiteral("curQualityView"));
    w_.curQualityView->setFixedSize(kQualityWidth, kQualityHeight);
    w_.firstQualityView = buildQualityView(4, w_.slider1, w_.qualityTitle1, w_.rate1, w_.moreQualityButton,
                                           //% "160 kbit/s"
                                           qtTrId("quality.low1"),
                                           //% "More Choices"
                                           qtTrId("quality.more"));
    w_.secondQualityView = buildQualityView(9, w_.slider2, w_.qualityTitle2, w_.rate2, w_.fewerQualityButton,
                                            //% "32 kbit/s"
                                            qtTrId("quality.low2"),
                                            //% "Fewer Choices"
                                            qtTrId("quality.fewer"));
    w_.firstQualityView->setObjectName(QStringLiteral("firstQualityView"));
    w_.secondQualityView->setObjectName(QStringLiteral("secondQualityView"));
    optionsRow->addWidget(w_.curQualityView);
    optionsRow->addStretch(1);
    //% "Delete the source files after converting"
    w_.trashFile = new QCheckBox(qtTrId("second.trash"), view);
    w_.trashFile->setObjectName(QStringLiteral("trashFile"));
    optionsRow->addWidget(w_.trashFile);
    column->addLayout(optionsRow);

    auto *commandRow = new QHBoxLayout;
    commandRow->addWidget(helpButton(1, view));
    //% "Start Over"
    w_.resetButton = button(qtTrId("second.reset"), "resetButton", view);
    commandRow->addWidget(w_.resetButton);
    //% "Preferences…"
    w_.preferencesButton = button(qtTrId("second.preferences"), "preferencesButton", view);
    w_.preferencesButton->setToolTip(QKeySequence(Qt::CTRL | Qt::Key_Comma).toString(QKeySequence::NativeText));
    commandRow->addWidget(w_.preferencesButton);
    commandRow->addStretch(1);
    //% "Convert"
    w_.convertButton = button(qtTrId("second.convert"), "convertButton", view);
    QFont bold = w_.convertButton->font();
    bold.setBold(true);
    w_.convertButton->setFont(bold);
    w_.convertButton->setMinimumWidth(120);
    commandRow->addWidget(w_.convertButton);
    column->addLayout(commandRow);
    return view;
}

QWidget *MainWindowLayout::buildThirdView() {
    auto *view = new QWidget(w_.mainView);
    view->setObjectName(QStringLiteral("thirdView"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(28, 28, 28, 16);
    column->setSpacing(10);

    //% "Converting…"
    auto *title = new QLabel(qtTrId("third.title"), view);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    column->addWidget(title);
    column->addSpacing(10);

    //% "File:"
    w_.labelCurName = plainLabel(qtTrId("third.file"), view);
    w_.labelCurName->setObjectName(QStringLiteral("labelCurName"));
    //% "Method:"
    w_.labelMethod = plainLabel(qtTrId("third.method"), view);
    w_.labelMethod->setObjectName(QStringLiteral("labelMethod"));
    column->addWidget(w_.labelCurName);
    column->addWidget(w_.labelMethod);

    auto *waitingRow = new QHBoxLayout;
    //% "Files waiting:"
    waitingRow->addWidget(new QLabel(qtTrId("third.remaining"), view));
    w_.labelRemaining = plainLabel(QStringLiteral("0"), view);
    w_.labelRemaining->setObjectName(QStringLiteral("labelRemaining"));
    waitingRow->addWidget(w_.labelRemaining, 1);
    column->addLayout(waitingRow);
    column->addSpacing(12);

    w_.indicator = new QProgressBar(view);
    w_.indicator->setObjectName(QStringLiteral("indicator"));
    w_.indicator->setTextVisible(false);
    // Hiding the bar (cancel) leaves the rest of the view where it is.
    QSizePolicy keep = w_.indicator->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    w_.indicator->setSizePolicy(keep);
    column->addWidget(w_.indicator);

    auto *percentRow = new QHBoxLayout;
    percentRow->addStretch(1);
    w_.displayProgress = new QLabel(QStringLiteral("0"), view);
    w_.displayProgress->setObjectName(QStringLiteral("displayProgress"));
    w_.displayProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    percentRow->setSpacing(2);
    percentRow->addWidget(w_.displayProgress);
    percentRow->addWidget(new QLabel(QStringLiteral("%"), view));
    column->addLayout(percentRow);
    w_.labelOverall = plainLabel(QString(), view);
    w_.labelOverall->setObjectName(QStringLiteral("labelOverall"));
    column->addWidget(w_.labelOverall);
    column->addStretch(1);

    auto *commandRow = new QHBoxLayout;
    commandRow->addWidget(helpButton(2, view));
    commandRow->addStretch(1);
    //% "Cancel"
    w_.cancelButton = button(qtTrId("third.cancel"), "cancelButton", view);
    commandRow->addWidget(w_.cancelButton);
    column->addLayout(commandRow);
    return view;
}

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
    for (QWidget *control : {static_cast<QWidget *>(w_.slider1), static_cast<QWidget *>(w_.slider2),
                             static_cast<QWidget *>(w_.moreQualityButton), static_cast<QWidget *>(w_.fewerQualityButton)})
        control->setEnabled(shown.slidersEnabled);
}

void MainWindowLayout::connect(app::MainWindowController &controller) {
    disconnect();
    controller_ = &controller;
    controller.outlets = outlets();
    commands_ = std::make_unique<QObject>();
    QObject *context = commands_.get();
    app::MainWindowController *c = &controller;

    auto on = [context](QPushButton *b, auto command) { QObject::connect(b, &QPushButton::clicked, context, command); };
    on(w_.addFilesButton, [c] { c->action_add_file(); });
    on(w_.addMoreButton, [c] { c->action_add2(); });
    on(w_.addFolderButton, [c] { c->action_add_folder(); });
    on(w_.addMoreFolderButton, [c] { c->action_add_folder(); });
    on(w_.preferencesButton, [c] { c->action_preferences(); });
    // Ctrl+, while the list view is shown; the shortcut goes with the connections.
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), w_.secondView);
    shortcut->setObjectName(QStringLiteral("preferencesShortcut"));
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(context, &QObject::destroyed, shortcut, &QObject::deleteLater);
    QObject::connect(shortcut, &QShortcut::activated, context, [this, c] {
        if (w_.secondView->isVisible()) c->action_preferences();
    });
    controller.setOptionsChangedHandler([this] { showBitRate(); });
    on(w_.deleteButton, [c] { c->action_delete_row(); });
    on(w_.folderButton, [c] { c->action_change_all(); });
    on(w_.convertButton, [c] { c->action_convert(); });
    on(w_.resetButton, [c] { c->action_reset(); });
    on(w_.cancelButton, [c] { c->action_cancel_processing(); });
    on(w_.openFolderButton, [c] { c->action_open_output_folder(); });
    for (QPushButton *help : w_.helpButtons) on(help, [c] { c->action_help(); });
    on(w_.moreQualityButton, [this, c] {
        c->action_red_click();
        showBitRate();
    });
    on(w_.fewerQualityButton, [this, c] {
        c->action_green_click();
        showBitRate();
    });
    QObject::connect(w_.slider1, &QSlider::valueChanged, context, [this, c] {
        c->action_quality_slider1(slider1_.get());
        showBitRate();
    });
    QObject::connect(w_.slider2, &QSlider::valueChanged, context, [this, c] {
        c->action_quality_slider(slider2_.get());
        showBitRate();
    });
    QObject::connect(w_.trashFile, &QCheckBox::clicked, context, [this, c] { c->action_trash_files(trashFile_.get()); });

    dropLogic_->awakeFromNib();
    controller.awakeFromNib();
    controller.windowDidLoad();
    showBitRate();
}

void MainWindowLayout::disconnect() {
    commands_.reset();
    if (controller_ == nullptr) return;
    controller_->setOptionsChangedHandler({});
    if (table_) {
        table_->setDataSource(nullptr);
        table_->setClickAction({});
        table_->setSelectionAction({});
    }
    if (dropLogic_) dropLogic_->setCDelegate(nullptr);
    controller_ = nullptr;
}

}  // namespace desktop
