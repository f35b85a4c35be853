/*
 * Checks the steps from polylines to batches: finding the unique edges, sorting the points into
 * kinds, joining edges into chains and sharing the chains out among batches. Most tests describe a
 * few points and curves to the rig, run its graph step and read the results from the scratch. The
 * batch test skips the geometry and writes edge and chain counts into a scratch itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geo/wire/wire_graph.h"
#include "geo/wire/wire_rig.h"

namespace zv::geo::wire {
namespace {

using test::WireRig;

TEST(WireGraph, SharedEdgeTakesItsDirectionFromTheLaterPolygon) {
    WireRig rig;
    // A triangle 0 1 2 and a quad 2 1 3 4 sharing the edge 1-2.
    rig.polylines({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 1, 0}, {1, 2, 0}}, {{0, 1, 2}, {2, 1, 3, 4}}, true);
    rig.graph();
    ASSERT_EQ(rig.s.edges.size(), 6u);
    // Edges are stored in the order they are first met, so the triangle puts 0-1 at index 0 and
    // 1-2 at index 1. The triangle runs from 1 to 2 and the quad from 2 to 1, so dir ends up as 2,
    // the point the later polygon leaves from.
    const WireEdge& shared = rig.s.edges[1];
    EXPECT_EQ(shared.lo, 1);
    EXPECT_EQ(shared.hi, 2);
    EXPECT_EQ(shared.dir, 2);
    // The shared edge counts once: point 1 has the neighbours 0, 2 and 3.
    EXPECT_EQ(rig.s.valence[1], 3);
    EXPECT_EQ(rig.s.valence[3], 2);
}

struct EdgeCountCase {
    const char* name;
    std::vector<std::array<double, 3>> points;
    std::vector<int64_t> polygon;
    bool closed;
    std::size_t edges;
};

class WireEdgeCount : public testing::TestWithParam<EdgeCountCase> {};

TEST_P(WireEdgeCount, CountsTheUniqueEdges) {
    const EdgeCountCase& c = GetParam();
    WireRig rig;
    rig.polylines(c.points, {c.polygon}, c.closed);
    rig.graph();
    EXPECT_EQ(rig.s.edges.size(), c.edges);
    EXPECT_TRUE(rig.s.keptPrims.empty());
}

// An edge needs two distinct points at distinct positions. A repeated point number and two points
// at the same place both lose their edge of no length, and a polygon with one vertex has none to
// give.
INSTANTIATE_TEST_SUITE_P(
    Cases, WireEdgeCount,
    testing::Values(EdgeCountCase{"OpenPolyline", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2}, false, 2},
                    EdgeCountCase{"ClosedPolygon", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {0, 1, 2}, true, 3},
                    EdgeCountCase{"RepeatedPoint", {{0, 0, 0}, {1, 0, 0}}, {0, 0, 1}, false, 1},
                    EdgeCountCase{"CoincidentPoints", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {0, 1, 2}, false, 1},
                    EdgeCountCase{"OneVertex", {{0, 0, 0}}, {0}, false, 0}),
    [](const auto& info) { return info.param.name; });

TEST(WireGraph, ClosedSquareIsOneChainOfFivePoints) {
    WireRig rig;
    rig.polylines({{1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 0, 3}}, true);
    rig.graph();
    ASSERT_EQ(rig.chainCount(), 1);
    // A loop of pass-through points has no natural end. The chain starts at the lowest point
    // number and names it again at the close, so four edges give five entries.
    EXPECT_EQ(rig.chain(0), (std::vector<int32_t>{0, 2, 1, 3, 0}));
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(rig.s.pointKind[p], kPassThrough);
    }
}

TEST(WireGraph, TeeJunctionGivesThreeSingleEdgeChains) {
    WireRig rig;
    rig.polylines({{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0}, {1, 2}, {3, 1}});
    rig.graph();
    EXPECT_EQ(rig.s.pointKind[1], kSmoothJoint);
    EXPECT_EQ(rig.s.pointKind[3], kWireEnd);
    ASSERT_EQ(rig.chainCount(), 3);
    // The chains run from the lower to the higher point number here, although the first curve was
    // given as 1, 0 and the third as 3, 1.
    EXPECT_EQ(rig.chain(0), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(rig.chain(1), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(rig.chain(2), (std::vector<int32_t>{1, 3}));
}

TEST(WireGraph, WithoutSmoothingEveryEdgeIsAChain) {
    WireRig rig;
    // Smoothing 0 makes each point a hard joint, the two wire ends included, and a chain stops at
    // a joint.
    rig.settings.smoothing = 0;
    rig.polylines({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}, {{0, 1, 2, 3}});
    rig.graph();
    EXPECT_EQ(rig.chainCount(), 3);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(rig.s.pointKind[p], kHardJoint);
    }
}

TEST(WireGraph, PolylineRunsThroughItsInnerPoints) {
    WireRig rig;
    rig.polylines({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}, {{0, 1, 2, 3}});
    rig.graph();
    ASSERT_EQ(rig.chainCount(), 1);
    EXPECT_EQ(rig.chain(0), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST(WireBatches, ThresholdAndChainsPerBatch) {
    // The threshold is the edge count divided by eight times the workers, but at least 255: 1000 /
    // 32 is only 31, while 100000 / 32 gives 3125. Zero workers count as one, so 100000 / 8 gives
    // 12500.
    EXPECT_EQ(batchThreshold(1000, 4), 255);
    EXPECT_EQ(batchThreshold(100000, 4), 3125);
    EXPECT_EQ(batchThreshold(100000, 0), 12500);

    // Chains of 300, 10 and 10 edges on 4 workers: the first closes its
    // batch, the other two share the next.
    PolyWireScratch s;
    s.edges.resize(1000);
    // A chain of n edges has n + 1 points, so 300, 10 and 10 edges start at 0, 301 and 312. The
    // 1000 edges above set the threshold to 255, which the first chain passes alone.
    s.chainStart = {0, 301, 312, 323};
    makeTubeBatches(s, 4);
    ASSERT_EQ(s.tubeBatchCount, 2);
    EXPECT_EQ(s.batches[0].firstChain, 0);
    EXPECT_EQ(s.batches[0].endChain, 1);
    EXPECT_EQ(s.batches[1].firstChain, 1);
    // endChain is one past the last chain of the batch.
    EXPECT_EQ(s.batches[1].endChain, 3);
}

}  // namespace
}  // namespace zv::geo::wire
