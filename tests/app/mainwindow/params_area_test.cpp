/*
 * Checks how the parameter area follows the node selection in a full window: there is one entry
 * for each selected node, while a panel widget is built only when its entry is needed in view. The
 * fixture writes a graph of boxes to a temporary file, loads it, enters geo1 and looks up the
 * editor id of each box. The tests change the scene's selection, call settle() before reading the
 * area, and compare its entries and panels before and after. Panels are held in QPointer, so a
 * deleted one reads as null instead of dangling.
 */
#include "mainwindow/params_area.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>

#include "nodeeditor/graphics_view.h"
#include "window_fixture.h"

namespace {

using nodegraph::NodeId;

// geo1 holding a row of boxes, entered, in a shown window of 1600 x 900.
class PanelsTest : public WindowTest {
protected:
    static constexpr int kBoxes = 100;

    void SetUp() override {
        QJsonArray nodes{QJsonObject{{"path", "/obj/geo1"}, {"type", "geo"}, {"parms", QJsonObject{}}}};
        for (int i = 1; i <= kBoxes; ++i) {
            nodes.append(QJsonObject{{"path", QStringLiteral("/obj/geo1/box%1").arg(i)},
                                     {"type", "box"},
                                     {"parms", QJsonObject{}}});
        }
        const QString path = dir.filePath("boxes.zvg");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"format", "zorvan.graph"}, {"version", 1}, {"nodes", nodes}})
                       .toJson(QJsonDocument::Compact));
        // Closing flushes the text to disk before loadGraphFile() opens the same path.
        file.close();
        window.loadGraphFile(path);
        window.sync().onNodeDoubleClicked(idOf("/obj/geo1"));
        window.resize(1600, 900);
        window.show();
        settle();
        for (int i = 1; i <= kBoxes; ++i) {
            // Ids are stored in path order, so boxes[0] is box1 and boxes[99] is box100.
            boxes.push_back(idOf(QStringLiteral("/obj/geo1/box%1").arg(i)));
            ASSERT_NE(boxes.back(), nodegraph::InvalidNodeId);
        }
    }

    NodeId idOf(const QString& path) {
        for (NodeId id : model().allNodeIds()) {
            if (dataModel(id) != nullptr && dataModel(id)->path() == path) {
                return id;
            }
        }
        return nodegraph::InvalidNodeId;
    }

    // Exactly these nodes selected, as a rubber band selects them.
    void select(const std::vector<NodeId>& ids) {
        // Clearing first makes the result independent of the earlier selection. The nodes are then
        // selected one by one, and settle() runs once after the last of them.
        scene().clearSelection();
        for (NodeId id : ids) {
            scene().nodeGraphicsObject(id)->setSelected(true);
        }
        settle();
    }

    ParamsArea& area() { return window.parameterArea(); }

    // The built panels by the editor id of their node.
    QHash<NodeId, QPointer<QWidget>> builtPanels() {
        QHash<NodeId, QPointer<QWidget>> panels;
        const std::vector<ParamsArea::Entry> entries = area().entries();
        for (size_t i = 0; i < entries.size(); ++i) {
            // An entry whose panel has not been built gives null and is left out of the map.
            if (QWidget* panel = area().panelAt(i)) {
                panels.insert(entries[i].editorId, panel);
            }
        }
        return panels;
    }

    void scrollToEnd() {
        for (int i = 0; i < 10; ++i) {
            // The maximum is read afresh in each round, because it can move as panels are built on
            // the way down.
            area().verticalScrollBar()->setValue(area().verticalScrollBar()->maximum());
            settle();
        }
    }

    QTemporaryDir dir;
    std::vector<NodeId> boxes;
};

TEST_F(PanelsTest, AHundredSelectedNodesKeepTheWindowSizeAndScrollThePanels) {
    select(boxes);
    EXPECT_EQ(window.size(), QSize(1600, 900));
    ASSERT_EQ(area().entries().size(), static_cast<size_t>(kBoxes));
    EXPECT_GT(area().verticalScrollBar()->maximum(), 0);
    const qsizetype built = builtPanels().size();
    EXPECT_GE(built, 1);
    // The upper bound is what proves lazy building: with all the boxes selected there are 100
    // entries, but fewer than 100 panels.
    EXPECT_LT(built, kBoxes) << "panels out of view wait until they are scrolled to";
    auto* first = qobject_cast<QScrollArea*>(area().panelAt(0));
    ASSERT_NE(first, nullptr);
    EXPECT_GE(first->height(), first->widget()->sizeHint().height()) << "every row of the panel shows";
    // With several nodes selected, the window's shown node is the one of the last entry.
    EXPECT_EQ(window.sync().shownNode(), engineId(area().entries().back().editorId));

    scrollToEnd();
    ASSERT_NE(area().panelAt(kBoxes - 1), nullptr);
    EXPECT_EQ(area().panelAt(kBoxes - 1)->findChild<QLabel*>("ParmNodePath")->text(),
              dataModel(area().entries().back().editorId)->path());
    EXPECT_EQ(window.size(), QSize(1600, 900));
}

TEST_F(PanelsTest, ASelectionChangeBuildsOnlyThePanelsOfTheNodesThatJoined) {
    select({boxes[0], boxes[1]});
    const QHash<NodeId, QPointer<QWidget>> before = builtPanels();
    ASSERT_EQ(before.size(), 2);

    // Selected directly and not through select(), which would clear the first two nodes and so
    // make them leave the selection.
    scene().nodeGraphicsObject(boxes[2])->setSelected(true);
    scene().nodeGraphicsObject(boxes[3])->setSelected(true);
    settle();
    scrollToEnd();
    const QHash<NodeId, QPointer<QWidget>> joined = builtPanels();
    ASSERT_EQ(joined.size(), 4);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // Equal pointers mean the very same widget was kept, not one rebuilt for the same node.
        EXPECT_EQ(joined.value(it.key()), it.value()) << "a panel of a node that stayed is kept";
    }
    EXPECT_EQ(window.sync().shownNode(), engineId(area().entries().back().editorId));

    scene().nodeGraphicsObject(boxes[0])->setSelected(false);
    settle();
    // The map still has the key for boxes[0]; its QPointer turned null because the widget was
    // deleted.
    EXPECT_TRUE(joined.value(boxes[0]).isNull()) << "the panel of the node that left is gone";
    const QHash<NodeId, QPointer<QWidget>> left = builtPanels();
    EXPECT_EQ(left.size(), 3);
    for (NodeId id : {boxes[1], boxes[2], boxes[3]}) {
        EXPECT_EQ(left.value(id), joined.value(id));
    }

    scene().clearSelection();
    settle();
    EXPECT_TRUE(area().entries().empty());
    EXPECT_EQ(window.sync().shownNode(), -1);
}

TEST_F(PanelsTest, APanelWhoseNodeCameBackAsAnotherEngineNodeIsBuiltAnew) {
    select({boxes[1]});
    // Deleting acts on the selection, so box2 goes. The undo below brings it back, after box1 has
    // been selected and has a panel of its own.
    window.editorView().onDeleteSelectedObjects();
    settle();
    select({boxes[0]});
    const QPointer<QWidget> panel = area().panelAt(0);
    ASSERT_FALSE(panel.isNull());
    scene().undoStack().undo();
    settle();
    const std::vector<ParamsArea::Entry> entries = area().entries();
    ASSERT_EQ(entries.size(), 2u);
    for (size_t i = 0; i < entries.size(); ++i) {
        // An entry must carry the engine id its editor node maps to now; an id kept from before
        // the deletion would tie the panel to a node that no longer exists.
        EXPECT_EQ(entries[i].engineId, engineId(entries[i].editorId)) << "entry " << i;
        if (QWidget* built = area().panelAt(i)) {
            EXPECT_EQ(built->findChild<QLabel*>("ParmNodePath")->text(),
                      dataModel(entries[i].editorId)->path());
        }
    }
    // If the earlier widget was deleted, data() is null and the first entry must have a built
    // panel; if it still lives, the first entry must not be using it.
    EXPECT_NE(area().panelAt(0), panel.data());
}

}  // namespace
