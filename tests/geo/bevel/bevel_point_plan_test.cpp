#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "geo/bevel/bevel_point_plan.h"
#include "geo/bevel/bevel_scratch.h"
#include "geo/bevel/bevel_test_mesh.h"
#include "geo/bevel/bevel_test_rig.h"

namespace zv::geo::bevel {
namespace {

class BevelPointPlanTest : public testing::Test, public test::BevelRig {
protected:
    void plan(const SelectionParms& selection, int32_t divisions, bool middleSample, bool profile = false) {
        buildCorners(selection);
        OffsetParms parms;
        parms.offset = 0.1f;
        parms.restrictSlides = true;
        computeOffsetVectors(d, parms, s);
        applyOffsetLimits(d, {}, s);
        planOutputPoints(
            d, {selection.groupClass == BevelClass::Points, divisions, middleSample, profile, {}}, s);
    }
};

TEST_F(BevelPointPlanTest, ACubeNumbersItsOffsetPointsFaceByFace) {
    test::buildCube(d);
    plan({}, 1, false);
    ASSERT_EQ(s.pointSource.size(), 24u);
    EXPECT_EQ(s.loopHalfEdges.size(), 24u);
    EXPECT_EQ(s.loopEdges.size(), 12u);
    // Each run of four output points lies on one face of the cube.
    for (size_t loop = 0; loop < 6; ++loop) {
        const int32_t prim = s.halfEdgePrim[static_cast<size_t>(s.loopHalfEdges[4 * loop])];
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(s.halfEdgePrim[static_cast<size_t>(s.loopHalfEdges[4 * loop + k])], prim);
            const math::Vec3f& p = s.pointPosition[4 * loop + k];
            int onFace = 0;
            for (const float v : {p.x, p.y, p.z}) {
                onFace += v == 0.0f || v == 1.0f ? 1 : 0;
            }
            EXPECT_EQ(onFace, 1) << "point " << 4 * loop + k;
        }
    }
    for (size_t p = 0; p < 24; ++p) {
        EXPECT_EQ(s.pointMoved[p], 1);
    }
    std::set<int32_t> numbered(s.offsetPointOutput.begin(), s.offsetPointOutput.end());
    EXPECT_EQ(numbered.size(), 24u);
}

// With a profile both half-edges of a bevelled edge name the edge's loop
// entry; unselected half-edges name none.
TEST_F(BevelPointPlanTest, AProfileMapsEveryHalfEdgeToItsLoopEdge) {
    test::buildGridMesh(d, 4, 4);
    SelectionParms selection;
    selection.group = "p5-6-10";
    plan(selection, 2, true, true);
    ASSERT_EQ(s.loopEdges.size(), 2u);
    ASSERT_EQ(s.loopEdgeOf.size(), s.twinHalfEdge.size());
    int mapped = 0;
    for (size_t h = 0; h < s.loopEdgeOf.size(); ++h) {
        const int32_t loop = s.loopEdgeOf[h];
        if (!s.edgeSelected[h]) {
            EXPECT_EQ(loop, -1) << h;
            continue;
        }
        ++mapped;
        ASSERT_GE(loop, 0) << h;
        EXPECT_TRUE(loop == static_cast<int32_t>(h) || loop == s.twinHalfEdge[h]) << h;
        EXPECT_NE(std::find(s.loopEdges.begin(), s.loopEdges.end(), loop), s.loopEdges.end()) << h;
    }
    EXPECT_EQ(mapped, 4);
}

TEST_F(BevelPointPlanTest, ASingleEdgeFormsOneChainTurningAtBothEnds) {
    test::buildGridMesh(d, 4, 4);
    SelectionParms selection;
    selection.group = "p5-6";
    plan(selection, 1, false);
    ASSERT_EQ(s.loopHalfEdges.size(), 2u);
    const int32_t h = s.loopHalfEdges[0];
    EXPECT_EQ(h, s.selectedEdgeList[0]);
    EXPECT_EQ(s.loopHalfEdges[1], s.twinHalfEdge[static_cast<size_t>(h)]);
    EXPECT_EQ(s.loopEdges, (TrackedVector<int32_t>{h}));
    // The untouched points come first, in their order.
    int32_t next = 0;
    for (int32_t p = 0; p < 16; ++p) {
        if (p != 5 && p != 6) {
            EXPECT_EQ(s.pointOutput[static_cast<size_t>(p)], next++) << "point " << p;
        } else {
            EXPECT_EQ(s.pointOutput[static_cast<size_t>(p)], -1);
        }
    }
    EXPECT_EQ(s.pointSource.size(), 14u + 6u);
}

TEST_F(BevelPointPlanTest, EvenDivisionsKeepTheBevelledPointAsTheMergedPoint) {
    test::buildGridMesh(d, 4, 4);
    SelectionParms selection;
    selection.group = "p5-6";
    plan(selection, 2, true);
    ASSERT_EQ(s.corners.size(), 2u);
    for (const BevelCorner& c : s.corners) {
        ASSERT_GE(c.mergedPoint, 0);
        EXPECT_EQ(s.pointOutput[static_cast<size_t>(c.point)], c.mergedPoint);
        EXPECT_EQ(s.pointMoved[static_cast<size_t>(c.mergedPoint)], 1);
    }
    EXPECT_EQ(s.pointSource.size(), 16u + 6u);
}

TEST_F(BevelPointPlanTest, APointOnACurveStaysWhenBevelled) {
    curve_test::build(d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 0}},
                      {test::polygon({0, 1, 2, 3}), {0, false, {0, 4}}});
    SelectionParms selection;
    selection.groupClass = BevelClass::Points;
    plan(selection, 1, false);
    EXPECT_EQ(s.pointKept[0], 1);
    EXPECT_EQ(s.pointKept[1], 0);
    EXPECT_EQ(s.pointOutput[0], 0);
    EXPECT_EQ(s.pointOutput[4], 1);
}

// A grid of 130 x 130 points has loops enough to be listed and numbered in
// several blocks: every bevelled edge is listed once, every offset point gets
// its own number after the kept points, and the sectors first reached along
// the loops are numbered in that order, the others after them.
TEST_F(BevelPointPlanTest, ManyLoopsListEveryEdgeOnceAndNumberEveryOffsetPointOnce) {
    test::buildGridMesh(d, 130, 130);
    plan({}, 1, false);
    std::set<int32_t> edges;
    for (const int32_t h : s.loopEdges) {
        EXPECT_TRUE(s.edgeSelected[static_cast<size_t>(h)]);
        edges.insert(std::min(h, s.twinHalfEdge[static_cast<size_t>(h)]));
    }
    const auto selected = std::count(s.edgeSelected.begin(), s.edgeSelected.end(), 1);
    EXPECT_EQ(s.loopEdges.size(), static_cast<size_t>(selected / 2));
    EXPECT_EQ(edges.size(), s.loopEdges.size());

    const auto kept = static_cast<int32_t>(std::count(s.pointKept.begin(), s.pointKept.end(), 1));
    std::vector<int32_t> numbers(s.offsetPointOutput.begin(), s.offsetPointOutput.end());
    std::sort(numbers.begin(), numbers.end());
    for (size_t q = 0; q < numbers.size(); ++q) {
        ASSERT_EQ(numbers[q], kept + static_cast<int32_t>(q)) << q;
    }
    std::vector<uint8_t> seen(s.sectors.size(), 0);
    int32_t last = -1;
    for (const int32_t reached : s.loopSectors) {
        const auto sector = static_cast<size_t>(reached);
        if (!seen[sector]) {
            seen[sector] = 1;
            const int32_t number =
                s.offsetPointOutput[static_cast<size_t>(s.sectors[sector].firstOffsetPoint)];
            EXPECT_GT(number, last);
            last = number;
        }
    }
    for (size_t sector = 0; sector < s.sectors.size(); ++sector) {
        if (!seen[sector]) {
            const int32_t number =
                s.offsetPointOutput[static_cast<size_t>(s.sectors[sector].firstOffsetPoint)];
            EXPECT_GT(number, last);
            last = number;
        }
    }
}

// The patch room of a corner is the sum over its rings 2, 4, ... up to the
// divisions of max(w (d - ring), 1), in closed form: the table checks it
// against that sum, and at the largest divisions, where the sum would take
// a billion steps, against its value and its saturation.
TEST(BevelPatchRoomTest, TheClosedFormIsTheSumOverTheRings) {
    const auto ringSum = [](int64_t w, int64_t d) {
        if (w < 3) {
            return int64_t{0};
        }
        int64_t room = 0;
        for (int64_t ring = 2; ring <= d; ring += 2) {
            room += std::max<int64_t>(w * (d - ring), 1);
        }
        return room;
    };
    for (const int32_t w : {0, 1, 2, 3, 4, 7, 1000}) {
        for (int32_t d = -3; d <= 41; ++d) {
            EXPECT_EQ(cornerPatchPointRoom(w, d), ringSum(w, d)) << w << " offset points, " << d;
        }
    }
    constexpr int32_t kMost = INT32_MAX;
    const int64_t m = kMost / 2;
    EXPECT_EQ(cornerPatchPointRoom(3, kMost), 3 * (m * kMost - m * (m + 1)));
    EXPECT_EQ(cornerPatchPointRoom(3, kMost - 1), 3 * (m * (kMost - 1) - m * (m + 1)) + 1);
    EXPECT_EQ(cornerPatchPointRoom(kMost, kMost), INT64_MAX);
    EXPECT_EQ(cornerPatchPointRoom(2, kMost), 0);
}

}  // namespace
}  // namespace zv::geo::bevel
