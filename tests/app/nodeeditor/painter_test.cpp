// The default node painter's outline colours and widths, read back from a rendered image.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "graph_fixture.h"
#include "nodeeditor/connection_graphics_object.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/node_graphics_object.h"
#include "nodeeditor/style_collection.h"

namespace nodegraph::test {
namespace {

// Renders a scene holding one node and samples single pixels to learn the colour and width of the
// outline. The constructor installs a style without shadow and with full opacity, so that neither
// blends into the samples, and the destructor puts the shared style back. Tests change selection
// or validation and sample again; each sample is a fresh render. Painting also updates the tool
// tip and the node's reaction state, so some tests render just for that effect.
class PainterTest : public ::testing::Test {
protected:
    PainterTest() : saved_(StyleCollection::nodeStyle()) {
        NodeStyle style = saved_;
        style.shadowEnabled = false;
        style.opacity = 1.0f;
        StyleCollection::setNodeStyle(style);
        model_ = std::make_unique<DataFlowGraphModel>(testRegistry());
        scene_ = std::make_unique<DataFlowGraphicsScene>(*model_);
        id_ = model_->addNode("test");
    }
    ~PainterTest() override {
        // The scene refers to the model and has to go first. Both go before the old style returns,
        // so neither lives to see the change.
        scene_.reset();
        model_.reset();
        StyleCollection::setNodeStyle(saved_);
    }

    // The scene from (-20, -20) rendered 1:1, so the node's origin is pixel (20, 20).
    QImage render() {
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        // Source and target are both 200 by 200, so nothing is scaled and sampled pixels match
        // scene units.
        scene_->render(&painter, QRectF(image.rect()), QRectF(-20, -20, 200, 200));
        return image;
    }

    // The colour on the node's left edge, halfway down.
    QColor leftEdge() { return render().pixelColor(20, 20 + scene_->nodeGeometry().size(id_).height() / 2); }

    // Whether the outline reaches two pixels outside the box, as a pen of width 3 or more does.
    bool wideOutline() {
        // A pen lies half outside the edge at x = 20: width 3 reaches 18.5 and tints pixel 18,
        // while width 2 stops at 19 and leaves it black.
        return render().pixelColor(18, 20 + scene_->nodeGeometry().size(id_).height() / 2) !=
               QColor(Qt::black);
    }

    void setValidation(int state) {
        model_->setNodeData(id_, NodeRole::ValidationState,
                            QVariant::fromValue(NodeValidationState{state, "bad"}));
    }

    NodeStyle saved_;
    std::unique_ptr<DataFlowGraphModel> model_;
    std::unique_ptr<DataFlowGraphicsScene> scene_;
    NodeId id_ = InvalidNodeId;
};

TEST_F(PainterTest, OutlineFollowsSelectionAndValidation) {
    NodeStyle const& style = StyleCollection::nodeStyle();
    EXPECT_EQ(leftEdge(), style.normalBoundaryColor);
    EXPECT_FALSE(wideOutline());

    scene_->nodeGraphicsObject(id_)->setSelected(true);
    EXPECT_EQ(leftEdge(), style.selectedBoundaryColor);

    setValidation(NodeValidationState::Error);
    // The node is still selected here and in the warning check below, so both states are tested
    // against a competing selection colour.
    EXPECT_EQ(leftEdge(), style.errorColor) << "an error outline wins over the selection colour";
    EXPECT_TRUE(wideOutline());

    setValidation(NodeValidationState::Warning);
    EXPECT_EQ(leftEdge(), style.warningColor);
}

TEST_F(PainterTest, ValidationMessageIsTheNodesToolTip) {
    NodeGraphicsObject* const item = scene_->nodeGraphicsObject(id_);
    // Called only to paint the node, which is when the tool tip is set from the validation state.
    leftEdge();
    EXPECT_EQ(item->toolTip(), "");
    setValidation(NodeValidationState::Warning);
    leftEdge();
    EXPECT_EQ(item->toolTip(), "bad");
}

TEST_F(PainterTest, PaintingForgetsTheDraggedWire) {
    NodeId const source = model_->addNode("test");
    // Puts the source below the rendered area, which ends at y = 180.
    model_->setNodeData(source, NodeRole::Position, QPointF(0, 300));
    render();
    // The invalid node and port mark the input end as still loose, as it is while a wire is
    // dragged.
    auto const& draft = scene_->makeDraftConnection({source, 0, InvalidNodeId, InvalidPortIndex});
    NodeGraphicsObject* const item = scene_->nodeGraphicsObject(id_);
    item->reactToConnection(draft.get());
    ASSERT_NE(item->nodeState().connectionForReaction(), nullptr);
    render();
    EXPECT_EQ(item->nodeState().connectionForReaction(), nullptr);
    // Drops the draft while the scene and both nodes still exist.
    scene_->resetDraftConnection();
}

}  // namespace
}  // namespace nodegraph::test
