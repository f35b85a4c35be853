// The window's spreadsheet: the counts line under the table and the columns that follow an
// in-place update of the shown node.
#include <zorvan.h>

#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <string>
#include <vector>

#include "engine/capi.h"
#include "mainwindow/table_model.h"
#include "mainwindow/ui_mainwindow.h"
#include "window_fixture.h"

namespace {

class SpreadsheetWindowTest : public WindowTest {};

TEST_F(SpreadsheetWindowTest, CountsAndColumnsFollowTheShownNode) {
    const auto ids = enterGeoWith({"box", "xform"});
    wire(ids[0], 0, ids[1], 0);
    window.resize(1600, 900);
    window.show();
    ASSERT_TRUE(window.selectNodeByPath("/obj/geo1/xform1"));
    settle();
    auto* counts = window.form().spreadsheetTab->findChild<QLabel*>("spreadsheetCounts");
    ASSERT_NE(counts, nullptr);
    const unsigned session = engine().getSession();
    const int xform = engineId(ids[1]);
    ZV_PartInfo part{};
    ASSERT_EQ(zvGetPartInfo(session, xform, 0, &part), 0);
    EXPECT_EQ(counts->text(), QString("Points: %1    Vertices: %2    Primitives: %3")
                                  .arg(part.pointCount)
                                  .arg(part.vertexCount)
                                  .arg(part.faceCount));

    // Moving the box by a sixth gives every position six digits.
    ZV_NodeInfo info{};
    ASSERT_EQ(zvGetNodeInfo(session, xform, &info), 0);
    std::vector<ZV_ParmInfo> parms(static_cast<size_t>(info.parmCount));
    zvGetParameters(session, xform, parms.data(), 0, info.parmCount);
    const float sixth = -0.1666667f;
    for (const ZV_ParmInfo& record : parms) {
        if (CApi(session).text(record.nameHandle) == "t") {
            ASSERT_EQ(zvSetParmFloatValues(session, xform, &sixth, record.floatValueStart, 1), 0);
        }
    }
    engine().cookNode(xform);
    window.spreadsheet().updateCurrentNode();
    settle();
    QTableView* table = window.form().geometrySpreadsheetTable;
    const TableModel& model = window.spreadsheet();
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    for (int row = 0; row < 4; ++row) {
        const QString text = model.data(model.index(row, 0)).toString();
        EXPECT_GE(text.size(), 8) << text.toStdString();
        EXPECT_LE(table->fontMetrics().horizontalAdvance(text) + 2 * margin, table->columnWidth(0) - 1)
            << text.toStdString();
    }
}

// A node cooked only upstream of the display node, by the load's own cooks, shows its own
// primitives: the quadrilaterals of its connectivity, not the triangles of a default cook.
TEST_F(SpreadsheetWindowTest, AnUpstreamNodeShowsItsOwnPrimitives) {
    window.loadGraphFile(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../examples/graphs/first.zvg"));
    ASSERT_TRUE(window.selectNodeByPath("/obj/geo1/box1"));
    TableModel& model = window.spreadsheet();
    model.setOwner(BaseTableModel::Primitives);
    model.updateCurrentNode();
    ZV_PartInfo part{};
    ASSERT_EQ(zvGetPartInfo(engine().getSession(), window.sync().shownNode(), 0, &part), ZV_RESULT_SUCCESS);
    EXPECT_EQ(part.faceCount, 54);
    EXPECT_EQ(part.vertexCount, 216);
    EXPECT_EQ(model.rowCount(), 54);
}

}  // namespace
