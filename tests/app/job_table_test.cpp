// The job table: cells, header sort, clicks, deletion and drops, with both
// job arrays in step throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "tests/app/harness.h"
#include "tests/app/media.h"
#include "tests/support/media_fixtures.h"

namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

// Three jobs whose names, durations and input folders sort differently:
// by character code B.wav < a.wav < b.wav; by duration b < B < a; by folder
// a (A) < B (M) < b (Z).
class Table : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<fixtures::TempDir>();
        const std::vector<std::tuple<const char *, const char *, double>> made = {
            {"M", "B.wav", 2.0}, {"Z", "b.wav", 1.0}, {"A", "a.wav", 3.0}};
        for (const auto &[folder, name, seconds] : made) {
            fs::create_directory(*dir_ / folder);
            const fs::path file = *dir_ / folder / name;
            ASSERT_TRUE(fixtures::makeTone(file, seconds));
            files_.push_back(file.string());
        }
    }
    static void TearDownTestSuite() { dir_.reset(); files_.clear(); }

    void SetUp() override { w.add(files_); }
    Paths names() { return w.table.column(app::kColumnFile); }

    static inline std::unique_ptr<fixtures::TempDir> dir_;
    static inline Paths files_;
    fakes::Window w;
};

TEST_F(Table, CellsShowNameDurationOutputFolderAndTheImage) {
    EXPECT_EQ(names(), (Paths{"B.wav", "b.wav", "a.wav"}));
    EXPECT_EQ(w.table.column(app::kColumnDuration), (Paths{"00:00:02.000", "00:00:01.000", "00:00:03.000"}));
    EXPECT_EQ(w.table.column(app::kColumnPath),
              (Paths{(*dir_ / "M").string(), (*dir_ / "Z").string(), (*dir_ / "A").string()}));
    EXPECT_EQ(w.table.column(app::kColumnImage), Paths(3, "image:red_pic"));
    EXPECT_EQ(w.table.column("cOther"), Paths(3, "xx"));
    w.log.clear();
    EXPECT_EQ(w.c().numberOfRowsInTableView(&w.table), 3);
    EXPECT_TRUE(w.log.contains("count:3"));
}

TEST_F(Table, HeaderClicksSortBothListsWithIndicatorsAndAlternatingDirection) {
    w.chooseFolder(dir_->path().string());  // every row shows the same output folder
    struct Step {
        const char *column;
        Paths order;
        std::map<std::string, std::string> indicators;
        bool nextAscending;
    };
    const std::vector<Step> steps = {
        {app::kColumnFile, {"b.wav", "a.wav", "B.wav"}, {{"cFile", "NSDescendingSortIndicator"}}, true},
        {app::kColumnDuration, {"b.wav", "B.wav", "a.wav"}, {{"cDuration", "NSAscendingSortIndicator"}}, false},
        {app::kColumnDuration, {"a.wav", "B.wav", "b.wav"}, {{"cDuration", "NSDescendingSortIndicator"}}, true},
        {app::kColumnImage, {"a.wav", "B.wav", "b.wav"}, {{"cDuration", "NSDescendingSortIndicator"}}, true},
        // By input folder, though every row shows the same output folder.
        {app::kColumnPath, {"a.wav", "B.wav", "b.wav"}, {{"cPath", "NSAscendingSortIndicator"}}, false},
        {app::kColumnPath, {"b.wav", "B.wav", "a.wav"}, {{"cPath", "NSDescendingSortIndicator"}}, true},
        {app::kColumnFile, {"B.wav", "a.wav", "b.wav"}, {{"cFile", "NSAscendingSortIndicator"}}, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.column);
        const int reloads = w.table.reloads;
        w.c().mouseDownInHeaderOfTableColumn(&w.table, step.column);
        EXPECT_EQ(names(), step.order);
        EXPECT_EQ(w.table.indicators, step.indicators);
        EXPECT_EQ(w.c().sortAscending(), step.nextAscending);
        EXPECT_TRUE(w.listInStep());
        // Each output name still belongs to its row's input.
        for (const auto &node : w.c().jobList().nodeArray())
            EXPECT_EQ(fs::path(node.outputFile).stem(), fs::path(node.inputFile).stem());
        EXPECT_EQ(w.table.reloads - reloads, std::string(step.column) == app::kColumnImage ? 0 : 1);
        if (std::string(step.column) != app::kColumnImage) {
            EXPECT_EQ(w.c().identifierList(), Paths{step.column});
        }
    }
    EXPECT_TRUE(w.log.contains("column index:cImage"));
    EXPECT_TRUE(w.log.contains("old:cPath cur:cFile"));
}

TEST(TableEmpty, SortingAnEmptyListShowsTheIndicatorAndFlips) {
    fakes::Window w;
    w.c().mouseDownInHeaderOfTableColumn(&w.table, app::kColumnFile);
    EXPECT_TRUE(w.c().jobList().empty());
    EXPECT_EQ(w.table.indicators.at("cFile"), "NSDescendingSortIndicator");
    EXPECT_TRUE(w.c().sortAscending());
}

TEST_F(Table, ClicksSelectRowsAndColumnZeroOpensTheReplacePanel) {
    struct Click {
        long row, column;
        int64_t curRow;
        int panels;
    };
    const std::vector<Click> clicks = {
        {2, 1, 2, 0}, {-1, 0, 2, 0}, {-1, 3, 2, 0}, {1, 2, 1, 0}, {2, 0, 2, 1}, {0, 0, 0, 2},
    };
    const int before = w.panels.sheetsBegun;
    for (const Click &click : clicks) {
        SCOPED_TRACE(testing::Message() << "click " << click.row << "," << click.column);
        w.table.click(click.row, click.column);
        EXPECT_EQ(w.c().curRow(), click.curRow);
        EXPECT_EQ(w.panels.sheetsBegun - before, click.panels);
    }
}

TEST_F(Table, DeleteRemovesTheClickedRowFromBothListsOnce) {
    w.log.clear();
    w.c().action_delete_row();  // no row clicked yet
    EXPECT_TRUE(w.log.contains("delete row:-1"));
    EXPECT_EQ(w.c().jobList().count(), 3u);
    EXPECT_TRUE(w.table.removedRows.empty());

    w.c().mouseDownInHeaderOfTableColumn(&w.table, app::kColumnFile);  // b, a, B
    w.table.click(1, 1);
    w.c().action_delete_row();
    EXPECT_EQ(names(), (Paths{"b.wav", "B.wav"}));
    EXPECT_TRUE(w.listInStep());
    EXPECT_EQ(w.table.removedRows, (std::vector<std::pair<long, int>>{{1, platform::TableViewAnimationEffectFade}}));
    EXPECT_EQ(w.table.beginUpdatesCalls, 1);
    EXPECT_EQ(w.table.endUpdatesCalls, 1);
    EXPECT_EQ(w.c().curRow(), -1);

    w.c().action_delete_row();  // right after a delete: nothing
    EXPECT_EQ(w.c().jobList().count(), 2u);

    w.table.click(1, 1);
    w.c().action_delete_row();
    w.table.click(0, 1);
    w.c().action_delete_row();
    EXPECT_TRUE(w.c().jobList().empty());
    // A row index left from the longer list removes nothing.
    w.table.click(1, 1);
    w.c().action_delete_row();
    EXPECT_EQ(w.table.removedRows.size(), 3u);
    // The list view stays, with an empty table.
    EXPECT_EQ(w.shownState(), &w.secondView);
}

// Whatever moves the highlight or keeps curRow, the highlighted row is the
// one a delete removes.
TEST_F(Table, TheHighlightedRowIsTheOneADeleteRemoves) {
    EXPECT_TRUE(static_cast<bool>(w.table.selectionAction));
    struct Step {
        const char *what;
        std::function<void()> act;
        int64_t row;
    };
    const std::vector<Step> steps = {
        {"arrow keys to row 2", [&] { w.table.userSelects(2); }, 2},
        {"highlight cleared", [&] { w.table.userSelects(-1); }, 2},
        {"sort: curRow keeps its index", [&] { w.c().mouseDownInHeaderOfTableColumn(&w.table, app::kColumnFile); }, 2},
        {"click below the rows", [&] { w.table.click(-1, 1); }, 2},
        {"output folder chosen", [&] { w.chooseFolder(dir_->path().string()); }, 2},
        {"files added", [&] { w.add({}); }, 2},
        {"arrow up", [&] { w.table.userSelects(1); }, 1},
        {"click on row 0", [&] { w.table.click(0, 2); }, 0},
        {"arrow down", [&] { w.table.userSelects(1); }, 1},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(w.c().curRow(), step.row);
        EXPECT_EQ(w.table.selected, step.row);
    }
    const std::string highlighted = names()[1];
    w.c().action_delete_row();
    const Paths left = names();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(std::count(left.begin(), left.end(), highlighted), 0);
    EXPECT_TRUE(w.listInStep());
    EXPECT_EQ(w.table.selected, -1) << "nothing is highlighted after a delete";
}

TEST(TableDrops, ValidationOffersCopyAndDropsAreAccepted) {
    fakes::Window w;
    EXPECT_EQ(w.c().validateDrop(&w.table, 5, 0), platform::DragOperationCopy);
    EXPECT_EQ(w.c().validateDrop(&w.table, -1, 2), platform::DragOperationCopy);
    EXPECT_TRUE(w.log.contains("drag"));
    EXPECT_TRUE(w.c().acceptDrop(&w.table, {media::files().junk}, 0, 0));  // refused, still accepted
    EXPECT_TRUE(w.log.contains("accept array:(\"" + media::files().junk + "\")"));
    EXPECT_EQ(w.alertCount("refused_file"), 1u);
}

}  // namespace
