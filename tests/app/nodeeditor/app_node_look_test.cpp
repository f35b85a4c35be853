// The application's node look over a real engine session: geometry, the painter's
// display band, halo and error badge, and the node icons.
#include <gtest/gtest.h>
#include <zorvan.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <memory>

#include "engine/main_engine.h"
#include "engine/node_model_context.h"
#include "engine/node_types.h"
#include "nodeeditor/app_node_geometry.h"
#include "nodeeditor/app_node_painter.h"
#include "nodeeditor/app_style.h"
#include "nodeeditor/basic_graphics_scene.h"
#include "nodeeditor/connection_graphics_object.h"
#include "nodeeditor/data_flow_graph_model.h"
#include "nodeeditor/node_graphics_object.h"

using namespace nodegraph;

namespace {

// The display band's blue (0, 168, 255), also under the node item's opacity.
bool bandBlue(const QColor& c) {
    // The limits leave room for blending. At 80 percent over black the band becomes about (0, 134,
    // 204) and still passes, while the halo's (75, 110, 175) fails on red and greys fail on the
    // gap between green and red.
    return c.blue() > 150 && c.red() < 60 && c.green() > c.red() + 60;
}

// Runs the node geometry and painter in a plain graphics scene without a window. Tests add
// operators inside one geo node, then either ask the geometry for numbers or render a small image
// and probe single pixels.
class AppNodeLook : public ::testing::Test {
protected:
    void SetUp() override {
        auto registry = std::make_shared<nodegraph::NodeDelegateModelRegistry>();
        // The node types receive the address of the context while its engine and graph are still
        // to be set. Both must be filled in before the first addNode below.
        registerNodeTypes(*registry, &models);
        engine.initEngine();
        models.engine = &engine;
        graph = std::make_unique<nodegraph::DataFlowGraphModel>(registry);
        models.graph = graph.get();
        scene = std::make_unique<nodegraph::BasicGraphicsScene>(*graph);
        scene->setOrientation(Qt::Vertical);
        // Geometry and painter are installed before the first node, so no item is laid out or
        // drawn with the scene's defaults.
        scene->setNodeGeometry(std::make_unique<zorvanNodeGeometry>(*graph));
        scene->setNodePainter(std::make_unique<zorvanNodePainter>());
        geo = graph->addNode("geo");
        // Makes geo the engine's current network, so the operators the tests add are created
        // inside it.
        engine.setCurrentNetwork(graph->modelOf<NodeDataModel>(geo)->nodeId());
    }

    void TearDown() override {
        // The scene refers to the graph and must go first. The engine and the context are members
        // and outlive both.
        scene.reset();
        graph.reset();
    }

    nodegraph::NodeId add(const char* type, QPointF at) {
        const nodegraph::NodeId id = graph->addNode(type);
        graph->setNodeData(id, nodegraph::NodeRole::Position, at);
        return id;
    }

    int engineId(nodegraph::NodeId id) { return graph->modelOf<NodeDataModel>(id)->nodeId(); }

    // The scene around origin, one pixel per scene unit.
    QImage render(QPointF origin) {
        // Source and target have the same size, so a scene point p lands on pixel p minus origin:
        // with origin (-50, -40), a node at (0, 0) has its corner at pixel (50, 40). The fill is
        // needed because a new QImage holds undefined pixels.
        QImage image(200, 120, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        scene->render(&painter, QRectF(0, 0, 200, 120), QRectF(origin, QSizeF(200, 120)));
        return image;
    }

    const zorvanNodeGeometry& geometry() {
        // The unchecked cast holds because SetUp installs this very type; a test that swaps the
        // geometry must not call it.
        return static_cast<const zorvanNodeGeometry&>(scene->nodeGeometry());
    }

    MainEngine engine;
    NodeModelContext models;
    std::unique_ptr<nodegraph::DataFlowGraphModel> graph;
    std::unique_ptr<nodegraph::BasicGraphicsScene> scene;
    nodegraph::NodeId geo = nodegraph::InvalidNodeId;
};

TEST_F(AppNodeLook, EveryNodeIsOneSizeWithPortsCentredAboveAndBelow) {
    const nodegraph::NodeId box = add("box", {});
    const nodegraph::NodeId xform = add("xform", {});
    const nodegraph::NodeId merge = add("merge", {});
    for (const nodegraph::NodeId id : {geo, box, xform, merge}) {
        EXPECT_EQ(geometry().size(id), QSize(100, 34));
    }
    // Ports sit at half the width, 8.5 outside the box: above at -8.5 and below at 34 + 8.5 =
    // 42.5. PortType::None gives the zero point.
    EXPECT_EQ(geometry().portPosition(xform, nodegraph::PortType::In, 0), QPointF(50, -8.5));
    EXPECT_EQ(geometry().portPosition(xform, nodegraph::PortType::Out, 0), QPointF(50, 42.5));
    EXPECT_EQ(geometry().portPosition(xform, nodegraph::PortType::None, 0), QPointF(0, 0));
    // Ten merge inputs, 8.2 apart around the middle.
    EXPECT_NEAR(geometry().portPosition(merge, nodegraph::PortType::In, 0).x(), 50 - 4.5 * 8.2, 1e-9);
    // Ten ports have nine gaps, 73.8 in all, so the first and last lie 36.9 from the middle, at
    // 13.1 and 86.9.
    EXPECT_NEAR(geometry().portPosition(merge, nodegraph::PortType::In, 9).x(), 50 + 4.5 * 8.2, 1e-9);
    // This point is about 2.1 from the port's centre and hits. The next one lies on the box's top
    // edge, 8.5 away, and misses.
    EXPECT_EQ(geometry().checkPortHit(xform, nodegraph::PortType::In, QPointF(52, -8)), 0u);
    EXPECT_EQ(geometry().checkPortHit(xform, nodegraph::PortType::In, QPointF(50, 0)),
              nodegraph::InvalidPortIndex);
}

TEST_F(AppNodeLook, TheBoundsCoverBadgePortsAndName) {
    const nodegraph::NodeId box = add("box", {});
    EXPECT_EQ(geometry().label(box), QStringLiteral("box1"));
    const QRectF bounds = geometry().boundingRect(box);
    // The badge's diameter is 0.64 * 34 = 21.76; with 6 more for spacing the bounds begin at
    // -27.76.
    EXPECT_NEAR(bounds.left(), -(0.64 * 34 + 6), 1e-9);
    EXPECT_NEAR(bounds.top(), -18.22, 1e-9);
    // The same margin of 18.22 is added above and below, which makes 34 + 2 * 18.22.
    EXPECT_NEAR(bounds.height(), 34 + 36.44, 1e-9);
    EXPECT_GT(bounds.right(), 100 + 16);
    // The name starts 10 to the right of the box, which is why the right bound must lie well
    // beyond 100.
    EXPECT_EQ(geometry().captionPosition(box).x(), 110);
    // The 7 by 7 handle fills the lower right corner: 93 + 7 = 100 and 27 + 7 = 34.
    EXPECT_EQ(geometry().resizeHandleRect(box), QRect(93, 27, 7, 7));
}

TEST_F(AppNodeLook, SubnetInputNamesStandWholeAboveTheirBoxesClearOfTheirNeighbours) {
    const nodegraph::NodeId subnet = add("subnet", {0, 0});
    const std::vector<int> inputs = engine.subnetInputs(engineId(subnet));
    ASSERT_EQ(inputs.size(), 4u);
    // Adopted and placed as the window places a new subnetwork's inputs, 180 apart.
    std::vector<nodegraph::NodeId> ids;
    for (size_t i = 0; i < inputs.size(); ++i) {
        // The engine has already made these inputs with the subnetwork, so editor nodes are bound
        // to the existing ids instead of being created. The positions come out at x = -270, -90,
        // 90 and 270.
        ids.push_back(models.adopt(inputs[i], QStringLiteral("subnetinput")));
        graph->setNodeData(ids.back(), nodegraph::NodeRole::Position,
                           QPointF((static_cast<double>(i) - 1.5) * 180, -160));
    }
    const QFontMetricsF metrics(zorvanNodeGeometry::labelFont());
    for (size_t i = 0; i < ids.size(); ++i) {
        const QString name = geometry().label(ids[i]);
        EXPECT_EQ(name, QStringLiteral("Sub-Network Input #%1").arg(i + 1));
        const zorvanNodeGeometry::LabelPlace place = geometry().labelPlace(ids[i]);
        EXPECT_LE(place.rect.bottom(), 0) << "above the box";
        // Lays out the name with the place's own size and flags. Text that does not fit makes the
        // returned rectangle larger than the place, which the next two checks catch.
        const QRectF needed = metrics.boundingRect(QRectF(QPointF(), place.rect.size()), place.flags, name);
        EXPECT_LE(needed.width(), place.rect.width() + 1e-9) << "the whole name fits its place";
        EXPECT_LE(needed.height(), place.rect.height() + 1e-9) << "the whole name fits its place";
        EXPECT_TRUE(geometry().boundingRect(ids[i]).contains(place.rect));
        if (i > 0) {
            const QPointF offset(180, 0);
            const QRectF previous = geometry().labelPlace(ids[i - 1]).rect;
            // Places are relative to their own node. The previous node stands 180 to the left, so
            // its rectangle is shifted by -180 to compare the names, and the next box is put at
            // +180 to compare it with the previous name.
            EXPECT_FALSE(previous.translated(-offset).intersects(place.rect)) << "names apart";
            EXPECT_FALSE(previous.intersects(QRectF(offset, QSizeF(100, 34)))) << "clear of the next box";
        }
    }
    // Other nodes keep their name to the right of the box.
    const QRectF beside = geometry().labelPlace(add("box", {0, 300})).rect;
    // 110 is the box's width plus 10, and 17 is half its height, so the name is centred beside the
    // box.
    EXPECT_EQ(beside.left(), 110);
    EXPECT_EQ(beside.center().y(), 17);

    // The name is drawn above the box: grey text pixels there, none right of it.
    const nodegraph::NodeId first = ids.front();
    const QPointF at = graph->nodeData(first, nodegraph::NodeRole::Position).toPointF();
    // Puts the box's corner at pixel (50, 80), which leaves the 80 rows above it for the name.
    const QImage image = render(at + QPointF(-50, -80));
    auto labelPixels = [&image](QRect area) {
        int count = 0;
        // QRect's bottom and right are the last pixels inside, so the loops include them: the area
        // starting at x = 160 with width 40 ends at 199, the image's last column.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts a pixel that is bright enough and has nearly equal red and blue, so the
                // black background and bluish pixels are left out.
                count += c.red() > 60 && std::abs(c.red() - c.blue()) < 10 ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_GT(labelPixels(QRect(20, 10, 160, 64)), 20);
    // This is where a name beside the box would start: the box ends at pixel 150, plus 10.
    EXPECT_EQ(labelPixels(QRect(160, 80, 40, 34)), 0);
}

TEST_F(AppNodeLook, OnlyTheDisplayNodeShowsBandAndHalo) {
    const nodegraph::NodeId shown = add("box", {0, 0});
    const nodegraph::NodeId other = add("sphere", {0, 200});
    ASSERT_EQ(engine.setNodeDisplay(engineId(shown)), ZV_RESULT_SUCCESS);
    // A square of side 99 around the box's centre (50, 17). It is the same for both nodes, so the
    // area does not depend on the display flag; only what is painted there does.
    const QRectF expected(0.5, -32.5, 99, 99);
    EXPECT_EQ(scene->nodePainter().underlayRect(*scene->nodeGraphicsObject(shown)), expected);
    EXPECT_EQ(scene->nodePainter().underlayRect(*scene->nodeGraphicsObject(other)), expected);

    const QImage displayed = render({-50, -40});
    // Adding 50 and 40 turns node coordinates into pixels, so this probes x = 95 of the 100 wide
    // box at half height.
    EXPECT_TRUE(bandBlue(displayed.pixelColor(50 + 95, 40 + 17)));
    EXPECT_FALSE(bandBlue(displayed.pixelColor(50 + 70, 40 + 17))) << "the band is only the right end";
    EXPECT_EQ(displayed.pixelColor(50 + 50, 40 - 25), QColor(75, 110, 175)) << "outer halo above the box";
    // The second node lies 200 lower, and so does this origin, so the same pixels probe the same
    // spots of the other node.
    const QImage plain = render({-50, 160});
    EXPECT_FALSE(bandBlue(plain.pixelColor(50 + 95, 40 + 17)));
    EXPECT_EQ(plain.pixelColor(50 + 50, 40 - 25), QColor(Qt::black));
}

TEST_F(AppNodeLook, ACookErrorGetsARedBadge) {
    const nodegraph::NodeId xform = add("xform", {0, 0});
    const nodegraph::NodeId box = add("box", {0, 200});
    // Brings the engine's cook messages into the models before painting. The xform has nothing
    // wired to its input and reports level 2, while the box needs no input.
    graph->modelOf<NodeDataModel>(xform)->refreshFromEngine();
    graph->modelOf<NodeDataModel>(box)->refreshFromEngine();
    ASSERT_EQ(graph->modelOf<NodeDataModel>(xform)->cookMessageLevel(), 2);
    const QImage image = render({-50, -40});
    const double r = 0.32 * 34;
    // The badge's centre is 3 plus its radius of 10.88 left of the box, at pixel x = 36.12. The
    // probe is 6 further left, at x = 30, still inside the badge.
    const QColor badge = image.pixelColor(static_cast<int>(50 - 3 - r - 6), 40 + 17);
    EXPECT_GT(badge.red(), 2 * badge.green()) << "red under the node's opacity";
    const QColor clean = render({-50, 160}).pixelColor(static_cast<int>(50 - 3 - r - 6), 40 + 17);
    // The extra 10 lets a black pixel pass, where 0 < 0 would fail.
    EXPECT_LT(clean.red(), 2 * clean.green() + 10) << "a node without messages has no badge";
}

TEST_F(AppNodeLook, APortGrowsUnderAWireThatFitsIt) {
    const nodegraph::NodeId box = add("box", {0, 200});
    const nodegraph::NodeId xform = add("xform", {0, 0});
    // This pixel lies just outside the port at rest and inside it once grown, so its colour tells
    // the two apart.
    const QPoint beside(50 + 50 + 5, 40 - 8);  // 5.5 from the input port's centre
    const QColor before = render({-50, -40}).pixelColor(beside);

    const auto& draft =
        scene->makeDraftConnection({box, 0, nodegraph::InvalidNodeId, nodegraph::InvalidPortIndex});
    // The end point is given in the wire's own coordinates, hence the mapping. The loose end lies
    // 6.5 below the centre of the xform's input port.
    draft->setEndPoint(nodegraph::PortType::In, draft->mapFromScene(QPointF(50, -2)));
    nodegraph::NodeGraphicsObject& item = *scene->nodeGraphicsObject(xform);
    // The stored wire lasts for one painting only, so it has to be stored again before each render
    // that should react to it.
    item.nodeState().storeConnectionForReaction(draft.get());
    item.update();
    const QColor grown = render({-50, -40}).pixelColor(beside);
    EXPECT_NE(grown, before);
    EXPECT_EQ(grown.red(), grown.blue()) << "the port's grey";
    EXPECT_EQ(item.nodeState().connectionForReaction(), nullptr) << "painting forgets the wire";

    // A wire that needs an output makes no input grow.
    const auto& other =
        scene->makeDraftConnection({nodegraph::InvalidNodeId, nodegraph::InvalidPortIndex, box, 0});
    other->setEndPoint(nodegraph::PortType::Out, other->mapFromScene(QPointF(50, -2)));
    // The loose end is at the same spot, but it now looks for an output. The probed pixel must
    // match the first, ungrown render.
    item.nodeState().storeConnectionForReaction(other.get());
    item.update();
    EXPECT_EQ(render({-50, -40}).pixelColor(beside), before);
    // Ends the draft while the scene and graph still exist.
    scene->resetDraftConnection();
}

TEST(AppNodeIcons, EveryKeyHasAnIconAndPathsMapToTheirLastPart) {
    EXPECT_EQ(zorvanStyle::nodeIconPath("box"), QStringLiteral(":/icons/nodes/box.svg"));
    // Only the part after the last slash is looked up, so a full node path finds the same icon as
    // the bare key.
    EXPECT_EQ(zorvanStyle::nodeIconPath("/obj/geo1/box"), QStringLiteral(":/icons/nodes/box.svg"));
    EXPECT_TRUE(zorvanStyle::nodeIconPath("nosuchtype").isNull());
    EXPECT_TRUE(zorvanStyle::nodeIcon("nosuchtype").isNull());
    for (const char* key : {"divide", "facet", "subnetinput", "geo"}) {
        const QIcon icon = zorvanStyle::nodeIcon(key);
        ASSERT_FALSE(icon.isNull()) << key;
        // Each icon offers five pixel sizes.
        EXPECT_EQ(icon.availableSizes().size(), 5);
    }
    const QImage bare = zorvanStyle::nodeIcon("box").pixmap(32).toImage();
    EXPECT_EQ(zorvanStyle::nodeIcon("/obj/geo1/box").pixmap(32).toImage(), bare);

    QImage canvas(19, 19, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // An unknown key is reported by the return value and must leave the canvas untouched. The
    // reference image is filled first, since a new QImage has undefined pixels.
    EXPECT_FALSE(zorvanStyle::paintNodeIcon(&painter, QRectF(0, 0, 19, 19), "nosuchtype"));
    EXPECT_EQ(canvas, [] {
        QImage empty(19, 19, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        return empty;
    }());
    EXPECT_TRUE(zorvanStyle::paintNodeIcon(&painter, QRectF(0, 0, 19, 19), "box"));
}

}  // namespace
