// The Qt implementation of the platform layer, piece by piece.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <set>

#include "platform/qt/geometry_conversion.h"
#include "platform/qt/qt_drawer.h"
#include "platform/qt/qt_panels.h"
#include "platform/qt/qt_slider.h"
#include "platform/qt/qt_timers.h"
#include "platform/qt/qt_view.h"
#include "platform/qt/qt_window.h"
#include "platform/qt/url_paths.h"
#include "tests/gui/gui_support.h"
#include "tests/support/media_fixtures.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace platform::qt;

namespace {

// The platform layer counts y upwards from the container's bottom, Qt counts it downwards from the
// top, so a child's Qt y is the container height minus y minus the child's height: 200 - 20 - 30 =
// 150. The last check takes the same numbers backwards.
TEST(QtGeometry, ChildFramesAreMeasuredFromTheContainersBottom) {
    EXPECT_EQ(toQtChildRect(makeRect(0, 0, 480, 345), 345), QRect(0, 0, 480, 345));
    EXPECT_EQ(toQtChildRect(makeRect(10, 20, 100, 30), 200), QRect(10, 150, 100, 30));
    EXPECT_EQ(fromQtChildRect(QRect(10, 150, 100, 30), 200), makeRect(10, 20, 100, 30));
}

TEST(QtGeometry, WindowFramesIncludeTheTitleBarAndStandOnTheScreensBottom) {
    const QRect screen(0, 0, 800, 600);
    // 480 x 365 frame, lower-left corner 100 from the left and 50 up.
    const QRect content = contentGeometryForFrame(makeRect(100, 50, 480, 365), screen);
    // Of the frame's 365 points 20 belong to the title bar, which leaves a content height of 345.
    // Its Qt top is therefore 600 - 50 - 345 = 205, and x and width pass through unchanged.
    EXPECT_EQ(content, QRect(100, 600 - 50 - 345, 480, 345));
    EXPECT_EQ(frameForContentGeometry(content, screen), makeRect(100, 50, 480, 365));
    // A screen area that does not start at (0, 0), e.g. below a top panel.
    const QRect panelled(0, 30, 800, 570);
    // Only the round trip is checked here: whatever offset the screen area adds on the way to Qt
    // has to be taken off again on the way back. An area starting at (0, 0) could not show an
    // offset applied in one direction only.
    EXPECT_EQ(frameForContentGeometry(contentGeometryForFrame(makeRect(7, 9, 600, 403), panelled), panelled),
              makeRect(7, 9, 600, 403));
}

TEST(QtWindowAdapter, FrameIsTheContentPlusTwentyAndKeepsItsLowerLeftCorner) {
    QMainWindow window;
    // The window takes ownership of its central widget, so the pointer is kept just for measuring
    // the content and is not deleted here.
    auto *content = new QWidget;
    window.setCentralWidget(content);
    QtWindow adapter(&window);
    window.show();
    adapter.setFrame(makeRect(40, 60, 480, 365), true, true);
    EXPECT_EQ(adapter.frame(), makeRect(40, 60, 480, 365));
    EXPECT_EQ(content->size(), QSize(480, 345));
    // Growing keeps the lower-left corner: the top edge moves up.
    const int bottom = window.geometry().y() + window.geometry().height();
    // The requested origin is the same as before and only the size differs. Since Qt places a
    // window by its top left corner, the adapter has to move the window up by the 38 points it
    // gains (403 - 365) for the bottom edge to stay.
    adapter.setFrame(makeRect(40, 60, 600, 403), true, true);
    EXPECT_EQ(adapter.frame(), makeRect(40, 60, 600, 403));
    EXPECT_EQ(content->size(), QSize(600, 383));
    // The sum y + height is compared instead of QRect::bottom(), which is one less than that sum.
    EXPECT_EQ(window.geometry().y() + window.geometry().height(), bottom);

    adapter.center();
    const QRect area = window.screen()->availableGeometry();
    const Rect centred = adapter.frame();
    EXPECT_EQ(centred.size, (Size{600, 403}));
    // The adapter's origin is relative to the available area, so the expected margins are half of
    // the leftover space with no screen offset added. The tolerance of 1 covers an odd leftover,
    // where half a pixel has to go to one side.
    EXPECT_NEAR(centred.origin.x, (area.width() - 600) / 2.0, 1.0);
    EXPECT_NEAR(centred.origin.y, (area.height() - 403) / 2.0, 1.0);
}

TEST(QtViews, SubviewsAreAnchoredToTheContainersBottomAndSwapInPlace) {
    QWidget container;
    container.resize(300, 200);
    container.show();
    // The container's own view starts as attached, while the two children start detached. A
    // detached view keeps its widget hidden even though the widget already has a Qt parent, as the
    // check on firstWidget below shows.
    QtView box(&container, QtViewCore::Start::AttachedToParent);
    auto *firstWidget = new QWidget(&container);
    auto *secondWidget = new QWidget(&container);
    QtView first(firstWidget, QtViewCore::Start::Detached);
    QtView second(secondWidget, QtViewCore::Start::Detached);
    EXPECT_FALSE(firstWidget->isVisible());

    // The frame is set while the view is still detached, so it has to be remembered in bottom-up
    // coordinates until addSubview supplies a container height to convert it with: 200 - 20 - 30 =
    // 150.
    first.setFrame(makeRect(10, 20, 100, 30));
    box.addSubview(&first);
    EXPECT_TRUE(firstWidget->isVisible());
    EXPECT_EQ(firstWidget->geometry(), QRect(10, 150, 100, 30));

    // The container grows at its top; the subview stays at its bottom.
    container.resize(300, 260);
    // With the new height the Qt y becomes 260 - 20 - 30 = 210. The view's own frame does not
    // change, because it is measured from the bottom; only its translation into Qt coordinates
    // does.
    EXPECT_EQ(firstWidget->geometry(), QRect(10, 210, 100, 30));
    EXPECT_EQ(first.frame(), makeRect(10, 20, 100, 30));

    // A view without a frame of its own takes the place of the one it replaces.
    box.replaceSubview(&first, &second);
    EXPECT_FALSE(firstWidget->isVisible());
    EXPECT_TRUE(secondWidget->isVisible());
    EXPECT_EQ(secondWidget->geometry(), QRect(10, 210, 100, 30));

    // Hiding is the view's own flag: it holds while the view is out of the
    // container and after it comes back.
    first.setHidden(true);
    // The view comes back while its hidden flag is set, so attaching must not show the widget.
    // Clearing the flag afterwards shows it without another call on the container.
    box.replaceSubview(&second, &first);
    EXPECT_TRUE(first.isHidden());
    EXPECT_FALSE(firstWidget->isVisible());
    first.setHidden(false);
    EXPECT_TRUE(firstWidget->isVisible());
    EXPECT_FALSE(secondWidget->isVisible());
}

// With n stops, stop i stands for i * 100 / (n - 1) cut to a whole number: stop 1 of 4 is 33.3 and
// gives 33, stop 5 of 9 is 62.5 and gives 62.
TEST(QtSliderStops, PositionsAreTheStopsWithTheFractionDropped) {
    struct Case {
        int stops;
        std::vector<long> positions;
    };
    const Case cases[] = {{4, {0, 33, 66, 100}}, {9, {0, 12, 25, 37, 50, 62, 75, 87, 100}}};
    for (const Case &c : cases) {
        QSlider widget;
        QtSlider slider(&widget, c.stops);
        EXPECT_EQ(widget.maximum(), c.stops - 1);
        EXPECT_EQ(slider.integerValue(), 100) << "starts at the top stop";
        for (int i = 0; i < c.stops; ++i) {
            widget.setValue(i);
            EXPECT_EQ(slider.integerValue(), c.positions[static_cast<std::size_t>(i)]) << c.stops << " stops, " << i;
            // Setting a stop's own position lands on that stop.
            slider.setIntegerValue(c.positions[static_cast<std::size_t>(i)]);
            // The way back has to round, not cut. Position 33 on four stops is 33 * 3 / 100 =
            // 0.99, which cutting would turn into stop 0 instead of stop 1.
            EXPECT_EQ(widget.value(), i);
        }
    }
}

TEST(QtSliderStops, SetIntegerValueMovesToTheNearestStopWithoutSendingTheAction) {
    QSlider widget;
    QtSlider slider(&widget, 4);
    // The spy listens to the widget itself, so it would notice a change made by the adapter just
    // as it would one made by the user. The count of zero below means that the value moves without
    // this signal getting out.
    QSignalSpy moved(&widget, &QSlider::valueChanged);
    // Pairs of the value asked for and the value landed on. 50 is 17 away from 33 but 16 away from
    // 66, so it goes up; 40 goes down to 33. Values outside 0 to 100 end at the nearest end stop.
    const std::pair<long, long> cases[] = {{50, 66}, {40, 33}, {-20, 0}, {180, 100}, {100, 100}, {0, 0}};
    for (const auto &[asked, landed] : cases) {
        slider.setIntegerValue(asked);
        EXPECT_EQ(slider.integerValue(), landed) << asked;
    }
    EXPECT_EQ(moved.count(), 0);
}

// The names hold characters with a meaning in URLs (#, %, ?, ;), spaces and letters outside ASCII.
// Paths are compared as byte strings, so a character lost or decoded twice shows. "%20 stays.wav"
// is the case for double decoding: its percent sign travels as %25 and must come back as a percent
// sign, not as part of a space.
TEST(QtUrlPaths, FileUrlsGiveTheExactBytesOfThePath) {
    const std::string names[] = {"plain.wav",        "with space.wav", "hash#tag.flac", "50%.wav",
                                 "what?.mp3",        "semi;colon.ogg", "Grüße ü.wav",   "%20 stays.wav",
                                 "日本語 ファイル.m4a"};
    for (const std::string &name : names) {
        const std::string path = "/tmp/a folder/" + name;
        const QUrl url = QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
        EXPECT_EQ(pathFromUrl(url), path);
        // The same through the URL's text, as a drag carries it.
        EXPECT_EQ(pathFromUrl(QUrl(url.toString(QUrl::FullyEncoded))), path);
    }
    EXPECT_EQ(pathFromUrl(QUrl(QStringLiteral("file:///tmp/a%20b%23c%25d.wav"))), "/tmp/a b#c%d.wav");
    // A name that is not UTF-8 (Latin-1 e-acute) keeps its byte.
    EXPECT_EQ(pathFromUrl(QUrl(QStringLiteral("file:///tmp/caf%E9.wav"))), "/tmp/caf\xE9.wav");
    // A folder's trailing slash is dropped, except for the root, where the slash is the whole
    // path.
    EXPECT_EQ(pathFromUrl(QUrl(QStringLiteral("file:///tmp/folder/"))), "/tmp/folder");
    EXPECT_EQ(pathFromUrl(QUrl(QStringLiteral("file:///"))), "/");
    // URLs that do not name a local file are left out of the result; they neither fail the call
    // nor leave an empty entry.
    EXPECT_EQ(pathsFromUrls({QUrl(QStringLiteral("https://example.org/a.mp3")),
                             QUrl(QStringLiteral("file:///tmp/b.wav"))}),
              std::vector<std::string>{"/tmp/b.wav"});
}

TEST(QtTimersTest, RepeatsFiresDuringAModalAlertAndStopsWhenInvalidated) {
    QtTimers timers;
    int ticks = 0;
    std::shared_ptr<Timer> timer = timers.scheduledRepeatingTimer(0.01, [&] {
        ++ticks;
        // The third tick closes the alert from inside its own event loop. That can happen only if
        // the timer goes on firing while the alert is modal.
        if (ticks == 3)
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) box->done(0);
    });
    // Up to three ticks arrive while the alert's own event loop runs.
    QTimer::singleShot(0, [] {
        // This runs inside waitFor's event processing, and exec() starts a nested loop there.
        // waitFor gets to look at its condition again only once the box has closed.
        QMessageBox box(QMessageBox::Information, QString(), QStringLiteral("modal"));
        box.exec();
    });
    ASSERT_TRUE(guitest::waitFor([&] { return ticks >= 3; }, 10000));
    EXPECT_TRUE(timer->isValid());
    timer->invalidate();
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    // The count is taken after invalidating, so a single late tick during the following wait would
    // make the comparison fail. The second invalidate() above checks that repeating the call does
    // no harm.
    const int stoppedAt = ticks;
    QTest::qWait(60);
    EXPECT_EQ(ticks, stoppedAt);
}

TEST(QtTimersTest, ATickMayInvalidateAndDropItsOwnTimer) {
    QtTimers timers;
    std::shared_ptr<Timer> timer;
    int ticks = 0;
    timer = timers.scheduledRepeatingTimer(0.005, [&] {
        ++ticks;
        // The callback stops the timer and then gives up the test's reference to it while the
        // timer is still calling. Whatever the call is running on has to stay alive until the
        // callback returns, so the lambda touches nothing more after the reset.
        timer->invalidate();
        timer.reset();
    });
    ASSERT_TRUE(guitest::waitFor([&] { return timer == nullptr; }, 5000));
    QTest::qWait(30);
    EXPECT_EQ(ticks, 1);
}

TEST(QtDrawerTest, SitsUnderTheWindowFollowsItAndCloses) {
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    QtWindow adapter(&window);
    window.show();
    adapter.setFrame(makeRect(100, 150, 600, 403), true, false);
    // The drawer is placed by the window's outer frame, so the window has to be on the screen
    // before positions are compared.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QtDrawerFactory factory;
    std::unique_ptr<Drawer> drawer = factory.createDrawer(Size{570, 80}, RectEdge::MinY);
    // The factory hands out the platform interface, which is cast to the Qt class to reach the
    // panel widget. The pointer is borrowed; the drawer has to outlive its use.
    auto *panel = static_cast<QtDrawer *>(drawer.get())->panel();
    drawer->setParentWindow(&adapter);
    drawer->setMinContentSize(Size{570, 80});
    drawer->setMaxContentSize(Size{570, 80});
    drawer->addLabel(LabelSpec{makeRect(0, 5, 565, 60), 16, false, false, false, true, "warning text"});
    EXPECT_EQ(drawer->contentSize(), (Size{570, 80}));
    EXPECT_FALSE(drawer->isOpen());
    drawer->close();  // closing a closed drawer does nothing

    drawer->openOnEdge(RectEdge::MinY);
    EXPECT_TRUE(drawer->isOpen());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->size(), QSize(570, 80));
    EXPECT_EQ(panel->minimumSize(), panel->maximumSize());
    // The position is worked out anew at each call because the window moves later on. The panel is
    // centred under the outer frame: for a 600 wide frame it starts (600 - 570) / 2 = 15 from the
    // left edge, and its top is the first row below the frame.
    auto expectedPosition = [&] {
        const QRect frame = window.frameGeometry();
        return QPoint(frame.x() + (frame.width() - 570) / 2, frame.y() + frame.height());
    };
    EXPECT_EQ(panel->pos(), expectedPosition());
    auto *label = panel->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("warning text"));
    // The label's frame is turned over like that of a subview, within the drawer's content height:
    // 80 - 5 - 60 = 15.
    EXPECT_EQ(label->geometry(), QRect(0, 15, 565, 60));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));

    window.move(window.pos() + QPoint(30, 40));
    // The panel may follow a little after the window's move, so its position is waited for and not
    // checked at once.
    EXPECT_TRUE(guitest::waitFor([&] { return panel->pos() == expectedPosition(); }, 5000));

    drawer->close();
    EXPECT_FALSE(drawer->isOpen());
    EXPECT_FALSE(panel->isVisible());
}

TEST(QtPanelsTest, FolderPanelReturnsAtOnceAndCallsBackOnceWithTheFolder) {
    fixtures::TempDir dir;
    // The name has a space, #, %, ; and a non-ASCII letter, so a path that went through a URL
    // without proper coding would not come back equal.
    const fs::path folder = dir / "out # 100% ; ü";
    fs::create_directories(folder);
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    QtWindow adapter(&window);
    window.show();

    QtPanels panels(QStringLiteral("files"), QStringLiteral("folder"), QStringLiteral("add folder"));
    OpenPanelOptions options;
    options.canChooseFiles = false;
    options.canChooseDirectories = true;
    std::vector<std::pair<int, std::vector<std::string>>> calls;
    panels.beginOpenPanelSheet(&adapter, options, [&](int result, std::vector<std::string> paths) {
        calls.emplace_back(result, std::move(paths));
    });
    EXPECT_TRUE(calls.empty()) << "returns before the user has chosen";
    // The dialog is looked up among the window's children, so the panel has to be parented to the
    // window it was opened for.
    auto *dialog = window.findChild<QFileDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ShowDirsOnly));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);

    dialog->setDirectory(QFile::decodeName(dir.path().c_str()));
    dialog->selectFile(QFile::decodeName(folder.c_str()));
    static_cast<QDialog *>(dialog)->accept();  // QFileDialog's own accept() is protected
    ASSERT_TRUE(guitest::waitFor([&] { return !calls.empty(); }, 5000));
    // Keeps the event loop running a little longer, so that a second callback for the same choice
    // would be counted.
    QTest::qWait(20);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, ModalResponseOK);
    EXPECT_EQ(calls[0].second, std::vector<std::string>{folder.string()});
}

TEST(QtPanelsTest, FilePanelCancelledCallsBackOnceWithNothing) {
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    QtWindow adapter(&window);
    window.show();
    QtPanels panels(QStringLiteral("files"), QStringLiteral("folder"), QStringLiteral("add folder"));
    const std::pair<bool, QFileDialog::FileMode> modes[] = {{true, QFileDialog::ExistingFiles},
                                                            {false, QFileDialog::ExistingFile}};
    for (const auto &[several, mode] : modes) {
        OpenPanelOptions options;
        options.allowsMultipleSelection = several;
        int calls = 0;
        int result = -1;
        panels.beginOpenPanelSheet(&adapter, options, [&](int r, std::vector<std::string> paths) {
            ++calls;
            result = r;
            EXPECT_TRUE(paths.empty());
        });
        QFileDialog *dialog = nullptr;
        // The dialog of the first pass may still be a child of the window, hidden, when the second
        // one opens. Picking the visible one keeps the test from rejecting a dialog that is
        // already finished.
        for (auto *d : window.findChildren<QFileDialog *>())
            if (d->isVisible()) dialog = d;
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->fileMode(), mode);
        // No type filter: at most Qt's own "All Files (*)".
        for (const QString &filter : dialog->nameFilters()) EXPECT_TRUE(filter.endsWith(QStringLiteral("(*)"))) << qPrintable(filter);
        dialog->reject();
        ASSERT_TRUE(guitest::waitFor([&] { return calls > 0; }, 5000));
        // The wait above ends with the first call; this one gives a second call time to arrive. It
        // also keeps the captured locals of this pass in scope meanwhile.
        QTest::qWait(20);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, ModalResponseCancel);
    }
}

TEST(QtPanelsTest, AlertShowsTheMessageAndReturnsTheDefaultButton) {
    QtPanels panels(QStringLiteral("files"), QStringLiteral("folder"), QStringLiteral("add folder"));
    // The informative text starts with a marker, so that finding it empty after the first alert
    // proves that it was read from the box.
    QString shown, informative = QStringLiteral("unset");
    // Has to be called before the alert, because runAlertPanel does not return until the box is
    // answered. The zero timer waits for the next event loop, which is the box's own, and finds
    // the box there as the active modal widget.
    auto answerTheBox = [&] {
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown = box->text();
            informative = box->informativeText();
            box->defaultButton()->click();
        });
    };
    answerTheBox();
    // The result 1 stands for the default button, the one that the helper clicks.
    EXPECT_EQ(panels.runAlertPanel("", "This file cannot be converted.", "OK", ""), 1);
    EXPECT_EQ(shown, QStringLiteral("This file cannot be converted."));
    EXPECT_EQ(informative, QString());

    // The particulars under the message, shown as plain text.
    answerTheBox();
    EXPECT_EQ(panels.runInformativeAlertPanel("", "This file cannot be converted.", "/music/<b>a</b>.wav", "OK", ""),
              1);
    EXPECT_EQ(shown, QStringLiteral("This file cannot be converted."));
    EXPECT_EQ(informative, QStringLiteral("/music/<b>a</b>.wav"));
}

}  // namespace
