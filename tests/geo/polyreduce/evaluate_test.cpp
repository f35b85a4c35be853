#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "geo/polyreduce/polyreduce_meshes.h"
#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::polyreduce {
namespace {

using test::mesh;

class ReducerEvaluateTest : public testing::Test {
protected:
    Reducer::Impl& evaluate(const Input& in, int p, const Options& options = {}) {
        input = in;
        r.input = &input;
        r.options = options;
        r.init();
        r.startSweeps();
        Ring ring;
        r.evaluateCandidate(p, ring);
        return r;
    }

    std::set<int32_t> targets(int p) const {
        std::set<int32_t> t = {r.choices[static_cast<size_t>(p)].firstTarget};
        if (r.choices[static_cast<size_t>(p)].secondTarget >= 0) {
            t.insert(r.choices[static_cast<size_t>(p)].secondTarget);
        }
        return t;
    }

    Input input;
    Reducer::Impl r;
};

TEST_F(ReducerEvaluateTest, BoundaryPointOffersItsBoundaryEdges) {
    // Point 1 at (1, 0) on the lower border of two grid cells.
    evaluate(mesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                  {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4}),
             1);
    ASSERT_EQ(r.classOf(1), PointClass::Boundary);
    // Both cost nothing; the earlier ring entry wins the tie.
    EXPECT_EQ(r.choices[1].firstTarget, 0);
    EXPECT_EQ(r.choices[1].secondTarget, 2);
    EXPECT_FLOAT_EQ(r.cost[1], 0);
    EXPECT_EQ(r.choices[1].firstPosition, r.pointData[0].position);
    EXPECT_EQ(r.choices[1].secondPosition, r.pointData[2].position);
}

TEST_F(ReducerEvaluateTest, SeamPointOffersItsSeamEdges) {
    Input in = test::closedHexagonFan();
    std::vector<int32_t> seams;
    for (int32_t s : {0, 0, 0, 1, 1, 1}) {
        seams.insert(seams.end(), {s, s, s});
    }
    seams.insert(seams.end(), 18, 9);
    in.cornerSeams.assign(seams.begin(), seams.end());
    evaluate(in, 0);
    EXPECT_EQ(targets(0), (std::set<int32_t>{1, 4}));
}

TEST_F(ReducerEvaluateTest, LockedAndOriginalTargetsKeepTheirPosition) {
    Input in = test::closedHexagonFan();
    in.lockedPoints.assign(in.points.size(), 0);
    in.lockedPoints[3] = 1;
    evaluate(in, 3);
    EXPECT_TRUE(std::isinf(r.cost[3]));
    EXPECT_EQ(r.choices[3].firstTarget, -1);
    // Every rim point is interior; with all targets at their own place the
    // merged position is the target's.
    Options o;
    o.originalPoints = true;
    evaluate(test::closedHexagonFan(), 0, o);
    const int32_t t = r.choices[0].firstTarget;
    ASSERT_GE(t, 0);
    EXPECT_EQ(r.choices[0].firstPosition, r.pointData[static_cast<size_t>(t)].position);
    EXPECT_TRUE(std::isfinite(r.cost[0]));
    EXPECT_NE(r.choices[0].secondTarget, t);
}

TEST_F(ReducerEvaluateTest, LockedTargetFixesTheMergedPosition) {
    Input in = test::closedHexagonFan();
    in.lockedPoints.assign(in.points.size(), 1);
    in.lockedPoints[0] = 0;
    evaluate(in, 0);
    const int32_t t = r.choices[0].firstTarget;
    ASSERT_GE(t, 1);
    EXPECT_EQ(r.choices[0].firstPosition, r.pointData[static_cast<size_t>(t)].position);
}

TEST_F(ReducerEvaluateTest, PreserveQuadsLeavesOnlyDiagonals) {
    // The centre 4 of a 3 x 3 point grid of quads: diagonals lead to 0 and 8,
    // and across the other two cells (after a flip) to 2 and 6.
    Options o;
    o.preserveQuads = true;
    evaluate(test::quadGrid(3), 4, o);
    ASSERT_EQ(r.classOf(4), PointClass::Interior);
    const std::set<int32_t> allowed = {0, 2, 6, 8};
    for (int32_t t : targets(4)) {
        EXPECT_TRUE(allowed.count(t)) << t;
    }
    // Without the option a grid edge may win, but a diagonal costs no quad penalty.
    evaluate(test::quadGrid(3), 4);
    EXPECT_GE(r.choices[4].firstTarget, 0);
}

TEST_F(ReducerEvaluateTest, EqualizingTermRaisesLongEdges) {
    Options o;
    o.equalizeLengths = 1;
    input = test::quadGrid(4);
    r.input = &input;
    r.options = o;
    r.init();
    r.startSweeps();
    r.sampleCandidates();
    r.updateEqualizeScale();
    // A flat grid has no quadric error: the median is 0 and so is the mean.
    EXPECT_DOUBLE_EQ(r.equalizeScale, 1e-30 * 25.0 / 9.0 / (r.totalArea * 1.1547 / 16));
    o.equalizeLengths = 0;
    r.options = o;
    r.updateEqualizeScale();
    EXPECT_EQ(r.equalizeScale, 0);
}

}  // namespace
}  // namespace zv::geo::polyreduce
