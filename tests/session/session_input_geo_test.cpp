/*
 * Sets geometry on an operator from outside and checks when it takes effect. Setting a part only
 * prepares it; commitGeo puts the result in place of the node's cook and dirties what lies below,
 * and revertGeo brings the cook back. The fixture's helpers take each step under the api lock, and
 * the tests then cook and compare point counts and the CookLog.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "geo/input/input_geo.h"
#include "session_test_support.h"

namespace zv::test {
namespace {

class SessionInputGeo : public SessionTest {
protected:
    // Gives the node a part of `points` points without faces.
    void setPoints(int32_t id, int32_t points) {
        std::lock_guard lock(session.apiMutex());
        Result code = Result::Success;
        SopNode* sop = session.geometrySetterNode(id, code);
        ASSERT_NE(sop, nullptr);
        geo::input::InputPartInfo part{};
        part.pointCount = points;
        TrackedString error;
        ASSERT_TRUE(Session::inputGeometryOf(*sop).setPartInfo(part, error));
    }
    Result commit(int32_t id) {
        std::lock_guard lock(session.apiMutex());
        return session.commitGeo(id);
    }
    Result revert(int32_t id) {
        std::lock_guard lock(session.apiMutex());
        return session.revertGeo(id);
    }
};

TEST_F(SessionInputGeo, CommittedGeometryReplacesTheCookAndItsInputs) {
    const int32_t g = geo();
    const int32_t a = sop(g, "a");
    const int32_t b = sop(g, "b");
    const int32_t c = sop(g, "c");
    ASSERT_EQ(session.connectInput(b, 0, a, 0), Result::Success);
    ASSERT_EQ(session.connectInput(c, 0, b, 0), Result::Success);
    ASSERT_EQ(cookAndWait(c), 3);
    CookLog::take();

    setPoints(b, 10);
    ASSERT_EQ(commit(b), Result::Success);
    EXPECT_TRUE(session.isNodeDirty(b));
    EXPECT_TRUE(session.isNodeDirty(c));
    EXPECT_FALSE(session.isNodeDirty(a));
    ASSERT_EQ(cookAndWait(c), 3);
    // Neither a nor b cooks: b hands on the committed points and needs nothing from a. c adds one
    // point of its own, which makes 10 + 1 = 11.
    EXPECT_EQ(CookLog::take(), std::vector<std::string>({"c"}));
    EXPECT_EQ(node(c).output()->pointCount(), 11);
    EXPECT_TRUE(node(b).useSetGeometry());

    ASSERT_EQ(revert(b), Result::Success);
    EXPECT_FALSE(node(b).useSetGeometry());
    EXPECT_EQ(node(b).inputGeometry(), nullptr);
    EXPECT_TRUE(session.isNodeDirty(c));
    ASSERT_EQ(cookAndWait(c), 3);
    // Back to one point each from a, b and c. a stayed clean all along, so its earlier result is
    // used again without a cook.
    EXPECT_EQ(CookLog::take(), std::vector<std::string>({"b", "c"}));
    EXPECT_EQ(node(c).output()->pointCount(), 3);
}

TEST_F(SessionInputGeo, FailedCommitChangesNothing) {
    const int32_t g = geo();
    const int32_t a = sop(g, "a");
    setPoints(a, 4);
    ASSERT_EQ(commit(a), Result::Success);
    const std::shared_ptr<geo::Detail> first = node(a).setGeometry();
    // Leaves the node clean, so that the last check can tell whether the refused commit dirtied
    // it.
    ASSERT_EQ(cookAndWait(a), 3);
    {
        std::lock_guard lock(session.apiMutex());
        Result code = Result::Success;
        geo::input::InputPartInfo part{};
        // A face without a vertex count is accepted when the part is set and refused only at the
        // commit.
        part.faceCount = 1;
        TrackedString error;
        ASSERT_TRUE(Session::inputGeometryOf(*session.geometrySetterNode(a, code)).setPartInfo(part, error));
    }
    EXPECT_EQ(commit(a), Result::InvalidArgument);
    EXPECT_EQ(session.composeStatusString(kStatusCallResult, 2),
              "The vertex count of primitive 0 is not set (zvSetFaceCounts).");
    EXPECT_EQ(node(a).setGeometry(), first);
    EXPECT_FALSE(session.isNodeDirty(a));
}

TEST_F(SessionInputGeo, RefusedNodesAndMissingIds) {
    const int32_t g = geo();
    const int32_t subnet = create(g, "subnet", "s");
    // Ids of 0 or below and nodes that take no set geometry give InvalidArgument; subnet + 50 was
    // never issued and gives InvalidNode.
    for (const int32_t id : {0, -3, g, subnet, subnet + 1}) {
        EXPECT_EQ(commit(id), Result::InvalidArgument) << id;
        EXPECT_EQ(revert(id), Result::InvalidArgument) << id;
    }
    EXPECT_EQ(commit(subnet + 50), Result::InvalidNode);
    EXPECT_EQ(revert(subnet + 50), Result::InvalidNode);
}

}  // namespace
}  // namespace zv::test
