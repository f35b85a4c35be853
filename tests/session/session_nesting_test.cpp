// Subnets nested 800 deep around one box: every level cooks once per change
// and passes the box's geometry up.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "core/detail.h"
#include "nodes/params/parm.h"
#include "nodes/sop_node.h"
#include "session/session.h"

namespace zv {
namespace {

constexpr int kDepth = 800;

class SessionNestingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Held for all the creations and released when SetUp returns, so the cooks in the test
        // start without it.
        std::lock_guard hold(session.apiMutex());
        ASSERT_EQ(session.createNode(0, "geo", "g", false, &top), Result::Success);
        int32_t parent = top;
        // Each subnet becomes the parent of the next, so the front of the list is the outermost
        // level and the back is the one that holds the box.
        for (int i = 0; i < kDepth; ++i) {
            int32_t subnet = -1;
            ASSERT_EQ(session.createNode(parent, "subnet", "s", false, &subnet), Result::Success);
            subnets.push_back(subnet);
            parent = subnet;
        }
        ASSERT_EQ(session.createNode(parent, "box", "b", false, &box), Result::Success);
    }

    // The cast to a reference throws if the node is of another kind, so a wrong id ends the test
    // instead of giving a null pointer.
    SopNode& sop(int32_t id) { return dynamic_cast<SopNode&>(*session.getNode(id)); }

    // Waits for the cook to end before returning, so outputs and counts can be read afterwards. A
    // failed ASSERT here leaves only this helper, and the caller goes on.
    void cookTop() {
        ASSERT_EQ(session.cook(top, nullptr), Result::Success);
        ASSERT_EQ(session.waitCook(top, -1), Result::Success);
        ASSERT_EQ(session.cookState(top), static_cast<int32_t>(CookState::Done));
    }

    // Every level holds the box's points and cooked `cooks` times.
    void expectLevels(int32_t cooks) {
        const geo::Detail& inner = *sop(box).output();
        const math::BBox3<float> want = inner.boundingBox();
        for (int i = 0; i < kDepth; ++i) {
            SopNode& level = sop(subnets[static_cast<size_t>(i)]);
            // Stops at the first wrong level, so one broken link does not print hundreds of
            // failures.
            ASSERT_EQ(level.cookCount(), cooks) << "level " << i;
            ASSERT_EQ(level.output()->pointCount(), inner.pointCount()) << "level " << i;
            const math::BBox3<float> got = level.output()->boundingBox();
            ASSERT_EQ(got.min.x, want.min.x) << "level " << i;
            ASSERT_EQ(got.max.z, want.max.z) << "level " << i;
        }
        EXPECT_EQ(sop(box).cookCount(), cooks);
    }

    Session session{13};
    int32_t top = -1;
    int32_t box = -1;
    std::vector<int32_t> subnets;
};

TEST_F(SessionNestingTest, EveryLevelCooksOncePerChangeAndCarriesTheBox) {
    cookTop();
    ASSERT_GT(sop(box).output()->pointCount(), 0);
    expectLevels(1);
    // Copied as a number now, because the next cook changes the geometry it is read from.
    const float firstMax = sop(subnets.front()).output()->boundingBox().max.x;

    {
        std::lock_guard hold(session.apiMutex());
        sop(box).findParm("scale")->setNumeric(0, 3.0);
    }
    // Only the box was edited, so the dirty mark must have climbed through all the levels to reach
    // the outermost one.
    EXPECT_TRUE(session.isNodeDirty(subnets.front()));
    cookTop();
    expectLevels(2);
    // With the scale at 3 the far side moves out threefold: a maximum of 0.5 would become 1.5.
    EXPECT_FLOAT_EQ(sop(subnets.front()).output()->boundingBox().max.x, 3.0f * firstMax);
    for (const int32_t id : subnets) {
        ASSERT_TRUE(sop(id).changed()) << id;
    }

    // Nothing changed: nothing cooks, and no level reports a change.
    cookTop();
    // The counts are totals since creation, so they stay at 2 when this cook does no work.
    expectLevels(2);
    for (const int32_t id : subnets) {
        ASSERT_FALSE(sop(id).changed()) << id;
    }
}

}  // namespace
}  // namespace zv
