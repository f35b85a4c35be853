// The default node geometries.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QLineF>

#include "graph_fixture.h"
#include "nodeeditor/default_horizontal_node_geometry.h"
#include "nodeeditor/default_vertical_node_geometry.h"
#include "nodeeditor/style_collection.h"

namespace nodegraph::test {
namespace {

// No ports, no caption: the bare box.
class BareModel : public TestModel {
public:
    BareModel() {
        inputs_ = 0;
        outputs_ = 0;
    }
    QString name() const override { return "bare"; }
    bool captionVisible() const override { return false; }
};

// Three inputs whose captions are shown.
class CaptionedModel : public TestModel {
public:
    CaptionedModel() { inputs_ = 3; }
    QString name() const override { return "captioned"; }
    bool captionVisible() const override { return false; }
    // Outputs stay without captions, which lets the vertical test expect a caption height of 0 on
    // that side.
    bool portCaptionVisible(PortType portType, PortIndex) const override { return portType == PortType::In; }
    QString portCaption(PortType, PortIndex) const override { return "in"; }
};

// Three inputs with empty captions, so their circles overlap.
class TightModel : public CaptionedModel {
public:
    // The registry keeps the first model registered under a name, so without its own name this one
    // would be dropped in favour of its base.
    QString name() const override { return "tight"; }
    QString portCaption(PortType, PortIndex) const override { return QString(); }
};

class GeometryTest : public ::testing::Test {
protected:
    GeometryTest() : model(registry()), horizontal(model), vertical(model) {}

    // Static because the constructor calls it in its initializer list, before any member exists.
    static std::shared_ptr<NodeDelegateModelRegistry> registry() {
        auto r = testRegistry();
        r->registerModel<BareModel>("Basic");
        r->registerModel<CaptionedModel>("Basic");
        r->registerModel<TightModel>("Basic");
        return r;
    }

    // Declared before the two geometries because both are constructed from it.
    DataFlowGraphModel model;
    DefaultHorizontalNodeGeometry horizontal;
    DefaultVerticalNodeGeometry vertical;
    // Height of one port row: the font height plus a gap of 10.
    double const step = 10 + QFontMetrics(QFont()).height();
};

TEST_F(GeometryTest, BareNodeSizes) {
    NodeId const id = model.addNode("bare");
    horizontal.recomputeSize(id);
    EXPECT_EQ(horizontal.size(id), QSize(40, 20));
    // The bounding box adds 20 on each side: 40 + 2 * 20 = 80 wide and 20 + 2 * 20 = 60 high,
    // starting at -20.
    EXPECT_EQ(horizontal.boundingRect(id), QRectF(-20, -20, 80, 60));
    vertical.recomputeSize(id);
    EXPECT_EQ(vertical.size(id), QSize(20, 30));

    // Once a status is set, the horizontal layout grows from 20 to 40 in height. The vertical size
    // stays the same.
    model.setNodeData(id, NodeRole::ProcessingStatus, QVariant::fromValue(NodeProcessingStatus::Updated));
    horizontal.recomputeSize(id);
    EXPECT_EQ(horizontal.size(id), QSize(40, 40));
    vertical.recomputeSize(id);
    EXPECT_EQ(vertical.size(id), QSize(20, 30));
}

TEST_F(GeometryTest, HorizontalPortsUnderTheCaption) {
    NodeId const id = model.addNode("test");
    horizontal.recomputeSize(id);
    double const cap = horizontal.captionRect(id).height();
    EXPECT_GT(cap, 0.0);
    int const w = horizontal.size(id).width();
    // Each port sits in the middle of its row, below a margin of 10 and the caption. With a font
    // height of 16 the step is 26, so port 0 is at 23 + cap and port 1 at 49 + cap.
    EXPECT_EQ(horizontal.portPosition(id, PortType::In, 0), QPointF(0, 0.5 * step + 10 + cap));
    EXPECT_EQ(horizontal.portPosition(id, PortType::In, 1), QPointF(0, 1.5 * step + 10 + cap));
    EXPECT_EQ(horizontal.portPosition(id, PortType::Out, 0), QPointF(w, 0.5 * step + 10 + cap));
    EXPECT_EQ(horizontal.portPosition(id, PortType::None, 0), QPointF(0, 0));

    // This model hides its node caption, so the caption term drops out of the formula and the
    // first port moves up.
    NodeId const bare = model.addNode("captioned");
    horizontal.recomputeSize(bare);
    EXPECT_TRUE(horizontal.captionRect(bare).isEmpty());
    EXPECT_EQ(horizontal.portPosition(bare, PortType::In, 0).y(), 0.5 * step + 10);
}

TEST_F(GeometryTest, VerticalPortsAreCentred) {
    NodeId const id = model.addNode("captioned");
    vertical.recomputeSize(id);
    double const f = QFontMetrics(QFont()).horizontalAdvance("in");
    double const w = vertical.size(id).width();
    // Ports are spaced by caption width plus 10 and centred on the node. With a caption 15 wide,
    // the three lie at -25, 0 and +25 from the middle.
    EXPECT_DOUBLE_EQ(vertical.portPosition(id, PortType::In, 0).x(), w / 2 - (f + 10));
    EXPECT_DOUBLE_EQ(vertical.portPosition(id, PortType::In, 1).x(), w / 2);
    EXPECT_DOUBLE_EQ(vertical.portPosition(id, PortType::In, 2).x(), w / 2 + (f + 10));
    EXPECT_EQ(vertical.portPosition(id, PortType::In, 0).y(), 0.0);
    EXPECT_EQ(vertical.portCaptionsHeight(id, PortType::In), 10u);
    EXPECT_EQ(vertical.portCaptionsHeight(id, PortType::Out), 0u);
    // The handle is a square of 7 tucked into the bottom right corner, inside the node.
    EXPECT_EQ(vertical.resizeHandleRect(id), QRect(int(w) - 7, vertical.size(id).height() - 7, 7, 7));
}

TEST_F(GeometryTest, PortHitsWithinTheGlobalDiameter) {
    NodeId const id = model.addNode("test");
    horizontal.recomputeSize(id);
    double const d = StyleCollection::nodeStyle().connectionPointDiameter;
    QPointF const port = horizontal.portPosition(id, PortType::In, 1);
    // The test is strict: a point just under one diameter away hits, and one exactly a diameter
    // away misses.
    EXPECT_EQ(horizontal.checkPortHit(id, PortType::In, port + QPointF(d - 0.01, 0)), 1u);
    EXPECT_EQ(horizontal.checkPortHit(id, PortType::In, port + QPointF(d, 0)), InvalidPortIndex);
    EXPECT_EQ(horizontal.checkPortHit(id, PortType::None, port), InvalidPortIndex);
    // The side is part of the question, so an input's position does not count as a hit when
    // outputs are asked for.
    EXPECT_EQ(horizontal.checkPortHit(id, PortType::Out, port), InvalidPortIndex);
}

TEST_F(GeometryTest, LowestIndexWinsWhenPortsOverlap) {
    NodeId const id = model.addNode("tight");
    vertical.recomputeSize(id);
    double const d = StyleCollection::nodeStyle().connectionPointDiameter;
    QPointF const first = vertical.portPosition(id, PortType::In, 0);
    QPointF const second = vertical.portPosition(id, PortType::In, 1);
    // An empty caption has no width, which leaves only the gap of 10 between ports.
    EXPECT_EQ(second.x() - first.x(), 10.0);
    // This point is 6 from port 0 and 4 from port 1, within reach of both. The lower index wins
    // although the other port is nearer.
    QPointF const between = first + QPointF(6, 0);
    ASSERT_LT(QLineF(between, second).length(), d);
    EXPECT_EQ(vertical.checkPortHit(id, PortType::In, between), 0u);
    // Here port 0 is 16 away and out of reach, while ports 1 and 2 are 6 and 4 away, so the lower
    // of those two is returned.
    EXPECT_EQ(vertical.checkPortHit(id, PortType::In, second + QPointF(6, 0)), 1u);
}

}  // namespace
}  // namespace nodegraph::test
