// The whole road in the real window: add two files, choose the folder and a
// quality, convert, and find the MP3s when the window is back at its start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QSlider>
#include <QTest>

#include "desktop/main_window_layout.h"
#include "desktop/shell.h"
#include "tests/gui/gui_support.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/mp3_checks.h"

namespace fs = std::filesystem;

namespace {

class WindowConversion : public guitest::WindowTest {};

TEST_F(WindowConversion, ConvertsTwoFilesEndToEnd) {
    fixtures::TempDir dir;
    const fs::path out = dir / "out folder";
    fs::create_directories(out);
    const fs::path first = dir / "first song.flac";
    const fs::path second = dir / "second #2.wav";
    ASSERT_TRUE(fixtures::makeTone(first, 1.5, 48000, 2, {"-c:a", "flac", "-metadata", "title=First"}));
    ASSERT_TRUE(fixtures::makeTone(second, 1.0, 22050, 1));

    start();
    const auto &w = this->w();

    panels.answers.push_back({platform::ModalResponseOK, {first.string(), second.string()}});
    panels.answers.push_back({platform::ModalResponseOK, {out.string()}});
    w.addFilesButton->click();
    ASSERT_TRUE(guitest::waitFor([&] { return guitest::shownState(shell->layout()) == 2; }));
    ASSERT_EQ(shell->controller().jobList().count(), 2u);
    w.folderButton->click();
    ASSERT_TRUE(guitest::waitFor([&] { return !shell->controller().jobList().nodeArray()[1].outputFile.empty(); }));
    EXPECT_EQ(panels.requests[1].options.canChooseDirectories, true);
    EXPECT_EQ(panels.requests[1].options.canChooseFiles, false);
    w.slider1->setValue(1);  // 192 kbit/s

    w.convertButton->click();
    EXPECT_EQ(guitest::shownState(shell->layout()), 3);
    ASSERT_TRUE(guitest::waitFor([&] { return guitest::shownState(shell->layout()) == 1; }, 60000))
        << "view " << guitest::shownState(shell->layout()) << ", " << panels.alerts.size() << " alert(s)"
        << (panels.alerts.empty() ? "" : ": " + panels.alerts.front().message);
    EXPECT_TRUE(shell->controller().jobList().empty());
    EXPECT_TRUE(panels.alerts.empty());

    const std::pair<fs::path, double> outputs[] = {{out / "first song.mp3", 1.5}, {out / "second #2.mp3", 1.0}};
    for (const auto &[file, seconds] : outputs) {
        SCOPED_TRACE(file);
        const fixtures::MediaInfo info = fixtures::readMedia(file);
        fixtures::expectMp3(info, 192000);
        EXPECT_NEAR(static_cast<double>(info.decodedSamples) / 44100.0, seconds, 0.1) << file;
    }
    EXPECT_EQ(fixtures::readMedia(out / "first song.mp3").tags["title"], "First");
    EXPECT_TRUE(fs::exists(first)) << "sources are kept";
}

// Esc in the progress view is Cancel: back to the start at once, the file in
// flight finished as a shorter MP3 and reported.
TEST_F(WindowConversion, EscapeCancelsTheBatch) {
    fixtures::TempDir dir;
    const fs::path source = dir / "long.flac";
    ASSERT_TRUE(fixtures::makeTone(source, 600.0, 44100, 2, {"-c:a", "flac"}));
    start();
    const auto &w = this->w();
    panels.alertAnswer = platform::ModalResponseCancel;  // the report keeps nothing
    panels.answers.push_back({platform::ModalResponseOK, {source.string()}});
    panels.answers.push_back({platform::ModalResponseOK, {dir.path().string()}});
    w.addFilesButton->click();
    ASSERT_TRUE(guitest::waitFor([&] { return guitest::shownState(shell->layout()) == 2; }));
    w.folderButton->click();
    ASSERT_TRUE(guitest::waitFor([&] { return !shell->controller().jobList().nodeArray()[0].outputFile.empty(); }));
    w.convertButton->click();
    ASSERT_EQ(guitest::shownState(shell->layout()), 3);
    ASSERT_TRUE(guitest::waitFor([&] { return w.indicator->value() > 0; }, 60000));
    ASSERT_TRUE(guitest::activate(w.window));
    QTest::keyClick(w.window, Qt::Key_Escape);
    EXPECT_EQ(guitest::shownState(shell->layout()), 1);
    ASSERT_TRUE(guitest::waitFor([&] { return !panels.alerts.empty(); }, 60000));
    EXPECT_TRUE(fs::exists(dir / "long.mp3"));
}

}  // namespace

namespace {

// Quitting while the batch thread works: the controller goes first, stops
// the engine and waits for its thread; nothing is left running.
TEST_F(WindowConversion, ClosingTheWindowDuringABatchEndsCleanly) {
    fixtures::TempDir dir;
    const fs::path source = dir / "long.flac";
    constexpr double kSeconds = 600.0;
    ASSERT_TRUE(fixtures::makeTone(source, kSeconds, 44100, 2, {"-c:a", "flac"}));
    {
        start();
        const auto &w = this->w();
        panels.answers.push_back({platform::ModalResponseOK, {source.string()}});
        panels.answers.push_back({platform::ModalResponseOK, {dir.path().string()}});
        w.addFilesButton->click();
        ASSERT_TRUE(guitest::waitFor([&] { return guitest::shownState(shell->layout()) == 2; }));
        w.folderButton->click();
        ASSERT_TRUE(guitest::waitFor([&] { return !shell->controller().jobList().nodeArray()[0].outputFile.empty(); }));
        w.convertButton->click();
        ASSERT_TRUE(shell->runner().running());
        // Once the engine is under way (the bar has moved), quit.
        ASSERT_TRUE(guitest::waitFor([&] { return w.indicator->value() > 0; }, 60000));
        ASSERT_EQ(guitest::shownState(shell->layout()), 3);

        // Closing asks first: keeping on converting leaves the window up.
        panels.alertAnswers = {platform::ModalResponseCancel};
        EXPECT_FALSE(w.window->close());
        ASSERT_EQ(panels.alerts.size(), 1u);
        EXPECT_EQ(panels.alerts[0].message, "Converting 1 file. Stop and quit?");
        EXPECT_TRUE(w.window->isVisible());
        EXPECT_TRUE(shell->runner().running());

        // Stop and Quit.
        QTimer::singleShot(0, w.window, [&w] { w.window->close(); });
        EXPECT_EQ(QApplication::exec(), 0);
        EXPECT_EQ(panels.alerts.size(), 2u);
        EXPECT_FALSE(w.window->isVisible());
        // As in main(): the application's objects go when the loop has ended.
        shell.reset();
    }
    // The engine stopped early and finished its file as a valid, shorter MP3.
    const fixtures::MediaInfo info = fixtures::readMedia(dir / "long.mp3");
    ASSERT_TRUE(info.opened);
    EXPECT_GT(info.decodedSamples, 0);
    EXPECT_LT(info.decodedSamples, static_cast<int64_t>(kSeconds * 44100));
}

}  // namespace
