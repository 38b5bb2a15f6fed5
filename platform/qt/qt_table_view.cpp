/*
 * Shows rows owned by a data source in a QTableView and turns clicks, key moves and file drops
 * into calls on that source and on the adapter's actions. The model keeps just the row count, the
 * header indicators and the loaded pixmaps; cell contents are asked for at each request. The
 * widget knows nothing of the source and reports through callbacks that the adapter fills in. When
 * the source's rows change, reloadData or removeRow has to be called, since nothing here polls the
 * count.
 */
#include "platform/qt/qt_table_view.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

#include "platform/qt/app_images.h"
#include "platform/qt/url_paths.h"

namespace platform::qt {

// --- Model ---

JobTableModel::JobTableModel(std::vector<TableColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

// Neither pointer is owned. The source is asked for its row count at once, so it must be ready to
// answer when it is set; a null source empties the table.
void JobTableModel::setSource(TableDataSource *dataSource, TableView *table) {
    dataSource_ = dataSource;
    table_ = table;
    reload();
}

void JobTableModel::reload() {
    beginResetModel();
    // A negative count from the source is taken as 0.
    rows_ = dataSource_ != nullptr ? static_cast<int>(std::max(0L, dataSource_->numberOfRowsInTableView(table_))) : 0;
    endResetModel();
}

// Lowers the cached count without asking the source, which spares the view a full reset. Later
// rows move up by one and their cells are then requested under the new numbers, so the source must
// have dropped its own row by the time the view next reads cells.
void JobTableModel::removeRowAt(int row) {
    if (row < 0 || row >= rows_) return;
    beginRemoveRows(QModelIndex(), row, row);
    --rows_;
    endRemoveRows();
}

int JobTableModel::columnOf(const std::string &identifier) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].identifier == identifier) return static_cast<int>(i);
    return -1;
}

void JobTableModel::setIndicator(const std::string &imageName, const std::string &columnIdentifier) {
    const int column = columnOf(columnIdentifier);
    if (column < 0) return;
    // An empty name takes the indicator away; the signal below makes the header repaint in both
    // cases.
    if (imageName.empty())
        indicators_.erase(columnIdentifier);
    else
        indicators_[columnIdentifier] = imageName;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

std::string JobTableModel::indicator(const std::string &columnIdentifier) const {
    auto found = indicators_.find(columnIdentifier);
    return found != indicators_.end() ? found->second : std::string();
}

// A valid parent is a cell, and cells of a flat table have no children; Qt expects 0 for them.
int JobTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows_; }

int JobTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QPixmap JobTableModel::image(const std::string &name) const {
    auto found = images_.find(name);
    // Each name is looked up once, and the result stays in the cache for the life of the model.
    if (found == images_.end()) found = images_.emplace(name, applicationImage(name)).first;
    return found->second;
}

QVariant JobTableModel::data(const QModelIndex &index, int role) const {
    if (dataSource_ == nullptr || !index.isValid() || index.row() >= rows_ ||
        index.column() >= static_cast<int>(columns_.size()))
        return {};
    // Other roles are turned away before the source is asked, as views request many roles for
    // every cell they paint.
    if (role != Qt::DisplayRole && role != Qt::DecorationRole && role != Qt::ToolTipRole) return {};
    const CellValue cell =
        dataSource_->objectValueForTableColumn(table_, columns_[static_cast<std::size_t>(index.column())].identifier,
                                               index.row());
    // An image name takes precedence over text: such a cell has a decoration but neither display
    // text nor a tooltip. Text cells use the same string for both, so an elided text can be read
    // in full in the tooltip.
    if (!cell.imageName.empty()) return role == Qt::DecorationRole ? QVariant(image(cell.imageName)) : QVariant();
    if (role == Qt::DecorationRole) return {};
    return QString::fromStdString(cell.text);
}

QVariant JobTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const TableColumn &column = columns_[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) return column.title;
    if (role == Qt::DecorationRole) {
        const std::string name = indicator(column.identifier);
        if (!name.empty()) return image(name);
    }
    return {};
}

// --- Widget ---

JobTableWidget::JobTableWidget(QWidget *parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // One stop for Tab: the arrows move inside the table, Tab leaves it.
    setTabKeyNavigation(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDropIndicatorShown(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(false);
    // Qt's own sort arrow stays off; the model supplies indicator images through the header's
    // decoration role.
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
}

void JobTableWidget::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        pressPosition_ = event->position().toPoint();
        pressed_ = true;
    }
    QTableView::mousePressEvent(event);
}

void JobTableWidget::mouseDoubleClickEvent(QMouseEvent *event) {
    // The second click of a double click is a click too.
    if (event->button() == Qt::LeftButton) {
        pressPosition_ = event->position().toPoint();
        pressed_ = true;
    }
    QTableView::mouseDoubleClickEvent(event);
}

// A click is reported on release but located by where the button went down, so moving the mouse in
// between does not change the row. Outside the rows or columns the value is -1.
void JobTableWidget::mouseReleaseEvent(QMouseEvent *event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !pressed_) return;
    // Cleared before the callback, so that an event loop started inside onClick does not find an
    // old press.
    pressed_ = false;
    const int row = rowAt(pressPosition_.y());
    const int logicalColumn = columnAt(pressPosition_.x());
    const long column = logicalColumn < 0 ? -1 : horizontalHeader()->visualIndex(logicalColumn);
    if (onClick) onClick(row, column);
}

// Empty space below the rows counts as the place after the last one: with 3 rows it gives 3.
long JobTableWidget::proposedRowAt(const QPoint &position) const {
    const int row = rowAt(position.y());
    return row >= 0 ? row : (model() != nullptr ? model()->rowCount() : 0);
}

// Accepts a drag only when it carries file paths and the callback answers with a copy. The action
// is set to copy explicitly, because the drag source may have proposed another one.
bool JobTableWidget::validate(QDropEvent *event) {
    if (droppedPaths(event->mimeData()).empty() || !onValidateDrop ||
        onValidateDrop(proposedRowAt(event->position().toPoint())) != DragOperationCopy) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void JobTableWidget::dragEnterEvent(QDragEnterEvent *event) { validate(event); }

// Asked again on every move, since the answer may depend on the row under the pointer.
void JobTableWidget::dragMoveEvent(QDragMoveEvent *event) { validate(event); }

void JobTableWidget::dragLeaveEvent(QDragLeaveEvent *event) { event->accept(); }

void JobTableWidget::dropEvent(QDropEvent *event) {
    std::vector<std::string> paths = droppedPaths(event->mimeData());
    if (paths.empty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Row and paths are taken now, because the event and its mime data are gone when the timer
    // fires. The widget is the timer's context, so the call is dropped if the widget is destroyed
    // first.
    const long row = proposedRowAt(event->position().toPoint());
    // The files are probed (and refused files alerted) once the drag has
    // ended, so that the drag source is not kept waiting on a dialog.
    QTimer::singleShot(0, this, [this, paths = std::move(paths), row]() mutable {
        if (onDrop) onDrop(std::move(paths), row);
    });
}

// --- Adapter ---

QtTableView::QtTableView(JobTableWidget *widget, std::vector<TableColumn> columns, Start start)
    : QtViewAdapter(widget, start), widget_(widget) {
    // The widths are copied out first: the columns are moved into the model, and widths can be set
    // only once the view has a model with those columns.
    std::vector<int> widths;
    for (const TableColumn &column : columns) widths.push_back(column.width);
    // The widget is the model's parent and deletes it; model_ then turns null by itself.
    model_ = new JobTableModel(std::move(columns), widget);
    // This also gives the view a new selection model, so the connection to selectionChanged
    // further down has to come after it.
    widget->setModel(model_);
    for (std::size_t i = 0; i < widths.size(); ++i) widget->setColumnWidth(static_cast<int>(i), widths[i]);
    widget->horizontalHeader()->setStretchLastSection(true);

    // The source hears of a header click before the click action runs. These callbacks hold a
    // plain pointer to the adapter and their connections end with the widget, so the adapter must
    // live for as long as the widget can send events.
    QObject::connect(widget->horizontalHeader(), &QHeaderView::sectionClicked, widget, [this](int section) {
        if (dataSource_ == nullptr || !model_ || section < 0 ||
            section >= static_cast<int>(model_->columns().size()))
            return;
        dataSource_->mouseDownInHeaderOfTableColumn(this, model_->columns()[static_cast<std::size_t>(section)].identifier);
        // The click itself reaches the table's action too, as a click
        // outside every row.
        if (!widget_) return;
        clickedRow_ = -1;
        clickedColumn_ = widget_->horizontalHeader()->visualIndex(section);
        if (clickAction_) clickAction_();
    });
    widget->onClick = [this](long row, long column) {
        clickedRow_ = row;
        clickedColumn_ = column;
        if (clickAction_) clickAction_();
    };
    // Clicks and the arrow, page and home/end keys move the selection.
    QObject::connect(widget->selectionModel(), &QItemSelectionModel::selectionChanged, widget, [this] {
        if (!changingSelection_ && selectionAction_) selectionAction_();
    });
}

void QtTableView::setSelectionAction(std::function<void()> action) { selectionAction_ = std::move(action); }

long QtTableView::selectedRow() const {
    if (!widget_ || widget_->selectionModel() == nullptr) return -1;
    const QModelIndexList rows = widget_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

// A row outside the table clears the selection: with 3 rows, both -1 and 3 do. The selection
// action stays silent either way because of changingSelection_.
void QtTableView::selectRow(long row) {
    if (!widget_ || !model_ || widget_->selectionModel() == nullptr) return;
    changingSelection_ = true;
    if (row < 0 || row >= model_->rowCount()) {
        widget_->selectionModel()->clear();
    } else {
        const QModelIndex index = model_->index(static_cast<int>(row), 0);
        // The current index follows, so that the arrow keys go on from here.
        widget_->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        widget_->scrollTo(index);
    }
    changingSelection_ = false;
}

// The source is not owned, so it must outlive its use here or be replaced with null first.
void QtTableView::setDataSource(TableDataSource *dataSource) {
    dataSource_ = dataSource;
    if (model_) model_->setSource(dataSource, this);
}

void QtTableView::setClickAction(std::function<void()> action) { clickAction_ = std::move(action); }

void QtTableView::registerForFileNameDrops() {
    if (!widget_) return;
    widget_->setAcceptDrops(true);
    // In a scroll area the drag events arrive at the viewport, so it has to accept drops as well
    // as the widget.
    widget_->viewport()->setAcceptDrops(true);
    // Both callbacks read dataSource_ when they run, so the source may be set or replaced after
    // registration. Without one, drops are refused.
    widget_->onValidateDrop = [this](long proposedRow) {
        return dataSource_ != nullptr ? dataSource_->validateDrop(this, proposedRow, DragOperationCopy)
                                      : static_cast<int>(DragOperationNone);
    };
    widget_->onDrop = [this](std::vector<std::string> paths, long row) {
        if (dataSource_ != nullptr) dataSource_->acceptDrop(this, paths, row, DragOperationCopy);
    };
}

void QtTableView::reloadData() {
    if (!model_) return;
    // A model reset drops the selection; the row that was selected is
    // selected again when the table still has it.
    const long selected = selectedRow();
    changingSelection_ = true;
    model_->reload();
    changingSelection_ = false;
    // The selection is restored by row number, not by content: if row 2 was selected, whatever is
    // now in row 2 becomes selected. If the table has become shorter than that, selectRow clears
    // the selection.
    if (selected >= 0) selectRow(selected);
}

// Nothing is batched, as every removeRow notifies the view by itself.
void QtTableView::beginUpdates() {}

// Row numbers refer to the table as earlier removals left it: to remove rows 1 and 3, pass 3 and
// then 1, or 1 and then 2. A selection change caused by the removal is not reported to the
// selection action, so a caller that depends on it has to read selectedRow afterwards.
void QtTableView::removeRow(long row, int /*animation*/) {
    if (!model_) return;
    changingSelection_ = true;
    model_->removeRowAt(static_cast<int>(row));
    changingSelection_ = false;
}

void QtTableView::endUpdates() {}

void QtTableView::setIndicatorImage(const std::string &imageName, const std::string &columnIdentifier) {
    if (model_) model_->setIndicator(imageName, columnIdentifier);
}

}  // namespace platform::qt
