/*
 * Checks what emitCurve appends to the carve scratch for one piece of a curve: its record, its
 * knots, and a point and a blend source for each vertex. The fixture supplies a small closed input
 * curve, and the helpers build pieces whose control points refer to its vertices. Vertex points
 * are either an input point number or, for a new point n, its complement ~n.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "geo/carve/emit_curve.h"
#include "geo/curve/curve_test_geometry.h"

namespace zv::geo::carve {
namespace {

// Builds an unblended control point: it has the single source i with weight 1, and sourceCV names
// the same input control point.
curve::BlendedCV exactCV(int32_t i) {
    curve::BlendedCV cv;
    cv.position = {static_cast<double>(i), 0, 0, 1};
    cv.count = 1;
    cv.sources[0] = i;
    cv.weights[0] = 1.0;
    cv.sourceCV = i;
    return cv;
}

// The caller supplies matching sizes: a piece has as many knots as control points plus the order,
// for example 8 knots for 4 points of order 4.
curve::WorkCurve pieceOf(int32_t order, const std::vector<double>& knots, const std::vector<int32_t>& cvs) {
    curve::WorkCurve c;
    c.order = order;
    c.knots.assign(knots.begin(), knots.end());
    for (const int32_t i : cvs) {
        c.cvs.push_back(exactCV(i));
    }
    return c;
}

class EmitCurveTest : public testing::Test {
protected:
    void SetUp() override {
        // A closed square whose vertices name points 3, 2, 1, 0.
        zv::curve_test::build(source, zv::curve_test::pointsOnX(4), {{0, true, {3, 2, 1, 0}}});
    }

    // The context points at the fixture's own source and scratch, so successive calls in one test
    // accumulate in the same scratch.
    EmitContext context(int32_t kind) { return EmitContext{&source, 0, 0, kind, &scratch, {}}; }

    // Members are constructed in declaration order, and source takes the address of strings, so
    // strings has to come first.
    StringsTable strings;
    Detail source{&strings};
    CarveScratch scratch;
};

TEST_F(EmitCurveTest, KnotsByKind) {
    const std::vector<double> bezier = {0, 0, 0, 0, 1, 1, 1, 1};
    struct Case {
        int32_t kind;
        std::vector<double> want;
    };
    // From the same piece, kind 2 stores just the distinct knot values, kind 1 the full vector and
    // kind 0 none.
    const std::vector<Case> cases = {{2, {0, 1}}, {1, bezier}, {0, {}}};
    for (const Case& c : cases) {
        // Knots of all pieces share one array, so the old size is where this piece's range must
        // begin.
        const auto before = static_cast<int32_t>(scratch.knots.size());
        emitCurve(context(c.kind), pieceOf(4, bezier, {0, 1, 2, 3}), false);
        const CurveRecord& r = scratch.curves.back();
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.cut, 1);
        EXPECT_EQ(r.closed, 0);
        EXPECT_EQ(r.order, 4);
        EXPECT_EQ(r.vertexCount, 4);
        EXPECT_EQ(r.firstKnot, before);
        ASSERT_EQ(r.knotCount, static_cast<int32_t>(c.want.size())) << "kind " << c.kind;
        EXPECT_EQ(std::vector<double>(scratch.knots.begin() + before, scratch.knots.end()), c.want);
    }
    // Without sharing every vertex is a new point.
    EXPECT_EQ(scratch.newPoints.sources.size(), 12u);
    // Vertex 5 belongs to the second piece, whose vertices start at 4. New points are numbered
    // across pieces, so it is new point 5.
    EXPECT_EQ(scratch.curveVertexPoints[5], ~5);
    EXPECT_EQ(scratch.curves[1].firstVertex, 4);
}

TEST_F(EmitCurveTest, SharingReusesInputPointsOncePerPiece) {
    // The square re-opened at its first vertex: CV 0 again at the end.
    const curve::WorkCurve reopened = pieceOf(2, {0, 0, 1, 2, 3, 4, 4}, {0, 1, 2, 3, 0});
    for (int round = 0; round < 2; ++round) {
        scratch.curveVertexPoints.clear();
        scratch.curveVertexSources.clear();
        scratch.newPoints = NewPoints{};
        // The lists are cleared between rounds but the stamp is not. It rises by one with each
        // round, and point 3 must count as unused again in the second.
        emitCurve(context(0), reopened, true);
        // Vertices 0 to 3 reuse points 3, 2, 1 and 0. The last control point names vertex 0 again,
        // but this piece has already taken point 3, so it becomes new point 0, stored as ~0.
        EXPECT_EQ(std::vector<int32_t>(scratch.curveVertexPoints.begin(), scratch.curveVertexPoints.end()),
                  (std::vector<int32_t>{3, 2, 1, 0, ~0}))
            << "round " << round;
        EXPECT_EQ(scratch.stamp, round + 1);
        ASSERT_EQ(scratch.newPoints.sources.size(), 1u);
        // The source is vertex 0, not point 3, which that vertex names.
        EXPECT_EQ(scratch.newPoints.sources[0].indices[0], 0);
        const ElementSource& first = scratch.curveVertexSources[0];
        EXPECT_EQ(first.count, 1);
        EXPECT_EQ(first.indices[0], 0);
        EXPECT_EQ(first.weights[0], 1.0f);
        EXPECT_EQ(scratch.curves.back().sharesPoints, 1);
    }
}

TEST_F(EmitCurveTest, BlendedControlPointsBecomeNewPoints) {
    curve::WorkCurve piece = pieceOf(2, {0, 0, 1, 1}, {1, 2});
    // An even mix of vertices 1 and 2 matches no input point, so it needs a new one even with
    // sharing on. The second control point is still exactly vertex 2 and reuses point 1.
    piece.cvs[0] = curve::blendCV(exactCV(1), exactCV(2), 0.5, 0.5);
    emitCurve(EmitContext{&source, 0, 0, 1, &scratch, {}}, piece, true);
    EXPECT_EQ(std::vector<int32_t>(scratch.curveVertexPoints.begin(), scratch.curveVertexPoints.end()),
              (std::vector<int32_t>{~0, 1}));
    EXPECT_EQ(scratch.curveVertexSources[0].count, 2);
}

}  // namespace
}  // namespace zv::geo::carve
