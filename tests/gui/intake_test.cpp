// Files reaching the real window: drops on the drop area and on the table,
// the table's header and cell clicks, deleting a row.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include "desktop/main_window_layout.h"
#include "platform/qt/qt_drop_area.h"
#include "desktop/shell.h"
#include "tests/gui/gui_support.h"
#include "tests/support/media_fixtures.h"

namespace fs = std::filesystem;

namespace {

class IntakeTest : public guitest::WindowTest {
protected:
    static void SetUpTestSuite() {
        dir = new fixtures::TempDir;
        // Names a file manager hands over as escaped URLs.
        tricky = *dir / "take one #2 50% ?;ü.wav";
        a = *dir / "a.wav";
        b = *dir / "b.wav";
        c = *dir / "c.flac";
        ASSERT_TRUE(fixtures::makeTone(tricky, 1.0));
        ASSERT_TRUE(fixtures::makeTone(a, 2.0));
        ASSERT_TRUE(fixtures::makeTone(b, 1.0));
        ASSERT_TRUE(fixtures::makeTone(c, 1.0, 44100, 2, {"-c:a", "flac"}));
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    void SetUp() override { start(); }

    std::vector<std::string> inputs() {
        std::vector<std::string> paths;
        for (const auto &node : controller().jobList().nodeArray()) paths.push_back(node.inputFile);
        return paths;
    }
    QString cell(int row, int column) {
        return w().table->model()->data(w().table->model()->index(row, column)).toString();
    }
    // Drops the files on the drop area and waits for the list view.
    void dropOnDropArea(const std::vector<fs::path> &files) {
        guitest::dropFiles(w().dropArea, files);
        ASSERT_TRUE(guitest::waitFor([&] { return guitest::shownState(shell->layout()) == 2; }));
    }
    void clickHeader(int column) {
        QHeaderView *header = w().table->horizontalHeader();
        guitest::click(header->viewport(),
                       QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                              header->height() / 2));
    }
    // Shortcuts reach only the active window.
    void activate() {
        w().window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w().window));
    }
    void clickCell(int row, int column) {
        guitest::click(w().table->viewport(), w().table->visualRect(w().table->model()->index(row, column)).center());
    }

    static fixtures::TempDir *dir;
    static fs::path tricky, a, b, c;
};

fixtures::TempDir *IntakeTest::dir = nullptr;
fs::path IntakeTest::tricky, IntakeTest::a, IntakeTest::b, IntakeTest::c;

TEST_F(IntakeTest, DropOnTheDropAreaAddsTheFilesUnderTheirExactPaths) {
    dropOnDropArea({tricky, a});
    EXPECT_EQ(inputs(), (std::vector<std::string>{tricky.string(), a.string()}));
    EXPECT_TRUE(panels.alerts.empty());
    ASSERT_EQ(w().table->model()->rowCount(), 2);
    EXPECT_EQ(cell(0, 1), QString::fromStdString(tricky.filename().string()));
    EXPECT_EQ(cell(0, 2), QStringLiteral("00:00:01.000"));
    EXPECT_EQ(cell(0, 3), QString::fromStdString(dir->path().string()));
    EXPECT_FALSE(w().table->model()->data(w().table->model()->index(0, 0), Qt::DecorationRole).isNull())
        << "the first column shows red_pic";
}

TEST_F(IntakeTest, DropOnTheTableAddsToTheList) {
    dropOnDropArea({a});
    guitest::dropFiles(w().table->viewport(), {b, a, c});
    ASSERT_TRUE(guitest::waitFor([&] { return controller().jobList().count() == 3; }));
    EXPECT_EQ(inputs(), (std::vector<std::string>{a.string(), b.string(), c.string()}));
    EXPECT_EQ(w().table->model()->rowCount(), 3);
    EXPECT_EQ(guitest::shownState(shell->layout()), 2);

    // A new drop on the drop area (first state again) starts a new list.
    w().resetButton->click();
    dropOnDropArea({c});
    EXPECT_EQ(inputs(), std::vector<std::string>{c.string()});
}

// Files from the command line (or a second start) take the usual road: a
// file, a folder walked (its cover passed over), a junk file refused in the
// one alert.
TEST_F(IntakeTest, FilesFromOutsideAreTakenLikeADrop) {
    fixtures::TempDir here;
    fs::create_directories(here / "album");
    fs::copy_file(b, here / "album" / "01.wav");
    fixtures::writeRandomBytes(here / "album" / "cover.jpg", 512);
    const fs::path junk = here / "notes.flac";
    fixtures::writeRandomBytes(junk, 512);
    controller().openFiles({a.string(), (here / "album").string(), junk.string()});
    ASSERT_TRUE(guitest::waitFor([&] { return guitest::shownState(shell->layout()) == 2; }));
    EXPECT_EQ(inputs(), (std::vector<std::string>{a.string(), (here / "album" / "01.wav").string()}));
    ASSERT_EQ(panels.alerts.size(), 1u);
    EXPECT_EQ(panels.alerts[0].informativeText.rfind("notes.flac: ", 0), 0u) << panels.alerts[0].informativeText;
    EXPECT_EQ(panels.alerts[0].informativeText.find('\n'), std::string::npos) << "the cover is passed over";
}

TEST_F(IntakeTest, AFileThatIsNotMediaIsRefusedWithOneAlert) {
    const fs::path junk = dir->path() / "junk.mp3";
    fixtures::writeRandomBytes(junk, 4096);
    dropOnDropArea({junk, b});
    EXPECT_EQ(panels.alerts.size(), 1u);
    EXPECT_EQ(panels.alerts[0].informativeText, "junk.mp3: not a media file") << "the file and its reason";
    EXPECT_EQ(inputs(), std::vector<std::string>{b.string()});
}

TEST_F(IntakeTest, HeaderClicksSortTheListAndMoveTheIndicator) {
    dropOnDropArea({a, b});
    platform::qt::JobTableModel *model = shell->layout().table().model();

    clickHeader(1);  // cFile: the first sort is descending
    EXPECT_EQ(cell(0, 1), QStringLiteral("b.wav"));
    EXPECT_EQ(inputs(), (std::vector<std::string>{b.string(), a.string()}));
    EXPECT_EQ(model->indicator("cFile"), "NSDescendingSortIndicator");
    EXPECT_FALSE(model->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());

    clickHeader(2);  // cDuration, ascending: b (1 s) before a (2 s)
    EXPECT_EQ(cell(0, 1), QStringLiteral("b.wav"));
    EXPECT_EQ(model->indicator("cFile"), "");
    EXPECT_EQ(model->indicator("cDuration"), "NSAscendingSortIndicator");
    clickHeader(2);  // and descending
    EXPECT_EQ(cell(0, 1), QStringLiteral("a.wav"));
    EXPECT_EQ(model->indicator("cDuration"), "NSDescendingSortIndicator");

    clickHeader(0);  // cImage sorts nothing
    EXPECT_EQ(cell(0, 1), QStringLiteral("a.wav"));
    EXPECT_EQ(model->indicator("cImage"), "");
    EXPECT_EQ(model->indicator("cDuration"), "NSDescendingSortIndicator");
}

TEST_F(IntakeTest, AClickInColumnZeroOffersToReplaceThatRowsFile) {
    dropOnDropArea({a, b});
    panels.answers.push_back({platform::ModalResponseOK, {c.string()}});
    clickCell(1, 0);
    ASSERT_EQ(panels.requests.size(), 1u);
    EXPECT_FALSE(panels.requests[0].options.allowsMultipleSelection);
    EXPECT_TRUE(panels.requests[0].options.canChooseFiles);
    EXPECT_FALSE(panels.requests[0].options.canChooseDirectories);
    EXPECT_EQ(controller().curRow(), 1);
    ASSERT_TRUE(guitest::waitFor([&] { return inputs().size() == 2 && inputs()[1] == c.string(); }));
    EXPECT_EQ(cell(1, 1), QStringLiteral("c.flac"));
    EXPECT_EQ(inputs()[0], a.string());

    // Another column only selects the row; below the rows nothing changes.
    clickCell(0, 2);
    EXPECT_EQ(panels.requests.size(), 1u);
    EXPECT_EQ(controller().curRow(), 0);
    guitest::click(w().table->viewport(), QPoint(20, w().table->viewport()->height() - 3));
    EXPECT_EQ(shell->layout().table().clickedRow(), -1);
    EXPECT_EQ(controller().curRow(), 0);
    EXPECT_EQ(panels.requests.size(), 1u);

    // Delete removes the selected row from the list and the table.
    w().deleteButton->click();
    EXPECT_EQ(inputs(), std::vector<std::string>{c.string()});
    EXPECT_EQ(w().table->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, 1), QStringLiteral("c.flac"));
    EXPECT_EQ(controller().curRow(), -1);
}

// The highlight the user moves with the keyboard is the row that a delete
// removes, also after a sort (which keeps the row index).
TEST_F(IntakeTest, TheKeyboardMovesTheHighlightThatDeleteRemoves) {
    dropOnDropArea({a, b, c});
    activate();
    auto selected = [&] { return shell->layout().table().selectedRow(); };
    clickCell(0, 2);
    EXPECT_EQ(controller().curRow(), 0);
    QTest::keyClick(w().table, Qt::Key_Down);
    EXPECT_EQ(controller().curRow(), 1);
    EXPECT_EQ(selected(), 1);

    clickHeader(1);  // by name, descending: c.flac, b.wav, a.wav
    ASSERT_EQ(inputs(), (std::vector<std::string>{c.string(), b.string(), a.string()}));
    EXPECT_EQ(controller().curRow(), 1);
    EXPECT_EQ(selected(), 1) << "the highlight stays on the row a delete removes";

    QTest::keyClick(w().table, Qt::Key_Down);
    EXPECT_EQ(selected(), 2);
    QTest::keyClick(w().table, Qt::Key_Delete);
    EXPECT_EQ(inputs(), (std::vector<std::string>{c.string(), b.string()}));
    EXPECT_EQ(selected(), -1);
    EXPECT_EQ(controller().curRow(), -1);

    QTest::keyClick(w().table, Qt::Key_Up);
    const long highlighted = selected();
    ASSERT_GE(highlighted, 0);
    EXPECT_EQ(controller().curRow(), highlighted);
    QTest::keyClick(w().table, Qt::Key_Backspace);
    EXPECT_EQ(inputs().size(), 1u);
    EXPECT_EQ(w().table->model()->rowCount(), 1);
}

// The keys press the buttons of the state shown, and only those.
TEST_F(IntakeTest, KeysPressTheShownStatesButtons) {
    activate();
    QTest::keyClick(w().window, Qt::Key_Return);  // no convert in the first state
    QTest::keyClick(w().window, Qt::Key_F1);
    EXPECT_EQ(workspace.urls.size(), 1u);
    panels.answers.push_back({platform::ModalResponseOK, {a.string()}});
    QTest::keyClick(w().window, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(panels.requests.size(), 1u);
    EXPECT_TRUE(panels.requests[0].options.allowsMultipleSelection);
    ASSERT_TRUE(guitest::waitFor([&] { return guitest::shownState(shell->layout()) == 2; }));
    activate();

    // In the list view Ctrl+O adds to the list.
    panels.answers.push_back({platform::ModalResponseOK, {b.string()}});
    QTest::keyClick(w().window, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(guitest::waitFor([&] { return controller().jobList().count() == 2; }));
    EXPECT_EQ(inputs(), (std::vector<std::string>{a.string(), b.string()}));
    EXPECT_TRUE(panels.alerts.empty());

    // Return converts: refused until there is an output folder, naming the jobs.
    QTest::keyClick(w().table, Qt::Key_Return);
    ASSERT_EQ(panels.alerts.size(), 1u);
    EXPECT_NE(panels.alerts[0].informativeText.find("a.wav\nb.wav"), std::string::npos) << panels.alerts[0].informativeText;
    QTest::keyClick(w().window, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(panels.alerts.size(), 2u);
    QTest::keyClick(w().window, Qt::Key_F1);
    EXPECT_EQ(workspace.urls.size(), 2u);
    EXPECT_EQ(guitest::shownState(shell->layout()), 2);
}

}  // namespace
