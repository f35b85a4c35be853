/*
 * Checks the base class defaults of a renderable through a subclass that counts its render()
 * calls.
 */
#include "viewport/renderable.h"

#include <gtest/gtest.h>

using namespace zorvan3DView;

namespace {

class CountingItem : public zorvan3DView::IRenderable {
public:
    RenderableType getType() const override { return Background; }
    void render(zorvan3DView::IViewport*) override { ++renders; }
    int renders = 0;
};

}  // namespace

TEST(IRenderable, DefaultsGiveNoBoundsNoOverlayAndTheFullRenderInTheDepthPass) {
    CountingItem item;
    zorvan3DView::Vector3<float> min{1, 2, 3};
    zorvan3DView::Vector3<float> max{4, 5, 6};
    // Without bounds the call returns false and leaves both arguments as they were.
    EXPECT_FALSE(item.getBounds(min, max));
    EXPECT_EQ(min.x, 1.0f);
    EXPECT_EQ(max.z, 6.0f);
    item.init(nullptr, nullptr);
    item.prepare(nullptr);
    item.renderOverlay(nullptr);
    // None of the three hooks above may reach render(); only the depth pass falls back to it.
    EXPECT_EQ(item.renders, 0);
    item.renderSurfaceDepth(nullptr);
    EXPECT_EQ(item.renders, 1);
    EXPECT_TRUE(item.isVisible());
    item.setVisible(false);
    EXPECT_FALSE(item.isVisible());
}
