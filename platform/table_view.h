// The job table: a table view that asks a data source for its cells.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/views.h"

namespace platform {

class TableView;

// What a cell shows: a text, or an application image named by imageName.
struct CellValue {
    std::string text;
    std::string imageName;  // non-empty: the cell shows this image instead of text
    bool operator==(const CellValue &) const = default;
};

// Drag operation offered for a drop.
enum DragOperation : int { DragOperationNone = 0, DragOperationCopy = 1 };

// Row removal animation: fade.
inline constexpr int TableViewAnimationEffectFade = 1;

// Data source and delegate of a table; columns are told apart by identifier.
class TableDataSource {
public:
    virtual ~TableDataSource() = default;
    virtual long numberOfRowsInTableView(TableView *table) = 0;
    virtual CellValue objectValueForTableColumn(TableView *table, const std::string &columnIdentifier,
                                                long row) = 0;
    virtual void mouseDownInHeaderOfTableColumn(TableView *table, const std::string &columnIdentifier) = 0;
    // A drag of file names moves over the table.
    virtual int validateDrop(TableView *table, long proposedRow, int proposedOperation) = 0;
    // File names dropped on the table, in the drag's order.
    virtual bool acceptDrop(TableView *table, const std::vector<std::string> &paths, long row,
                            int operation) = 0;
};

class TableView : public View {
public:
    virtual void setDataSource(TableDataSource *dataSource) = 0;
    // setTarget:/setAction: in one: called on every single click in the table.
    virtual void setClickAction(std::function<void()> action) = 0;
    // Called whenever the user moves the selected row, with the mouse or the
    // keyboard; not for selectRow nor for a reload that clears the selection.
    virtual void setSelectionAction(std::function<void()> action) = 0;
    // The selected row; -1 when none.
    virtual long selectedRow() const = 0;
    // Selects the row and scrolls it into view; -1 (or a row past the end)
    // clears the selection.
    virtual void selectRow(long row) = 0;
    // Accept drops of file names (handed to the data source's acceptDrop).
    virtual void registerForFileNameDrops() = 0;
    // Ask the data source again for the row count and every visible cell.
    // The selected row stays selected when it is still in the table.
    virtual void reloadData() = 0;
    virtual void beginUpdates() = 0;
    virtual void removeRow(long row, int animation) = 0;
    virtual void endUpdates() = 0;
    // Row and column of the click that sent the action; -1 outside any.
    virtual long clickedRow() const = 0;
    virtual long clickedColumn() const = 0;
    // Shows the named header image ("NSAscendingSortIndicator" or
    // "NSDescendingSortIndicator") in the column's header; empty removes it.
    virtual void setIndicatorImage(const std::string &imageName, const std::string &columnIdentifier) = 0;
};

}  // namespace platform
