// The real window by keyboard and through the accessibility interface that
// screen readers read: the Tab order of the list view, the focus at the
// start of each state, resizing the list, and a name and role for every
// control.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>

#include "desktop/main_window_layout.h"
#include "desktop/shell.h"
#include "tests/gui/gui_support.h"
#include "tests/support/media_fixtures.h"

namespace fs = std::filesystem;

namespace {

class KeyboardTest : public guitest::WindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixtures::makeTone(dir / "a.wav", 1.0));
        ASSERT_TRUE(fixtures::makeTone(dir / "b.wav", 1.0));
    }
    void showList() {
        start();
        w().window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w().window));
        guitest::dropFiles(w().dropArea, {dir / "a.wav", dir / "b.wav"});
        ASSERT_TRUE(guitest::waitFor([&] { return guitest::shownState(shell->layout()) == 2; }));
        ASSERT_TRUE(guitest::activate(w().window));
    }
    fixtures::TempDir dir;
};

// Tab goes through every control of the list view in the order it is read,
// the table is one stop (the arrows move inside it), and Shift+Tab goes back.
TEST_F(KeyboardTest, TabReachesEveryControlOfTheListInOrder) {
    showList();
    const auto &w = this->w();
    ASSERT_TRUE(guitest::waitFor([&] { return QApplication::focusWidget() == w.table; }))
        << "the table has the keyboard when the list is shown";
    const std::vector<QWidget *> order = {w.table, w.addMoreButton, w.addMoreFolderButton, w.deleteButton,
                                          w.folderButton, w.slider1, w.moreQualityButton, w.helpButtons[1],
                                          w.resetButton, w.preferencesButton, w.convertButton};
    QTest::keyClick(w.table, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), w.table) << "the arrows stay in the table";
    for (std::size_t i = 1; i <= order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i % order.size()]) << "Tab " << i;
    }
    for (std::size_t i = order.size(); i-- > 0;) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "Shift+Tab to " << i;
    }
    // Every command's key is in its tooltip.
    for (QPushButton *b : {w.addMoreButton, w.deleteButton, w.convertButton, w.preferencesButton, w.helpButtons[1]})
        EXPECT_TRUE(b->toolTip().contains(QLatin1Char('('))) << b->objectName().toStdString();
    EXPECT_EQ(w.convertButton->toolTip(), QStringLiteral("Convert (Return)"));
}

// The list view grows with the window, never below its default; the file
// names take the width, and the size comes back in the next run.
TEST_F(KeyboardTest, TheListGrowsWithTheWindowAndKeepsItsSize) {
    showList();
    const auto &w = this->w();
    EXPECT_EQ(w.window->minimumSize(), QSize(600, 383));
    const int nameWidth = w.table->horizontalHeader()->sectionSize(1);
    w.window->resize(900, 600);
    ASSERT_TRUE(guitest::waitFor([&] { return w.secondView->size() == QSize(900, 600); }));
    EXPECT_EQ(w.secondView->geometry().topLeft(), QPoint(0, 0));
    EXPECT_GE(w.table->horizontalHeader()->sectionSize(1), nameWidth + 250);
    w.resetButton->click();
    EXPECT_EQ(w.window->size(), QSize(480, 345));
    shell.reset();

    EXPECT_EQ(QSettings(settingsFile(), QSettings::IniFormat).value("window/listSize").toString(),
              QStringLiteral("900 600"));
    showList();
    EXPECT_EQ(this->w().window->size(), QSize(900, 600));
}

std::string nameOf(QWidget *widget) {
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(widget);
    return access != nullptr ? access->text(QAccessible::Name).toStdString() : std::string();
}

// Every control a user reaches has a name and a role a screen reader can
// say; the drop area's name is words only, a slider tells its rate in words.
TEST_F(KeyboardTest, EveryControlHasAnAccessibleNameAndRole) {
    showList();
    const auto &w = this->w();
    for (QWidget *view : {w.firstView, w.secondView, w.thirdView}) {
        for (QWidget *control : view->findChildren<QWidget *>()) {
            if (control->focusPolicy() == Qt::NoFocus && !qobject_cast<QProgressBar *>(control)) continue;
            if (control->parentWidget() != nullptr && qobject_cast<QAbstractScrollArea *>(control->parentWidget()))
                continue;  // the table's own viewport
            if (control->inherits("QHeaderView") || control->inherits("QScrollBar")) continue;
            QAccessibleInterface *access = QAccessible::queryAccessibleInterface(control);
            ASSERT_NE(access, nullptr) << control->objectName().toStdString();
            EXPECT_FALSE(access->text(QAccessible::Name).trimmed().isEmpty())
                << control->metaObject()->className() << " " << control->objectName().toStdString();
            EXPECT_NE(access->role(), QAccessible::NoRole) << control->objectName().toStdString();
        }
    }
    EXPECT_EQ(nameOf(w.dropArea), "Drop area: drop audio or video files here");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w.table)->role(), QAccessible::Table);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w.indicator)->role(), QAccessible::ProgressBar);
    QAccessibleInterface *slider = QAccessible::queryAccessibleInterface(w.slider1);
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(slider->text(QAccessible::Description), QStringLiteral("320 kbit/s"));
    w.slider1->setValue(1);
    EXPECT_EQ(slider->text(QAccessible::Description), QStringLiteral("192 kbit/s"));
    // The table's columns are named by their headers.
    QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(w.table)->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columnCount(), 5);
    EXPECT_EQ(table->columnDescription(1), QStringLiteral("File"));
    EXPECT_EQ(table->columnDescription(3), QStringLiteral("Output Folder"));
    EXPECT_EQ(table->columnDescription(4), QStringLiteral("Output Name"));
}

}  // namespace
