/*
 * Adds a line of element counts under a table and widens its columns as wider values come into
 * view. Changed data, new rows and scrolling all set the same pending flag, so a burst of signals
 * leads to a single widenColumns call once the event loop turns. That call measures just the rows
 * and columns on screen, which keeps its cost tied to the window and not to the table's size.
 */
#include "mainwindow/spreadsheet_view.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "mainwindow/table_model.h"

namespace {

// The first and last logical sections that the header shows; an empty range without any.
std::pair<int, int> shownSections(const QHeaderView* header, int extent) {
    // Both numbers are visual positions, so widenColumns maps them through logicalIndex. The range
    // {0, -1} makes its loops run zero times.
    if (header->count() == 0) {
        return {0, -1};
    }
    const int first = std::max(header->visualIndexAt(0), 0);
    int last = header->visualIndexAt(extent - 1);
    // The sections end before the viewport does: five rows of 20 in a height of 300 have none at
    // 299, so the last one, 4, is used.
    if (last < 0) {
        last = header->count() - 1;
    }
    return {first, last};
}

}  // namespace

SpreadsheetView::SpreadsheetView(QTableView* table, TableModel* model, QBoxLayout* layout)
    : QObject(table), table_(table), model_(model), counts_(new QLabel) {
    counts_->setObjectName(QStringLiteral("spreadsheetCounts"));
    counts_->setContentsMargins(6, 2, 6, 2);
    // The label has no parent yet; the layout gives it one.
    layout->addWidget(counts_);
    // Called once by hand, as the model may have had its counts before the connection below
    // exists.
    showCounts();
    connect(model, &TableModel::elementCountsChanged, this, &SpreadsheetView::showCounts);

    // Values come into view through in-place updates (new rows, changed cells) and scrolls;
    // a model reset is the window's own full fit. One widening per turn of the event loop.
    const auto schedule = [this] {
        if (std::exchange(widenPending_, true)) {
            return;
        }
        QTimer::singleShot(0, this, [this] {
            // Reset before the work, so a signal raised while widening can schedule another turn.
            widenPending_ = false;
            widenColumns();
        });
    };
    connect(model, &QAbstractItemModel::dataChanged, this, schedule);
    connect(model, &QAbstractItemModel::rowsInserted, this, schedule);
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, schedule);
    connect(table->horizontalScrollBar(), &QScrollBar::valueChanged, this, schedule);
}

// Columns only grow. At a width of 80 with the grid shown, a value needing 95 leads to 96, while
// one needing 50 changes nothing. The column range is fixed before the loop, so columns pushed out
// of view by a widening are still measured.
void SpreadsheetView::widenColumns() {
    QHeaderView* header = table_->horizontalHeader();
    const auto [firstRow, lastRow] = shownSections(table_->verticalHeader(), table_->viewport()->height());
    const auto [firstColumn, lastColumn] = shownSections(header, table_->viewport()->width());
    const int grid = table_->showGrid() ? 1 : 0;
    for (int visual = firstColumn; visual <= lastColumn; ++visual) {
        const int column = header->logicalIndex(visual);
        if (column < 0 || header->isSectionHidden(column)) {
            continue;
        }
        // Starts from the header's own need, so a title fits even when no rows are shown.
        int wanted = header->sectionSizeHint(column);
        for (int row = firstRow; row <= lastRow; ++row) {
            const QModelIndex index = model_->index(table_->verticalHeader()->logicalIndex(row), column);
            wanted = std::max(wanted, table_->sizeHintForIndex(index).width() + grid);
        }
        if (wanted > header->sectionSize(column)) {
            header->resizeSection(column, wanted);
        }
    }
}

void SpreadsheetView::showCounts() {
    const std::optional<TableModel::ElementCounts> counts = model_->elementCounts();
    if (!counts) {
        // No node selected leaves the line blank; a node without counts says so.
        counts_->setText(model_->currentNode() < 0 ? QString() : tr("No geometry"));
        return;
    }
    counts_->setText(tr("Points: %1    Vertices: %2    Primitives: %3")
                         .arg(counts->points)
                         .arg(counts->vertices)
                         .arg(counts->primitives));
}
