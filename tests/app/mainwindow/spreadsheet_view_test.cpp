/*
 * Checks that SpreadsheetView widens table columns when longer values come into view, leaves wider
 * columns alone and keeps a line of element counts. Values travel from the cooked node through
 * TableModel to the table, so a cook has to come before the model is told to show or update the
 * node. The tests change the xform's translation or scroll, run the event loop, and compare cell
 * texts measured in the table's font with the column widths.
 */
#include "mainwindow/spreadsheet_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "engine_session.h"
#include "mainwindow/table_model.h"

namespace {

// 2,000 points at the origin but the last ten, which lie at x = -123.4567, moved by an xform.
std::string movedPointsGraph() {
    // The long values sit at the very end because resizeColumnsToContents() measures a limited
    // number of rows, 1000 by default. With 2,000 rows the first fit does not reach them, and the
    // column has to widen on scrolling.
    std::string positions;
    for (int i = 0; i < 2000; ++i) {
        positions += (i == 0 ? "" : ", ") + std::string(i >= 1990 ? "-123.4567,0,0" : "0,0,0");
    }
    return R"({"format": "zorvan.graph", "version": 1, "nodes": [
      {"path": "/obj/geo1", "type": "geo"},
      {"path": "/obj/geo1/points", "type": "box", "geometry": {"points": 2000,
        "attributes": {"point": [{"name": "P", "size": 3, "values": [)" +
           positions + R"(]}]}}},
      {"path": "/obj/geo1/move", "type": "xform",
       "inputs": [{"input": 0, "from": "/obj/geo1/points", "output": 0}]}]})";
}

class SpreadsheetViewTest : public ::testing::Test {
protected:
    SpreadsheetViewTest() : model(engine.id()) {
        EXPECT_TRUE(engine.load(movedPointsGraph()));
        move = engine.find("/obj/geo1/move");
        engine.cook(move);
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(&table);
        table.setModel(&model);
        sheet = new SpreadsheetView(&table, &model, layout);
        host.resize(600, 300);
        host.show();
    }
    // Detaches the table while the model and the view are still alive.
    ~SpreadsheetViewTest() override { table.setModel(nullptr); }

    // Shows the node as the window does: a reset, then the columns fitted to their contents.
    void showNode(int node) {
        model.setNode(node);
        table.resizeColumnsToContents();
        QApplication::processEvents();
    }
    void translate(float x) {
        ZV_NodeInfo info{};
        ASSERT_EQ(zvGetNodeInfo(engine.id(), move, &info), 0);
        std::vector<ZV_ParmInfo> parms(static_cast<size_t>(info.parmCount));
        zvGetParameters(engine.id(), move, parms.data(), 0, info.parmCount);
        for (const ZV_ParmInfo& record : parms) {
            int32_t length = 0;
            zvGetStringBufLength(engine.id(), record.nameHandle, &length);
            std::string name(static_cast<size_t>(length), '\0');
            zvGetString(engine.id(), record.nameHandle, name.data(), length);
            // Comparing through c_str() stops at the first null, so a terminator that the engine
            // copies into the buffer does not spoil the match.
            if (name.c_str() == std::string("t")) {
                // A count of 1 from floatValueStart sets the first component, x, and leaves y and
                // z as they are.
                ASSERT_EQ(zvSetParmFloatValues(engine.id(), move, &x, record.floatValueStart, 1), 0);
            }
        }
        engine.cook(move);
        model.updateCurrentNode();
        QApplication::processEvents();
    }
    // Whether the cell's text fits its column whole: the item view draws it inside the
    // column less the grid line and a text margin on either side.
    bool fits(int row, int column) const {
        const QString text = model.data(model.index(row, column)).toString();
        // For example, with a margin of 3 and a grid line of 1, a text 50 pixels wide needs a
        // column of at least 57.
        const int margin = table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1;
        const int grid = table.showGrid() ? 1 : 0;
        return table.fontMetrics().horizontalAdvance(text) + 2 * margin <= table.columnWidth(column) - grid;
    }
    int firstShownRow() const { return table.verticalHeader()->logicalIndexAt(0); }

    EngineSession engine;
    TableModel model;
    QWidget host;
    // Declared after host and so destroyed before it, which takes the table out of host's
    // children; in the other order host would delete a child that is not on the heap.
    QTableView table;
    SpreadsheetView* sheet = nullptr;
    int move = -1;
};

TEST_F(SpreadsheetViewTest, AnUpdateWidensAColumnWhoseValuesNoLongerFit) {
    showNode(move);
    const int narrow = table.columnWidth(0);
    translate(-0.1666667f);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "-0.166667");
    EXPECT_GT(table.columnWidth(0), narrow);
    for (int row = 0; row < 5; ++row) {
        EXPECT_TRUE(fits(row, 0)) << row;
    }
    // Columns whose values still fit keep their widths.
    EXPECT_TRUE(fits(0, 1));
}

TEST_F(SpreadsheetViewTest, ColumnsNeverNarrow) {
    showNode(move);
    table.setColumnWidth(1, 300);
    translate(-0.1666667f);
    EXPECT_EQ(table.columnWidth(1), 300);
    // The cells go back to short texts, yet the column must still have room for the longer value
    // shown before.
    translate(0.0f);
    EXPECT_GE(table.columnWidth(0), table.fontMetrics().horizontalAdvance("-0.166667"));
}

TEST_F(SpreadsheetViewTest, ScrollingToWiderValuesWidens) {
    showNode(move);
    ASSERT_TRUE(fits(0, 0));
    table.verticalScrollBar()->setValue(table.verticalScrollBar()->maximum());
    QApplication::processEvents();
    // The row at the lowest pixel of the viewport, which must be one of the last ten for the check
    // to mean anything.
    const int row = table.verticalHeader()->logicalIndexAt(table.viewport()->height() - 1);
    ASSERT_GE(row, 1990);
    EXPECT_EQ(model.data(model.index(row, 0)).toString(), "-123.457");
    EXPECT_TRUE(fits(row, 0));
    EXPECT_GT(firstShownRow(), 0);
}

TEST_F(SpreadsheetViewTest, TheCountsLineNamesTheShownElements) {
    QLabel* counts = sheet->countsLine();
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->parentWidget(), &host);
    EXPECT_EQ(counts->text(), "");
    showNode(move);
    EXPECT_EQ(counts->text(), "Points: 2000    Vertices: 0    Primitives: 0");
    // An object node has no geometry of its own and says so, whereas no node at all, -1, leaves
    // the line empty.
    showNode(engine.find("/obj/geo1"));
    EXPECT_EQ(counts->text(), "No geometry");
    showNode(-1);
    EXPECT_EQ(counts->text(), "");
}

}  // namespace
