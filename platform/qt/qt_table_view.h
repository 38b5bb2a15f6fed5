// The job table: a QTableView whose model asks the platform data source for
// its rows and cells, forwards header clicks, single clicks and drops of
// files, and shows the sort indicator images the logic sets.
#pragma once

#include <QAbstractTableModel>
#include <QPixmap>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/qt_view.h"
#include "platform/table_view.h"

namespace platform::qt {

struct TableColumn {
    std::string identifier;
    QString title;
    int width = 100;
};

class JobTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    JobTableModel(std::vector<TableColumn> columns, QObject *parent);

    void setSource(TableDataSource *dataSource, TableView *table);
    // Asks the data source again for the row count; every cell is asked anew.
    void reload();
    void removeRowAt(int row);
    void setIndicator(const std::string &imageName, const std::string &columnIdentifier);
    std::string indicator(const std::string &columnIdentifier) const;
    const std::vector<TableColumn> &columns() const { return columns_; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QPixmap image(const std::string &name) const;
    int columnOf(const std::string &identifier) const;

    std::vector<TableColumn> columns_;
    TableDataSource *dataSource_ = nullptr;
    TableView *table_ = nullptr;
    int rows_ = 0;  // as the data source last said, less the rows removed since
    std::map<std::string, std::string> indicators_;  // column -> image name
    mutable std::map<std::string, QPixmap> images_;
};

// The widget: reports every single click with the row and column under it,
// and takes drops of files.
class JobTableWidget : public QTableView {
    Q_OBJECT
public:
    explicit JobTableWidget(QWidget *parent = nullptr);

    std::function<void(long row, long column)> onClick;
    std::function<int(long proposedRow)> onValidateDrop;  // DragOperation
    std::function<void(std::vector<std::string> paths, long row)> onDrop;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    long proposedRowAt(const QPoint &position) const;
    bool validate(QDropEvent *event);

    QPoint pressPosition_;
    bool pressed_ = false;
};

class QtTableView : public QtViewAdapter<TableView> {
public:
    QtTableView(JobTableWidget *widget, std::vector<TableColumn> columns, Start start = Start::AttachedToParent);

    void setDataSource(TableDataSource *dataSource) override;
    void setClickAction(std::function<void()> action) override;
    void setSelectionAction(std::function<void()> action) override;
    long selectedRow() const override;
    void selectRow(long row) override;
    void registerForFileNameDrops() override;
    void reloadData() override;
    void beginUpdates() override;
    void removeRow(long row, int animation) override;
    void endUpdates() override;
    long clickedRow() const override { return clickedRow_; }
    long clickedColumn() const override { return clickedColumn_; }
    void setIndicatorImage(const std::string &imageName, const std::string &columnIdentifier) override;

    JobTableWidget *tableWidget() const { return widget_; }
    JobTableModel *model() const { return model_; }

private:
    QPointer<JobTableWidget> widget_;
    QPointer<JobTableModel> model_;
    TableDataSource *dataSource_ = nullptr;
    std::function<void()> clickAction_;
    std::function<void()> selectionAction_;
    // Set while this adapter changes the selection itself: only the user's
    // changes reach the selection action.
    bool changingSelection_ = false;
    long clickedRow_ = -1;
    long clickedColumn_ = -1;
};

}  // namespace platform::qt
