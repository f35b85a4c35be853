/*
 * Checks the table that TableModel builds from a cooked node. setOwner() picks whether rows stand
 * for points, vertices, primitives or the single detail row, and setNode() fills the table, with
 * attribute components as columns followed by groups. The fixture loads and cooks a small graph
 * whose values are written out below, so headers and cells can be compared exactly. The later
 * tests attach signal spies to tell a full reset from inserted or removed rows and from values
 * changed in place.
 */
#include "mainwindow/table_model.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QSignalSpy>
#include <string>
#include <vector>

#include "engine_session.h"

namespace {

// Four points with P, a colour Cd, a 16-float M and a string name; two faces of 3 and
// 4 vertices; point group "top" {0, 2} and primitive group "quads" {1}.
const char* const attributeGraph = R"({"format": "zorvan.graph", "version": 1, "nodes": [
  {"path": "/obj/geo1", "type": "geo"},
  {"path": "/obj/geo1/shape", "type": "box", "geometry": {
    "points": 4,
    "attributes": {"point": [
      {"name": "P", "size": 3, "values": [0,0,0, 1,0,0, 1,1,0, 0,1,0]},
      {"name": "Cd", "size": 3, "typeinfo": "color", "values": [1,0,0, 0,1,0, 0,0,1, 0.5,0.25,0.125]},
      {"name": "M", "size": 16, "values": [
        0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
        0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]},
      {"name": "name", "type": "string", "values": ["a", "b", "c", "d"]},
      {"name": "id", "type": "int", "values": [7, 8, 9, 10]}]},
    "primitives": [{"counts": [3, 4], "vertices": [0, 1, 2, 0, 1, 2, 3]}],
    "groups": {"point": [{"name": "top", "elements": [0, 2]}],
               "primitive": [{"name": "quads", "elements": [1]}]}},
   "flags": {"display": true}}
]})";

class TableModelTest : public ::testing::Test {
protected:
    TableModelTest() : model(engine.id()) {
        EXPECT_TRUE(engine.load(attributeGraph));
        shape = engine.find("/obj/geo1/shape");
        engine.cook(shape);
    }

    QStringList headers() const {
        QStringList texts;
        for (int c = 0; c < model.columnCount(); ++c) {
            texts << model.headerData(c, Qt::Horizontal).toString();
        }
        return texts;
    }

    QString cell(int row, int column) const { return model.data(model.index(row, column)).toString(); }

    // Finds the parameter by name, since its record holds only a string handle, and writes its
    // first integer. The caller still has to cook the node and update the model. A failed
    // assertion here leaves this helper but not the test that called it.
    void setInt(int node, const std::string& parm, int32_t value) {
        ZV_NodeInfo info{};
        ASSERT_EQ(zvGetNodeInfo(engine.id(), node, &info), 0);
        std::vector<ZV_ParmInfo> parms(static_cast<size_t>(info.parmCount));
        zvGetParameters(engine.id(), node, parms.data(), 0, info.parmCount);
        for (const ZV_ParmInfo& record : parms) {
            int32_t length = 0;
            zvGetStringBufLength(engine.id(), record.nameHandle, &length);
            std::string name(static_cast<size_t>(length), '\0');
            zvGetString(engine.id(), record.nameHandle, name.data(), length);
            // c_str() ends the text at the first null, so a terminator counted in the length does
            // not break the comparison.
            if (name.c_str() == parm) {
                ASSERT_EQ(zvSetParmIntValues(engine.id(), node, &value, record.intValueStart, 1), 0);
                return;
            }
        }
        // Reached when no record matched, so a misspelt name fails the test instead of silently
        // changing nothing.
        FAIL() << "no parameter " << parm;
    }

    void show(BaseTableModel::AttributesOwner owner) {
        // The owner comes first, so that setNode() already works with the wanted kind of rows.
        model.setOwner(owner);
        model.setNode(shape);
    }

    // Declared before the model, whose constructor needs the session id; it is also destroyed
    // after the model.
    EngineSession engine;
    TableModel model;
    int shape = -1;
};

TEST_F(TableModelTest, PointColumnsOnePerComponentThenGroups) {
    show(BaseTableModel::Points);
    ASSERT_EQ(model.rowCount(), 4);
    // Columns follow the order of the attributes in the graph: P takes 0 to 2, Cd 3 to 5, M 6 to
    // 21, name 22, id 23, and the group top comes last at 24. The tests below use these numbers. A
    // colour gets the suffixes r, g, b, and the 16-float attribute gets an index in brackets.
    QStringList expected = {"P.x", "P.y", "P.z", "Cd.r", "Cd.g", "Cd.b"};
    for (int i = 0; i < 16; ++i) {
        expected << QStringLiteral("M[%1]").arg(i);
    }
    expected << "name"
             << "id"
             << "top";
    EXPECT_EQ(headers(), expected);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::ToolTipRole).toString(), "Cd (3 components)");
    EXPECT_EQ(model.headerData(6, Qt::Horizontal, Qt::ToolTipRole).toString(), "M (16 components)");
    // An attribute with a single component has just its name as tooltip, without a count.
    EXPECT_EQ(model.headerData(22, Qt::Horizontal, Qt::ToolTipRole).toString(), "name");
    EXPECT_EQ(model.headerData(24, Qt::Horizontal, Qt::ToolTipRole).toString(), "Point group top");
    EXPECT_TRUE(model.headerData(24, Qt::Horizontal, Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(model.headerData(2, Qt::Vertical).toString(), "2");
}

TEST_F(TableModelTest, ValuesAndAlignment) {
    show(BaseTableModel::Points);
    EXPECT_EQ(cell(1, 0), "1");
    EXPECT_EQ(cell(3, 3), "0.5");
    EXPECT_EQ(cell(3, 5), "0.125");
    // Column 6 is M[0], so 6 + 15 is M[15], the last of the matrix values of point 0.
    EXPECT_EQ(cell(0, 6 + 15), "15");
    EXPECT_EQ(cell(2, 22), "c");
    EXPECT_EQ(cell(3, 23), "10");
    // A group column holds membership as 1 or 0: point 0 is in top, point 1 is not.
    EXPECT_EQ(model.data(model.index(0, 24)).toInt(), 1);
    EXPECT_EQ(model.data(model.index(1, 24)).toInt(), 0);
    const auto alignment = [&](int column) {
        return model.data(model.index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    EXPECT_EQ(alignment(22), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(alignment(0), Qt::AlignRight | Qt::AlignVCenter);
    // Rows run from 0 to 3, so row 4 is one past the end and gives an invalid value.
    EXPECT_FALSE(model.data(model.index(4, 0)).isValid());
}

TEST_F(TableModelTest, VerticesAreLabelledByFaceAndShowTheirPoint) {
    show(BaseTableModel::Vertices);
    ASSERT_EQ(model.rowCount(), 7);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Point");
    QStringList labels;
    QStringList points;
    for (int row = 0; row < 7; ++row) {
        labels << model.headerData(row, Qt::Vertical).toString();
        points << cell(row, 0);
    }
    // A label is the face, then the corner within it, and the corner starts again at 0 for each
    // face: the 3 corners of face 0 fill rows 0 to 2, so row 3 is 1:0.
    EXPECT_EQ(labels, (QStringList{"0:0", "0:1", "0:2", "1:0", "1:1", "1:2", "1:3"}));
    // The cells name the point a vertex refers to, so points shared by both faces appear twice.
    EXPECT_EQ(points, (QStringList{"0", "1", "2", "0", "1", "2", "3"}));
}

TEST_F(TableModelTest, PrimitivesDetailAndNoNode) {
    show(BaseTableModel::Primitives);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(headers(), (QStringList{"Vertices", "quads"}));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), "Primitive group quads");
    // The group quads holds element 1, which is the second face.
    EXPECT_EQ(model.data(model.index(1, 1)).toInt(), 1);
    show(BaseTableModel::Detail);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(headers(), (QStringList{"Points", "Vertices", "Primitives"}));
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), "0");
    // With no node, rows, columns and headers all go, even the single detail row that had a header
    // just before.
    model.setNode(-1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
}

TEST_F(TableModelTest, ElementsAreListedWithoutAttributes) {
    // Two faces of 3 and 4 vertices over four points with nothing but their positions.
    ASSERT_TRUE(engine.load(R"({"format": "zorvan.graph", "version": 1, "nodes": [
      {"path": "/obj/geo1", "type": "geo"},
      {"path": "/obj/geo1/bare", "type": "box", "geometry": {"points": 4,
        "attributes": {"point": [{"name": "P", "size": 3, "values": [0,0,0, 1,0,0, 1,1,0, 0,1,0]}]},
        "primitives": [{"counts": [3, 4], "vertices": [0, 1, 2, 0, 1, 2, 3]}]}}]})"));
    const int bare = engine.find("/obj/geo1/bare");
    engine.cook(bare);
    const auto column = [&](int c) {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row) {
            texts << cell(row, c);
        }
        return texts;
    };
    struct Case {
        BaseTableModel::AttributesOwner owner;
        QStringList headers;
        QStringList firstColumn;
    };
    // The built-in columns must stand even when the owner has no attributes or groups, or the
    // elements could not be listed at all.
    for (const Case& c : {Case{BaseTableModel::Vertices, {"Point"}, {"0", "1", "2", "0", "1", "2", "3"}},
                          Case{BaseTableModel::Primitives, {"Vertices"}, {"3", "4"}},
                          Case{BaseTableModel::Detail, {"Points", "Vertices", "Primitives"}, {"4"}}}) {
        model.setOwner(c.owner);
        model.setNode(bare);
        EXPECT_EQ(headers(), c.headers) << c.owner;
        EXPECT_EQ(column(0), c.firstColumn) << c.owner;
        EXPECT_EQ(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                  Qt::AlignRight | Qt::AlignVCenter);
    }
    // The loop ended on the detail case, so the model still shows it: 3 + 4 = 7 vertices and 2
    // primitives.
    EXPECT_EQ(cell(0, 1), "7");
    EXPECT_EQ(cell(0, 2), "2");
}

TEST_F(TableModelTest, ElementCountsFollowTheShownGeometry) {
    QSignalSpy changes(&model, &TableModel::elementCountsChanged);
    // The shape is already cooked, but the counts belong to the node shown, and none has been set
    // yet.
    EXPECT_FALSE(model.elementCounts().has_value());
    show(BaseTableModel::Points);
    ASSERT_TRUE(model.elementCounts().has_value());
    EXPECT_EQ(*model.elementCounts(), (TableModel::ElementCounts{4, 7, 2}));
    EXPECT_EQ(changes.count(), 1);
    // Another owner of the same geometry: the same counts, announced once only.
    show(BaseTableModel::Primitives);
    EXPECT_EQ(changes.count(), 1);
    // An object node has no cooked geometry of its own.
    model.setNode(engine.find("/obj/geo1"));
    EXPECT_FALSE(model.elementCounts().has_value());
    EXPECT_EQ(changes.count(), 2);
    // The counts were already absent for the object node, yet the signal fires again: no node is a
    // different state from a node without geometry. Repeating -1 below changes nothing and stays
    // silent.
    model.setNode(-1);
    EXPECT_FALSE(model.elementCounts().has_value());
    EXPECT_EQ(changes.count(), 3);
    model.setNode(-1);
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(TableModelTest, RecookedCountsUpdateTheDetailInPlace) {
    const int geo = engine.find("/obj/geo1");
    const int grid = engine.create(geo, "grid", "grid1");
    engine.cook(grid);
    model.setOwner(BaseTableModel::Detail);
    model.setNode(grid);
    const QString before = cell(0, 0);
    // The spies are attached after the first setNode(), so the changes made by that call are not
    // counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // More grid rows mean more points, but the detail table keeps its one row and its columns, so
    // a single dataChanged is enough.
    setInt(grid, "rows", 30);
    engine.cook(grid);
    model.updateCurrentNode();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changed.count(), 1);
    // Proves that the cook really changed the count; without it the signal checks could pass on
    // stale values.
    EXPECT_NE(cell(0, 0), before);
    EXPECT_EQ(cell(0, 0), QString::number(model.elementCounts()->points));
}

TEST_F(TableModelTest, SameColumnsChangeRowsWithoutReset) {
    const int geo = engine.find("/obj/geo1");
    const int grid = engine.create(geo, "grid", "grid1");
    const int box = engine.create(geo, "box", "box1");
    const int xform = engine.create(geo, "xform", "xform1");
    // Rewires input 0 of the same xform, recooks it and shows it again, so the row count changes
    // while the columns stay alike.
    const auto feed = [&](int source) {
        ASSERT_EQ(zvConnectNodeInput(engine.id(), xform, 0, source, 0), 0);
        engine.cook(xform);
        model.setNode(xform);
    };
    feed(grid);
    const int gridRows = model.rowCount();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
    feed(box);
    const int boxRows = model.rowCount();
    // The row checks below depend on the box having fewer points than the grid: going to it must
    // remove the surplus rows in one step, and going back must insert them in one step.
    ASSERT_LT(boxRows, gridRows);
    EXPECT_EQ(removes.count(), 1);
    feed(grid);
    EXPECT_EQ(inserts.count(), 1);
    EXPECT_EQ(model.rowCount(), gridRows);
    EXPECT_EQ(resets.count(), 0);
    // The shape has further attributes, such as Cd and M, so its columns differ and the model has
    // to reset.
    model.setNode(shape);
    EXPECT_EQ(resets.count(), 1);
}

}  // namespace
