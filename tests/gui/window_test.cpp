// The real main window: start-up, the states' frames, the quality views,
// help and quitting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "desktop/main_window_layout.h"
#include "platform/qt/qt_drawer.h"
#include "platform/qt/qt_drop_area.h"
#include "desktop/shell.h"
#include "tests/gui/gui_support.h"
#include "tests/support/media_fixtures.h"

namespace fs = std::filesystem;
using platform::Rect;
using platform::Size;
using desktop::Shell;
using desktop::ShellOptions;

namespace {

class MainWindowTest : public guitest::WindowTest {
protected:
    // The frame in platform coordinates: the origin is the lower left corner, and the height
    // includes 20 points for the title bar. The widget geometries in these tests are Qt's,
    // measured from the top.
    Rect frame() { return shell->layout().window().frame(); }
};

TEST_F(MainWindowTest, StartsCentredInTheFirstStateWithTheCheckBoxHidden) {
    start();
    EXPECT_EQ(guitest::shownState(shell->layout()), 1);
    EXPECT_EQ(w().firstView->geometry(), QRect(0, 0, 480, 345));
    EXPECT_EQ(w().mainView->size(), QSize(480, 345));
    // The view's 345 points plus the 20 of the title bar.
    EXPECT_EQ(frame().size, (Size{480, 365}));
    const QRect area = w().window->screen()->availableGeometry();
    EXPECT_NEAR(frame().origin.x, (area.width() - 480) / 2.0, 1.0);
    // An odd leftover puts the exact middle on half a pixel, as with 600 - 365 = 235 and 117.5, so
    // a difference of up to 1 is accepted.
    EXPECT_NEAR(frame().origin.y, (area.height() - 365) / 2.0, 1.0);

    // isHidden() reads the widget's own flag, whereas isVisible() would also be false because of a
    // hidden parent.
    EXPECT_TRUE(w().trashFile->isHidden());
    EXPECT_FALSE(w().firstQualityView->isHidden());
    EXPECT_TRUE(w().secondQualityView->isHidden());
    EXPECT_EQ(shell->controller().mSamplerate(), 320000u);
    EXPECT_EQ(shell->controller().needTrash(), 0);
    EXPECT_TRUE(shell->controller().jobList().empty());
}

TEST_F(MainWindowTest, SlidersStopOnlyAtTheirTicksAndGiveTheBitRates) {
    start();
    auto &controller = shell->controller();
    const uint64_t fourStops[] = {160000, 192000, 256000, 320000};
    for (int stop = 0; stop < 4; ++stop) {
        w().slider1->setValue(stop);
        EXPECT_EQ(controller.mSamplerate(), fourStops[stop]) << "stop " << stop;
    }
    // The keyboard moves one tick at a time.
    w().slider1->setFocus();
    // The loop above leaves the slider at its last stop, 320000, so one step to the left has to
    // give 256000. The key goes to the slider itself, which was given the focus first.
    QTest::keyClick(w().slider1, Qt::Key_Left);
    EXPECT_EQ(controller.mSamplerate(), 256000u);

    w().moreQualityButton->click();
    // Changing to the other quality view sets the rate to its top stop and does not carry over the
    // 256000 chosen just before.
    EXPECT_EQ(controller.mSamplerate(), 320000u);
    EXPECT_TRUE(w().firstQualityView->isHidden());
    EXPECT_FALSE(w().secondQualityView->isHidden());
    EXPECT_EQ(w().secondQualityView->geometry(), w().firstQualityView->geometry());
    EXPECT_EQ(w().slider2->value(), w().slider2->maximum());
    const uint64_t nineStops[] = {32000, 48000, 64000, 96000, 128000, 160000, 192000, 256000, 320000};
    for (int stop = 0; stop < 9; ++stop) {
        w().slider2->setValue(stop);
        EXPECT_EQ(controller.mSamplerate(), nineStops[stop]) << "stop " << stop;
    }
    // Leaves the top stop on purpose, so that the return to 320000 after the next click can only
    // come from changing the view.
    w().slider2->setValue(1);
    EXPECT_EQ(controller.mSamplerate(), 48000u);

    w().fewerQualityButton->click();
    EXPECT_EQ(controller.mSamplerate(), 320000u);
    EXPECT_FALSE(w().firstQualityView->isHidden());
    EXPECT_EQ(w().slider1->value(), w().slider1->maximum());
    EXPECT_EQ(w().rate1->text(), QStringLiteral("320 kbit/s"));
}

TEST_F(MainWindowTest, HelpAsksForTheHowToPageUnderTheBaseAddress) {
    // The base address is given without a trailing slash; the slash and the page's name are added
    // to it.
    start("https://help.example.org/mp3mill");
    w().helpButtons[0]->click();
    EXPECT_EQ(workspace.urls, std::vector<std::string>{"https://help.example.org/mp3mill/how-to-convert-mp3.html"});
}

TEST_F(MainWindowTest, HelpDefaultsToTheShippedPage) {
    // With an empty base address the help button has to ask for a page on disk. The URL is turned
    // back into a path and the file looked up, so a page that was not installed fails the test as
    // well.
    start("");
    w().helpButtons[0]->click();
    ASSERT_EQ(workspace.urls.size(), 1u);
    const QUrl url(QString::fromStdString(workspace.urls[0]));
    EXPECT_TRUE(url.isLocalFile()) << workspace.urls[0];
    EXPECT_TRUE(QFileInfo(url.toLocalFile()).isFile()) << workspace.urls[0];
    EXPECT_TRUE(url.toLocalFile().endsWith(QStringLiteral("/how-to-convert-mp3.html")));
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheApplication) {
    start();
    bool timedOut = false;
    // Queued so that the window closes while exec() is running. Closed before that, there would be
    // no running loop for the closing to end.
    QTimer::singleShot(0, w().window, [this] { w().window->close(); });
    // Ends a run that closing the window failed to end. The exit code of 1 and the flag make both
    // checks below fail instead of leaving the test hanging.
    QTimer::singleShot(20000, [&] {
        timedOut = true;
        QApplication::exit(1);
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(w().window->isVisible());
}

// The states' frames, and the warning drawer that a video file opens.
TEST_F(MainWindowTest, StatesResizeTheWindowAboutItsLowerLeftCorner) {
    fixtures::TempDir dir;
    ASSERT_TRUE(fixtures::makeTone(dir / "tone.wav", 1.0));
    ASSERT_TRUE(fixtures::makeTone(dir / "clip.mp4", 1.0, 44100, 2, {"-c:a", "aac"}));
    start();
    // The corner is noted once after start-up, and each later frame is compared with it, so a
    // drift through several changes of size would show too.
    const platform::Point corner = frame().origin;

    guitest::dropFiles(w().dropArea, {dir / "tone.wav"});
    ASSERT_TRUE(guitest::waitFor([&] { return guitest::shownState(shell->layout()) == 2; }));
    EXPECT_EQ(frame(), (Rect{corner, Size{600, 403}}));
    // The list view's 403 points of frame height less the 20 of the title bar.
    EXPECT_EQ(w().mainView->size(), QSize(600, 383));
    EXPECT_EQ(w().secondView->geometry(), QRect(0, 0, 600, 383));

    // Adding in the second state leaves the list view and the window as they are.
    guitest::dropFiles(w().table->viewport(), {dir / "clip.mp4"});
    ASSERT_TRUE(guitest::waitFor([&] { return shell->controller().jobList().count() == 2; }));
    EXPECT_EQ(frame(), (Rect{corner, Size{600, 403}}));
    auto *drawer = dynamic_cast<platform::qt::QtDrawer *>(shell->controller().bottomDrawer());
    ASSERT_NE(drawer, nullptr) << "a video file opens the warning drawer";
    EXPECT_TRUE(drawer->isOpen());
    EXPECT_TRUE(drawer->panel()->isVisible());
    EXPECT_EQ(drawer->panel()->size(), QSize(570, 80));
    // The panel starts on the first row below the outer frame, given by y + height.
    EXPECT_EQ(drawer->panel()->y(), w().window->frameGeometry().y() + w().window->frameGeometry().height());

    w().resetButton->click();
    EXPECT_EQ(guitest::shownState(shell->layout()), 1);
    EXPECT_EQ(frame(), (Rect{corner, Size{480, 365}}));
    EXPECT_EQ(w().firstView->geometry(), QRect(0, 0, 480, 345));
    // The drawer pointer taken before the reset is still used here, so resetting may close the
    // drawer but must not destroy it.
    EXPECT_FALSE(drawer->isOpen());
    EXPECT_FALSE(drawer->panel()->isVisible());
    EXPECT_TRUE(shell->controller().jobList().empty());

    guitest::dropFiles(w().dropArea, {dir / "tone.wav"});
    ASSERT_TRUE(guitest::waitFor([&] { return guitest::shownState(shell->layout()) == 2; }));
    EXPECT_EQ(frame(), (Rect{corner, Size{600, 403}}));
    // One row shows that the list began anew after the reset; rows left over from the first round
    // would add to the count.
    EXPECT_EQ(w().table->model()->rowCount(), 1);
}

// Growing into the list view in the screen's top right corner keeps the
// whole window, title bar and table headers included, on the screen.
TEST_F(MainWindowTest, TheListViewStaysOnTheScreenInItsTopCorner) {
    fixtures::TempDir dir;
    ASSERT_TRUE(fixtures::makeTone(dir / "tone.wav", 1.0));
    start();
    const QRect area = w().window->screen()->availableGeometry();
    const Rect visible = shell->layout().window().visibleScreenFrame();
    // Puts the small window's right and top edges on those of the visible area, in bottom-up
    // coordinates: each origin is the far edge less the window's size. Growing to 600 x 403 from
    // this lower left corner would run 120 points past the right edge and 38 past the top.
    shell->layout().window().setFrame(
        platform::makeRect(visible.origin.x + visible.size.width - 480,
                           visible.origin.y + visible.size.height - 365, 480, 365),
        true, false);

    guitest::dropFiles(w().dropArea, {dir / "tone.wav"});
    ASSERT_TRUE(guitest::waitFor([&] { return guitest::shownState(shell->layout()) == 2; }));
    // The size has to be the full one, so fitting on the screen must come from moving the window
    // and not from shrinking it.
    EXPECT_EQ(frame().size, (Size{600, 403}));
    // Qt's outer frame is used because it includes the title bar, which the content's geometry
    // would leave out.
    const QRect outer = w().window->frameGeometry();
    EXPECT_GE(outer.top(), area.top());
    EXPECT_LE(outer.right(), area.right());
    EXPECT_GE(outer.left(), area.left());
    // The header's top left corner in screen coordinates, so that it can be compared with the
    // available area directly.
    const QPoint header = w().table->horizontalHeader()->mapToGlobal(QPoint(0, 0));
    EXPECT_TRUE(area.contains(header)) << header.x() << "," << header.y();
}

}  // namespace
