/*
 * Runs the network layout of the main window end to end: a small graph with fractional node
 * positions is written to a temporary directory, loaded, laid out by button, slot or start-up
 * option, and the positions are read back from the editor model. The fixture enters geo1 after
 * loading, because the layout acts on the shown network. Nodes are addressed by path, the only
 * name the graph file gives them. Snapshots of all positions are taken before and after, so a
 * stray move in another network is noticed too.
 */
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>
#include <cmath>
#include <optional>

#include "mainwindow/app_startup.h"
#include "mainwindow/startup_options.h"
#include "mainwindow/ui_mainwindow.h"
#include "nodeeditor/graphics_view.h"
#include "window_fixture.h"

namespace {

using nodegraph::InvalidNodeId;
using nodegraph::NodeId;
using nodegraph::NodeRole;

// geo1 holds box1 -> xform1 -> xform2 -> merge1 <- sphere1 and the subnetwork sub1 with box2,
// placed at fractional positions.
constexpr const char* networkText = R"({"format": "zorvan.graph", "version": 1, "nodes": [
    {"path": "/obj/geo1", "type": "geo", "parms": {}},
    {"path": "/obj/geo1/box1", "type": "box", "parms": {}},
    {"path": "/obj/geo1/xform1", "type": "xform", "parms": {},
     "inputs": [{"input": 0, "from": "/obj/geo1/box1", "output": 0}]},
    {"path": "/obj/geo1/xform2", "type": "xform", "parms": {},
     "inputs": [{"input": 0, "from": "/obj/geo1/xform1", "output": 0}]},
    {"path": "/obj/geo1/sphere1", "type": "sphere", "parms": {}},
    {"path": "/obj/geo1/merge1", "type": "merge", "parms": {},
     "inputs": [{"input": 0, "from": "/obj/geo1/xform2", "output": 0},
                {"input": 1, "from": "/obj/geo1/sphere1", "output": 0}]},
    {"path": "/obj/geo1/sub1", "type": "subnet", "parms": {}},
    {"path": "/obj/geo1/sub1/box2", "type": "box", "parms": {}}],
  "ui": {"positions": {"/obj/geo1": [10.5, 20.5], "/obj/geo1/box1": [13.25, 7.75],
    "/obj/geo1/xform1": [300.5, -40.25], "/obj/geo1/xform2": [-120.125, 260.5],
    "/obj/geo1/sphere1": [510.75, 33.5], "/obj/geo1/merge1": [90.5, 400.25],
    "/obj/geo1/sub1": [700.25, 100.5], "/obj/geo1/sub1/box2": [55.5, 66.25]}}})";

// The file lives in the caller's directory and is removed with it, so dir must outlast each use of
// the returned path.
QString writeNetwork(const QTemporaryDir& dir) {
    const QString path = dir.filePath("network.zvg");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(networkText);
    }
    return path;
}

NodeId idOf(MainWindow& window, const QString& path) {
    // Searches the nodes of all networks, not just the shown one. An id without a NodeDataModel is
    // passed over, and a path that matches nothing gives InvalidNodeId.
    for (NodeId id : window.editorModel().allNodeIds()) {
        auto* node = window.editorModel().modelOf<NodeDataModel>(id);
        if (node != nullptr && node->path() == path) {
            return id;
        }
    }
    return InvalidNodeId;
}

// Keyed by path and not by node id, so that snapshots from two different windows can be compared.
QHash<QString, QPointF> positionsByPath(MainWindow& window) {
    QHash<QString, QPointF> positions;
    for (NodeId id : window.editorModel().allNodeIds()) {
        if (auto* node = window.editorModel().modelOf<NodeDataModel>(id)) {
            positions.insert(node->path(), window.editorModel().nodeData(id, NodeRole::Position).toPointF());
        }
    }
    return positions;
}

// Accepts direct children of geo1 only. /obj/geo1 fails for want of the trailing slash and
// /obj/geo1/sub1/box2 is excluded, while /obj/geo1/sub1 itself passes.
bool inGeo1(const QString& path) {
    return path.startsWith("/obj/geo1/") && !path.startsWith("/obj/geo1/sub1/");
}

class LayoutWindowTest : public WindowTest {
protected:
    // Entering geo1 must follow the load, since id() finds the node only once it exists.
    void openNetwork() {
        window.loadGraphFile(writeNetwork(dir));
        settle();
        window.sync().onNodeDoubleClicked(id("/obj/geo1"));
        settle();
    }

    NodeId id(const QString& path) { return idOf(window, path); }
    QPointF position(const QString& path) {
        return model().nodeData(id(path), NodeRole::Position).toPointF();
    }

    QRectF networkBounds(const QString& network) {
        QRectF bounds;
        for (NodeId node : model().allNodeIds()) {
            NodeDataModel* data = dataModel(node);
            // Dropping the last path section leaves the parent: /obj/geo1/box1 gives /obj/geo1,
            // but /obj/geo1/sub1/box2 gives /obj/geo1/sub1 and is not counted.
            if (data != nullptr && data->path().section('/', 0, -2) == network) {
                bounds = bounds.united(scene().nodeGraphicsObject(node)->sceneBoundingRect());
            }
        }
        return bounds;
    }

    QRectF visibleScene() {
        nodegraph::GraphicsView& view = window.editorView();
        // Mapping a rectangle to the scene yields a polygon, so its bounding rectangle is taken to
        // compare it with node bounds.
        return view.mapToScene(view.viewport()->rect()).boundingRect();
    }

    QTemporaryDir dir;
};

TEST_F(LayoutWindowTest, OnlyTheShownNetworkMovesToWholeNumbersInLayers) {
    openNetwork();
    // A wire out of the shown network stays out of the layout.
    const nodegraph::ConnectionId outward{id("/obj/geo1/box1"), 0, id("/obj/geo1/sub1/box2"), 0};
    model().addConnection(outward);
    ASSERT_TRUE(model().connectionExists(outward));
    const QHash<QString, QPointF> before = positionsByPath(window);
    window.form().graphLayoutBtn->click();
    const QHash<QString, QPointF> after = positionsByPath(window);

    // Nodes outside geo1, geo1 itself among them, must keep their exact fractions. Each coordinate
    // inside geo1 starts with a fraction, so a whole-number result cannot equal the old position.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QPointF now = after.value(it.key());
        if (!inGeo1(it.key())) {
            EXPECT_EQ(now, it.value()) << qPrintable(it.key());
            continue;
        }
        EXPECT_NE(now, it.value()) << qPrintable(it.key());
        EXPECT_EQ(now.x(), std::round(now.x())) << qPrintable(it.key());
        EXPECT_EQ(now.y(), std::round(now.y())) << qPrintable(it.key());
    }
    // The top layer sits at the old topmost y (-40.25); the source sphere1 one layer above merge1.
    EXPECT_EQ(position("/obj/geo1/box1").y(), -40);
    // Layers are 90 apart, so the chain runs -40, 50, 140, 230.
    EXPECT_EQ(position("/obj/geo1/xform1").y(), 50);
    EXPECT_EQ(position("/obj/geo1/xform2").y(), 140);
    EXPECT_EQ(position("/obj/geo1/sphere1").y(), 140);
    EXPECT_EQ(position("/obj/geo1/merge1").y(), 230);
    // The wire from box1 leads to a node inside sub1, not to sub1, so sub1 counts as unwired and
    // shares the top layer.
    EXPECT_EQ(position("/obj/geo1/sub1").y(), -40);
    // The chain's single ports line up: its wires are vertical.
    EXPECT_EQ(position("/obj/geo1/xform1").x(), position("/obj/geo1/box1").x());
    EXPECT_EQ(position("/obj/geo1/xform2").x(), position("/obj/geo1/box1").x());
}

TEST_F(LayoutWindowTest, EachPressIsOneUndoStepThatRestoresTheExactPositions) {
    openNetwork();
    QUndoStack& stack = scene().undoStack();
    // Later counts are relative to this one, so commands already on the stack do not matter.
    const int steps = stack.count();
    const QHash<QString, QPointF> before = positionsByPath(window);
    window.onLayoutNetwork();
    ASSERT_EQ(stack.count(), steps + 1);
    EXPECT_EQ(stack.text(stack.count() - 1), "Layout Network");
    const QHash<QString, QPointF> laidOut = positionsByPath(window);
    // The network is already laid out here, yet the second press must still add its own step.
    window.onLayoutNetwork();
    EXPECT_EQ(stack.count(), steps + 2);
    EXPECT_EQ(stack.text(stack.count() - 1), "Layout Network");

    stack.undo();
    // Positions are compared without tolerance: the first undo gives back the result of the first
    // press, the second undo the fractions from the file.
    EXPECT_EQ(positionsByPath(window), laidOut);
    stack.undo();
    EXPECT_EQ(positionsByPath(window), before);
    stack.redo();
    EXPECT_EQ(positionsByPath(window), laidOut);
}

TEST_F(LayoutWindowTest, UndoSkipsNodesDeletedSince) {
    openNetwork();
    const QHash<QString, QPointF> before = positionsByPath(window);
    window.onLayoutNetwork();
    // Deleting through the model adds no undo command, so the layout is still the top of the stack
    // and the undo below reverts it, not the deletion.
    ASSERT_TRUE(model().deleteNode(id("/obj/geo1/xform2")));
    scene().undoStack().undo();
    const QHash<QString, QPointF> after = positionsByPath(window);
    EXPECT_FALSE(after.contains("/obj/geo1/xform2"));
    // Walks the positions left after the undo, because the earlier snapshot still holds xform2.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        EXPECT_EQ(it.value(), before.value(it.key())) << qPrintable(it.key());
    }
}

TEST_F(LayoutWindowTest, LaidOutPositionsReachTheGraphFile) {
    openNetwork();
    window.onLayoutNetwork();
    const QString saved = dir.filePath("saved.zvg");
    ASSERT_TRUE(window.document().saveGraphFile(saved));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject positions =
        QJsonDocument::fromJson(file.readAll()).object().value("ui").toObject().value("positions").toObject();
    // Whole numbers survive the trip through JSON text unchanged, so the stored pair can be
    // compared exactly with the model.
    for (const QString& path : {QStringLiteral("/obj/geo1/box1"), QStringLiteral("/obj/geo1/merge1")}) {
        const QJsonArray stored = positions.value(path).toArray();
        EXPECT_EQ(QPointF(stored.at(0).toDouble(), stored.at(1).toDouble()), position(path))
            << qPrintable(path);
    }
}

TEST_F(LayoutWindowTest, SingleNodeStaysWhereItWas) {
    const auto ids = enterGeoWith({"box"});
    // y must round from 56.6 to 57. x has to be whole and within 1 of 123.4, so both 123 and 124
    // pass.
    model().setNodeData(ids[0], NodeRole::Position, QPointF(123.4, 56.6));
    window.onLayoutNetwork();
    const QPointF now = model().nodeData(ids[0], NodeRole::Position).toPointF();
    EXPECT_EQ(now.y(), 57);
    EXPECT_EQ(now.x(), std::round(now.x()));
    EXPECT_LE(std::abs(now.x() - 123.4), 1.0);
}

TEST_F(LayoutWindowTest, EmptyNetworkPushesNothing) {
    enterGeoWith({});
    // Counted after geo1 was created and entered, so only a command from the layout itself could
    // change the number.
    const int steps = scene().undoStack().count();
    window.onLayoutNetwork();
    EXPECT_EQ(scene().undoStack().count(), steps);
}

TEST_F(LayoutWindowTest, ViewScrollsOnlyWhenTheNetworkIsNotAllVisible) {
    window.resize(1600, 1000);
    window.show();
    openNetwork();
    window.onLayoutNetwork();
    nodegraph::GraphicsView& view = window.editorView();
    // Visible, but off the centre that a scroll would choose.
    const QRectF laidOut = networkBounds("/obj/geo1");
    view.centerOn(laidOut.center());
    // Centring leaves half of the free space on each side, so a shift by a quarter moves the
    // network off centre and keeps it in view. With 1600 visible and a network 800 wide, 400 is
    // free on each side; a shift of 200 leaves 200 on the nearer one.
    const QSizeF margin = (visibleScene().size() - laidOut.size()) / 4;
    ASSERT_GT(margin.width(), 1);
    ASSERT_GT(margin.height(), 1);
    view.centerOn(laidOut.center() + QPointF(margin.width(), margin.height()));
    settle();
    const QRectF visible = visibleScene();
    window.onLayoutNetwork();
    // Checks the precondition of the next line: the newly laid out network still fits the old
    // view, so no scroll is due.
    ASSERT_TRUE(visible.contains(networkBounds("/obj/geo1")));
    EXPECT_EQ(visibleScene(), visible);

    // Moves the whole network far out of view, which leaves the layout no choice but to scroll.
    for (const QString& path : positionsByPath(window).keys()) {
        if (inGeo1(path)) {
            model().setNodeData(id(path), NodeRole::Position, position(path) + QPointF(8000, 6000));
        }
    }
    ASSERT_FALSE(visibleScene().intersects(networkBounds("/obj/geo1")));
    window.onLayoutNetwork();
    const QRectF bounds = networkBounds("/obj/geo1");
    EXPECT_TRUE(visibleScene().contains(bounds.center()));
    // The view scrolls in whole pixels, so its centre can miss the exact one slightly.
    EXPECT_NEAR(visibleScene().center().x(), bounds.center().x(), 2);
    EXPECT_NEAR(visibleScene().center().y(), bounds.center().y(), 2);
}

TEST_F(LayoutWindowTest, LayoutOptionRunsOnTheSelectedNodesNetwork) {
    // The selected node lies inside geo1, so selecting it has to show geo1 before the layout runs.
    // Otherwise /obj would be laid out and geo1 would lose its fractional position.
    const StartupOptions options =
        parseStartupOptions({"ZorvanBuilder", "--layout", writeNetwork(dir), "--select", "/obj/geo1/xform1"});
    ASSERT_TRUE(options.layout);
    scheduleStartup(window, options);
    settle();
    EXPECT_EQ(window.form().graphPathComboBox->currentText(), "/obj/geo1");
    EXPECT_EQ(scene().undoStack().text(scene().undoStack().count() - 1), "Layout Network");
    EXPECT_EQ(position("/obj/geo1"), QPointF(10.5, 20.5));
    EXPECT_EQ(position("/obj/geo1/xform1").y(), 50);
}

TEST(LayoutWindows, TwoWindowsLayOutTheSameFileIdentically) {
    QTemporaryDir dir;
    const QString file = writeNetwork(dir);
    // Empty in the first run, which stores its positions; the second run compares with them.
    std::optional<QHash<QString, QPointF>> first;
    for (int run = 0; run < 2; ++run) {
        MainWindow window;
        window.setBatchMode(true);
        window.loadGraphFile(file);
        // Selecting merge1 also shows its network, which takes the place of the double click in
        // the fixture.
        ASSERT_TRUE(window.selectNodeByPath("/obj/geo1/merge1"));
        window.onLayoutNetwork();
        const QHash<QString, QPointF> positions = positionsByPath(window);
        if (first) {
            EXPECT_EQ(positions, *first);
        } else {
            first = positions;
        }
    }
}

}  // namespace
