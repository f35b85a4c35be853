// What the geometry spreadsheet's view does beyond its model: a column widens when a value
// that an in-place update or a scroll brings into view no longer fits (widths never narrow,
// so widths the user set stay), and a line under the table gives the element counts.
#pragma once

#include <QObject>

class QBoxLayout;
class QLabel;
class QTableView;
class TableModel;

class SpreadsheetView : public QObject {
    Q_OBJECT

public:
    // A child of table, which shows model; the counts line goes at the end of layout.
    SpreadsheetView(QTableView* table, TableModel* model, QBoxLayout* layout);

    QLabel* countsLine() const { return counts_; }
    // Widens every column whose visible cells or header no longer fit.
    void widenColumns();

private:
    void showCounts();

    QTableView* table_;
    TableModel* model_;
    QLabel* counts_;
    bool widenPending_ = false;
};
