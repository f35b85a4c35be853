/*
 * Checks how input 1 is turned into prepared curves and point frames, calling the stages directly
 * instead of cooking the node. In the first fixture a test fills `curves`, sets the node's
 * parameters and prepares; the result lands in a scratch holding the curve geometry, one record
 * per selected curve, and the length and sampling tables those records index. The second fixture
 * skips that stage: it writes the curve geometry and frames by hand, then runs the blending, up
 * vector, measuring and read-back functions on them. Scratches, details and nodes of a test share
 * one strings table, so string ids can be compared between them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/pathdeform/path_curves.h"
#include "sops/deform/path_deform.h"
#include "sops/deform/path_deform_curves.h"
#include "sops/sop_test_support.h"
#include "support/stop_requests.h"

namespace zv {
namespace {

namespace pd = geo::pathdeform;
using curve_test::Prim;
using sop_test::primPoints;
using sop_test::setParm;
using sop_test::setText;

// Holds the input, the node and one scratch. Tests that prepare again with other parameters mostly
// use a further scratch, so that the earlier result does not mix with the new one.
class PathDeformCurvesTest : public testing::Test {
protected:
    // The prepared curves of `curves`, which must succeed.
    void prepare() {
        TrackedString error;
        // A failed assertion returns from this helper only; the calling test carries on with
        // whatever the scratch holds.
        ASSERT_TRUE(node.prepareCurves(s, curves, &error, &patterns, node.id(), &strings)) << error;
    }
    std::vector<double> knotsOf(int64_t prim) const {
        std::vector<double> out;
        // The knots of the primitives lie in one flat array, and each primitive stores its first
        // index and its count.
        const int64_t start = s.curveGeo.primKnotStart.get(prim, 0);
        for (int64_t i = 0; i < s.curveGeo.primKnotCount.get(prim, 0); ++i) {
            out.push_back(s.curveGeo.knots.get(start + i, 0));
        }
        return out;
    }
    // The input 1 points behind the vertices of a prepared primitive, through "P".x.
    std::vector<double> xsOf(int64_t prim) const {
        // The tests that use this place their points with `pointsOnX`, where x equals the point
        // number, so the list shows directly which input point each vertex uses.
        std::vector<double> out;
        for (const int64_t p : primPoints(s.curveGeo, prim)) {
            out.push_back(sop_test::position(s.curveGeo, p).x);
        }
        return out;
    }

    // Declared first because the members below take its address; it is also destroyed after them.
    StringsTable strings;
    geo::Detail curves{&strings};
    geo::PatternScratch patterns;
    PathDeform node{1, TrackedString("pathdeform1"), &strings, 0};
    pd::PathDeformScratch s{&strings};
};

TEST_F(PathDeformCurvesTest, SelectionKeepsCurvesAndUnusedPoints) {
    // Points 0..3 on two polylines, point 4 on none.
    curve_test::build(curves, curve_test::pointsOnX(5), {{0, false, {0, 1}}, {0, false, {2, 3}}});
    prepare();
    EXPECT_EQ(s.curves.size(), 2u);
    EXPECT_EQ(s.curveGeo.pointCount(), 5);

    pd::PathDeformScratch second(&strings);
    // Selecting primitive 1 drops points 0 and 1, which only the unselected curve uses: 5 - 2
    // leaves 3. `sourcePrim` still gives the number in the input, 1, though the curve is now at
    // index 0.
    setText(node, "curvegroup", "1");
    TrackedString error;
    ASSERT_TRUE(node.prepareCurves(second, curves, &error, &patterns, 1, &strings));
    ASSERT_EQ(second.curves.size(), 1u);
    EXPECT_EQ(second.curves[0].sourcePrim, 1);
    EXPECT_EQ(second.curveGeo.pointCount(), 3) << "points 2, 3 and the unused 4";

    pd::PathDeformScratch none(&strings);
    // A number beyond the last primitive selects nothing, and that counts as success. Only the
    // unused point survives, renumbered from 4 to 0, which is why its x is checked.
    setText(node, "curvegroup", "7");
    ASSERT_TRUE(node.prepareCurves(none, curves, &error, &patterns, 1, &strings));
    EXPECT_TRUE(none.curves.empty());
    ASSERT_EQ(none.curveGeo.pointCount(), 1);
    EXPECT_EQ(sop_test::position(none.curveGeo, 0).x, 4);
}

// Counts the looks at a stop that is never requested.
struct CountedLooks {
    bool cookInterrupted() const {
        ++looks;
        return false;
    }
    // Mutable because `cookInterrupted` is const and the test passes a const object.
    mutable int64_t looks = 0;
};

// The preparation of 20,000 curves looks at the stop between its steps and
// along its loops; a stop asked from any of those looks on ends it.
TEST_F(PathDeformCurvesTest, TheStopEndsThePreparation) {
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims;
    // Curve c owns points 2c and 2c + 1, so curve 3 runs over points 6 and 7 at y 3.
    for (int64_t c = 0; c < 20000; ++c) {
        points.push_back({0, static_cast<double>(c), 0});
        points.push_back({1, static_cast<double>(c), 0});
        prims.push_back({0, false, {2 * c, 2 * c + 1}});
    }
    curve_test::build(curves, points, prims);
    const pd::CurveSettings settings;
    TrackedString error;
    const CountedLooks counted;
    ASSERT_TRUE(sops::deform::preparePathCurves(s, curves, settings, &error, &patterns, 1, &strings,
                                                CookStop(&counted)))
        << error;
    EXPECT_EQ(s.curves.size(), 20000u);
    // Guards the sweep below, which would check next to nothing if the preparation hardly ever
    // looked.
    EXPECT_GT(counted.looks, 5);
    // Each round requests the stop at a later look, from the first to the last one counted above.
    // The same scratch serves all rounds, so a preparation also has to cope with what an
    // interrupted one left behind.
    for (int64_t polls = 0; polls < counted.looks; ++polls) {
        const zv::test::StopAfterPolls asked(polls);
        // Without this the text of the previous round could satisfy the check even if this round
        // set none.
        error.clear();
        bool prepared = true;
        const bool thrown = zv::test::stopsInterrupted([&] {
            prepared = sops::deform::preparePathCurves(s, curves, settings, &error, &patterns, 1, &strings,
                                                       asked.stop());
        });
        // An interruption may surface in two ways: as an exception, which leaves `prepared` at
        // true, or as a false return with the interruption text. Running to the end, or failing
        // with another text, is an error.
        EXPECT_TRUE(thrown || (!prepared && error == kCookInterrupted)) << polls;
    }
}

TEST_F(PathDeformCurvesTest, RejectedPatternKeepsTheParsersText) {
    curve_test::build(curves, curve_test::pointsOnX(2), {{0, false, {0, 1}}});
    setText(node, "curvegroup", "@nosuch=1");
    TrackedString error;
    // Only a non-empty text is asked for, so the parser's wording can change without breaking this
    // test.
    EXPECT_FALSE(node.prepareCurves(s, curves, &error, &patterns, 1, &strings));
    EXPECT_FALSE(error.empty());
}

TEST_F(PathDeformCurvesTest, ReversedCurvesRunBackwards) {
    curve_test::build(curves, curve_test::pointsOnX(12),
                      {{0, true, {0, 1, 2, 3}},
                       {0, false, {4, 5, 6, 7}},
                       {1, false, {8, 9, 10, 11}, 3, {0, 0, 0, 1, 3, 3, 3}}});
    setParm(node, "curve_reverse", 0, 1);
    setParm(node, "curve_reversetangentattrib", 0, 0);
    prepare();
    // An open curve is simply read from its far end, but a closed polygon keeps vertex 0 in place
    // and reverses the rest, so 0 1 2 3 becomes 0 3 2 1.
    EXPECT_EQ(xsOf(0), (std::vector<double>{0, 3, 2, 1})) << "a closed polygon keeps its first vertex";
    EXPECT_EQ(xsOf(1), (std::vector<double>{7, 6, 5, 4}));
    EXPECT_EQ(xsOf(2), (std::vector<double>{11, 10, 9, 8}));
    // Reversal mirrors the knots within their range: each becomes first + last - knot, in opposite
    // order. The inner knot 1 turns into 0 + 3 - 1 = 2, and the repeated end knots trade places.
    EXPECT_EQ(knotsOf(2), (std::vector<double>{0, 0, 0, 2, 3, 3, 3}));
    // The start and end positions are taken after the reversal, so curve 1 starts at its former
    // last point.
    EXPECT_EQ(s.curves[1].startPos.x, 7);
    EXPECT_EQ(s.curves[1].endPos.x, 4);
}

TEST_F(PathDeformCurvesTest, ReversedCurvesNegateTheirNormalsOnRequest) {
    curve_test::build(curves, curve_test::pointsOnX(2), {{0, false, {0, 1}}});
    geo::Attribute* n =
        curves.addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3, 4, nullptr);
    n->setFromDouble(0, 1, 1);
    n->setFromDouble(1, 2, 2);
    setParm(node, "curve_reverse", 0, 1);
    // Negation is on by default here: only `curve_reverse` was set.
    prepare();
    const geo::Attribute* reversed = s.curveGeo.findAttribute(geo::AttributeOwner::Point, "N");
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(reversed->getAsDouble(0, 1), -1);
    EXPECT_EQ(reversed->getAsDouble(1, 2), -2);

    // Prepares the same input again with negation off. Reading 1 also shows that the first
    // preparation negated its own copy and left the normals of `curves` alone.
    pd::PathDeformScratch kept(&strings);
    setParm(node, "curve_reversetangentattrib", 0, 0);
    TrackedString error;
    ASSERT_TRUE(node.prepareCurves(kept, curves, &error, &patterns, 1, &strings));
    EXPECT_EQ(kept.curveGeo.findAttribute(geo::AttributeOwner::Point, "N")->getAsDouble(0, 1), 1);
}

// The inner knot sits off centre on purpose: a mirrored vector would show 2 instead of 1.
TEST_F(PathDeformCurvesTest, UnreversedCurvesKeepTheirKnots) {
    curve_test::build(curves, curve_test::pointsOnX(4), {{1, false, {0, 1, 2, 3}, 3, {0, 0, 0, 1, 3, 3, 3}}});
    prepare();
    EXPECT_EQ(knotsOf(0), (std::vector<double>{0, 0, 0, 1, 3, 3, 3}));
}

TEST_F(PathDeformCurvesTest, PolylinesMeasureEdgeByEdge) {
    curve_test::build(curves, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {3, 4, 0}},
                      {{0, true, {0, 1, 2, 3}}, {0, false, {4, 5}}, {0, false, {}}});
    prepare();
    ASSERT_EQ(s.curves.size(), 3u);
    const pd::PathCurve& square = s.curves[0];
    EXPECT_TRUE(square.isPolyline);
    // A closed polygon of four vertices needs a fifth sample, because the last edge returns to the
    // first vertex. The table holds running lengths 0 to 4, its last entry being the whole length.
    EXPECT_EQ(square.sampleCount, 5);
    EXPECT_EQ(square.lengthStart, 0);
    EXPECT_EQ(std::vector<float>(s.polylineLengths.begin(), s.polylineLengths.begin() + 5),
              (std::vector<float>{0, 1, 2, 3, 4}));
    EXPECT_EQ(square.length, 4);
    EXPECT_EQ(square.endPos, square.startPos);
    // -1 marks a curve without an entry in `samplings`; polylines use the length table instead.
    EXPECT_EQ(square.sampling, -1);
    const pd::PathCurve& line = s.curves[1];
    EXPECT_EQ(line.sampleCount, 2);
    // The polylines share one length table, so this one begins right after the square's five
    // entries. Its edge from (0,0,0) to (3,4,0) has length 5.
    EXPECT_EQ(line.lengthStart, 5);
    EXPECT_EQ(line.length, 5);
    EXPECT_EQ(line.endPos, (math::Vec3f{3, 4, 0}));
    // A primitive without vertices still gets a record, with zero length, positions and tangents,
    // so the curve list stays in step with the selected primitives.
    const pd::PathCurve& empty = s.curves[2];
    EXPECT_EQ(empty.sourcePrim, 2);
    EXPECT_EQ(empty.length, 0);
    EXPECT_EQ(empty.startPos, (math::Vec3f{0, 0, 0}));
    EXPECT_EQ(empty.endTangent, (math::Vec3f{0, 0, 0}));
}

TEST_F(PathDeformCurvesTest, NurbsCurvesSample128TimesPerSpan) {
    // A straight cubic of three spans from x 0 to 3.
    curve_test::build(curves, {{0, 0, 0}, {1.0 / 3, 0, 0}, {1, 0, 0}, {2, 0, 0}, {8.0 / 3, 0, 0}, {3, 0, 0}},
                      {{1, false, {0, 1, 2, 3, 4, 5}, 4, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}}});
    // The control points sit at the averages of three consecutive inner knots, for example (0 + 0
    // + 1) / 3 = 1/3 and (0 + 1 + 2) / 3 = 1. That makes x equal to the parameter, so the arc
    // length must come out as 3.
    prepare();
    ASSERT_EQ(s.curves.size(), 1u);
    const pd::PathCurve& c = s.curves[0];
    EXPECT_FALSE(c.isPolyline);
    EXPECT_EQ(c.sampleCount, 0);
    ASSERT_EQ(c.sampling, 0);
    const pd::CurveSampling& table = s.samplings[0];
    // One entry for the start plus 128 per span gives 385. Each span is one knot unit wide, so the
    // step is 1/128 = 0.0078125 and entry 128 falls exactly on the knot 1.
    ASSERT_EQ(table.u.size(), 1u + 128 * 3);
    ASSERT_EQ(table.s.size(), table.u.size());
    EXPECT_EQ(table.u.front(), 0);
    EXPECT_EQ(table.u[128], 1);
    EXPECT_EQ(table.u.back(), 3);
    EXPECT_EQ(table.u[1], 0.0078125);
    EXPECT_EQ(table.s.front(), 0);
    EXPECT_NEAR(table.s.back(), 3, 1e-9);
    // The table is summed in double and the stored length is its last entry narrowed to float,
    // hence the exact comparison.
    EXPECT_EQ(c.length, static_cast<float>(table.s.back()));
    EXPECT_EQ(c.endPos, (math::Vec3f{3, 0, 0}));
}

TEST_F(PathDeformCurvesTest, CurveWithoutABasisFails) {
    // The knots fall from 3 to 2, and a knot vector must not decrease. The preparation reports
    // this as a failure instead of skipping the curve.
    curve_test::build(curves, curve_test::pointsOnX(4), {{1, false, {0, 1, 2, 3}, 3, {0, 0, 0, 3, 2, 3, 3}}});
    TrackedString error;
    EXPECT_FALSE(node.prepareCurves(s, curves, &error, &patterns, 1, &strings));
    EXPECT_EQ(error, "Invalid curve.");
}

TEST_F(PathDeformCurvesTest, PieceKeysComeFromThePieceAttribute) {
    curve_test::build(curves, curve_test::pointsOnX(4), {{0, false, {0, 1}}, {0, false, {2, 3}}});
    // The first member of a key is 0 for numbers and the second is the value as an integer. Floats
    // are cut towards zero, so 0.7 gives 0 and -2.9 gives -2, not -3. With the option off both
    // curves get the same key although the attribute exists.
    const struct {
        const char* label;
        geo::AttributeOwner owner;
        geo::Storage storage;
        bool usePiece;
        pd::PieceKey first;
        pd::PieceKey second;
    } cases[] = {
        {"off", geo::AttributeOwner::Primitive, geo::Storage::Int, false, {0, 0}, {0, 0}},
        {"primitive integers", geo::AttributeOwner::Primitive, geo::Storage::Int, true, {0, 5}, {0, 7}},
        {"point floats truncated", geo::AttributeOwner::Point, geo::Storage::Float, true, {0, 0}, {0, -2}},
    };
    for (const auto& c : cases) {
        geo::Detail d(&strings);
        // The attribute goes on a copy, so the next case starts again from curves without one.
        d = curves;
        geo::Attribute* a = d.addAttribute(c.owner, "name", c.storage, 1, 0, nullptr);
        const bool onPrims = c.owner == geo::AttributeOwner::Primitive;
        a->setFromDouble(0, 0, onPrims ? 5 : 0.7);
        // For a point attribute the second value goes on point 2, the first point of curve 1;
        // point 3 is left unset, so the expected key comes from a curve's first point.
        a->setFromDouble(onPrims ? 1 : 2, 0, onPrims ? 7 : -2.9);
        setParm(node, "usepiece", 0, c.usePiece ? 1 : 0);
        pd::PathDeformScratch t(&strings);
        TrackedString error;
        ASSERT_TRUE(node.prepareCurves(t, d, &error, &patterns, 1, &strings)) << c.label;
        EXPECT_EQ(t.curves[0].piece, c.first) << c.label;
        EXPECT_EQ(t.curves[1].piece, c.second) << c.label;
    }
}

TEST_F(PathDeformCurvesTest, PieceKeysOfStringsAndOfNoAttribute) {
    curve_test::build(curves, curve_test::pointsOnX(2), {{0, false, {0, 1}}});
    setParm(node, "usepiece", 0, 1);
    prepare();
    // A missing attribute is no error: the curve gets -1, under the same first member that strings
    // use.
    EXPECT_EQ(s.curves[0].piece, (pd::PieceKey{1, -1})) << "no attribute named by pieceattrib";

    geo::Attribute* a =
        curves.addAttribute(geo::AttributeOwner::Primitive, "name", geo::Storage::String, 1, 0, nullptr);
    const int32_t id = a->addString("left");
    a->setFromDouble(0, 0, id);
    pd::PathDeformScratch t(&strings);
    TrackedString error;
    ASSERT_TRUE(node.prepareCurves(t, curves, &error, &patterns, 1, &strings));
    // Strings are keyed by their id with first member 1, where numbers have 0, so a string whose
    // id is 5 does not match the integer 5.
    EXPECT_EQ(t.curves[0].piece, (pd::PieceKey{1, id}));
    EXPECT_EQ(strings.find("left"), id);
}

// Frames of a scratch whose curve geometry is `points` on `prims`.
class PathFramesTest : public testing::Test {
protected:
    // Sizes the frame list to one zero frame per point. Call it before `setFrame`, which indexes
    // that list unchecked.
    void build(const std::vector<math::Vec3d>& points, const std::vector<Prim>& prims) {
        curve_test::build(s.curveGeo, points, prims);
        s.frames.assign(points.size(), pd::Frame::zero());
    }
    void setFrame(size_t p, const math::Vec3f& side, const math::Vec3f& up, const math::Vec3f& tangent) {
        s.frames[p].setRow(0, side);
        s.frames[p].setRow(1, up);
        s.frames[p].setRow(2, tangent);
    }

    StringsTable strings;
    pd::PathDeformScratch s{&strings};
};

// Three passes at strength 0 leave the directions alone but still normalise the tangent and
// rebuild the side as up x tangent. For frame 1 that is (0,1,0) x (1,0,0) = (0,0,-1); the side of
// length 5 in frame 0 is replaced, not scaled.
TEST_F(PathFramesTest, BlendingWithoutStrengthOnlyNormalises) {
    build(curve_test::pointsOnX(2), {{0, false, {0, 1}}});
    setFrame(0, {5, 0, 0}, {0, 1, 0}, {0, 0, 2});
    setFrame(1, {0, 0, 0}, {0, 1, 0}, {3, 0, 0});
    pd::blendTangents(s, 0, 3);
    EXPECT_EQ(s.frames[0].row(2), (math::Vec3f{0, 0, 1}));
    EXPECT_EQ(s.frames[0].row(0), (math::Vec3f{1, 0, 0}));
    EXPECT_EQ(s.frames[1].row(2), (math::Vec3f{1, 0, 0}));
    EXPECT_EQ(s.frames[1].row(0), (math::Vec3f{0, 0, -1}));
    EXPECT_EQ(s.frames[1].row(1), (math::Vec3f{0, 1, 0})) << "the up row stays";
}

TEST_F(PathFramesTest, NoPassStillBuildsTheAdjacency) {
    // A closed triangle 0-1-2 and an edge 2-3, with a repeated point that makes no edge.
    build(curve_test::pointsOnX(4), {{0, true, {0, 1, 2}}, {0, false, {2, 3, 3}}});
    setFrame(0, {0, 0, 0}, {0, 1, 0}, {0, 0, 2});
    pd::blendTangents(s, 1, 0);
    // The neighbours of point p are the entries from offset p up to offset p + 1, so there is one
    // more offset than points. Point 2 owns entries 4 to 6, its neighbours 0, 1 and 3, gathered
    // from both primitives; the repeated vertex 3 adds nothing.
    EXPECT_EQ(std::vector<int32_t>(s.adjacencyOffsets.begin(), s.adjacencyOffsets.end()),
              (std::vector<int32_t>{0, 2, 4, 7, 8}));
    EXPECT_EQ(std::vector<int32_t>(s.adjacency.begin(), s.adjacency.end()),
              (std::vector<int32_t>{1, 2, 0, 2, 0, 1, 3, 2}));
    EXPECT_EQ(s.frames[0].row(2), (math::Vec3f{0, 0, 2})) << "no pass ran";
}

TEST_F(PathFramesTest, SharedPointsBlendAndOppositeTangentsCancel) {
    // Two curves 0-1 and 1-2 meeting at point 1.
    build(curve_test::pointsOnX(3), {{0, false, {0, 1}}, {0, false, {1, 2}}});
    setFrame(0, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
    setFrame(1, {0, 0, 0}, {0, 1, 0}, {0, 0, 1});
    setFrame(2, {0, 0, 0}, {0, 1, 0}, {-1, 0, 0});
    pd::blendTangents(s, 1, 1);
    const float h = static_cast<float>(1 / std::sqrt(2.0));
    // The neighbours (1,0,0) and (-1,0,0) sum to zero, so point 1 keeps its own tangent. This
    // holds only because a pass reads the tangents from before it: had point 0 been updated in
    // place to (h,0,h), the two would no longer cancel.
    EXPECT_EQ(s.frames[1].row(2), (math::Vec3f{0, 0, 1})) << "the neighbours' tangents cancel";
    // Point 0 adds its only neighbour's (0,0,1) to its own (1,0,0), and normalising the sum gives
    // h = 1/sqrt(2) on both axes.
    EXPECT_NEAR(s.frames[0].row(2).x, h, 1e-7);
    EXPECT_NEAR(s.frames[0].row(2).z, h, 1e-7);
    EXPECT_NEAR(s.frames[2].row(2).x, -h, 1e-7);
    EXPECT_NEAR(s.frames[2].row(2).z, h, 1e-7);
}

TEST_F(PathFramesTest, ConstantUpReworksEveryFrame) {
    build(curve_test::pointsOnX(3), {{0, false, {0, 1, 2}}});
    setFrame(0, {2, 0, 0}, {0, 0, 3}, {0, 1, 0});
    setFrame(1, {1, 0, 0}, {0, 1, 0}, {0, 0, 4});
    setFrame(2, {1, 0, 0}, {0, 1, 0}, {0, 0, 0});
    // Taken before `measureFrames`, which overwrites the up rows this mode reads.
    const math::Vec3f up = pd::constantUpVector(s, 0, {});
    EXPECT_EQ(up, (math::Vec3f{0, 0, 3})) << "the up row of point 0, not normalised";
    pd::measureFrames(s, true, up, true);
    // The scales are the lengths of the side, up and tangent rows as they were set, which the
    // rework would otherwise lose.
    EXPECT_EQ(s.frameScales[0], (math::Vec3f{2, 3, 1})) << "measured before the rework";
    EXPECT_EQ(s.frameScales[1], (math::Vec3f{1, 1, 4}));
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(s.frames[p].row(1), up) << p;
    }
    // The side is up x tangent, normalised: (0,0,3) x (0,1,0) = (-3,0,0) becomes (-1,0,0).
    EXPECT_EQ(s.frames[0].row(0), (math::Vec3f{-1, 0, 0}));
    EXPECT_EQ(s.frames[2].row(0), (math::Vec3f{0, 0, 0})) << "a zero tangent gives no side";
    EXPECT_EQ(s.frames[2].row(2), (math::Vec3f{0, 0, 0})) << "and no orthogonal tangent";
    // Mode 4 normalises the vector passed in, unlike mode 0, and mode 1 gives the x axis whatever
    // the frames hold.
    EXPECT_EQ(pd::constantUpVector(s, 4, {0, 0, 2}), (math::Vec3f{0, 0, 1}));
    EXPECT_EQ(pd::constantUpVector(s, 1, {}), (math::Vec3f{1, 0, 0}));
}

TEST_F(PathFramesTest, FramesAreReadBackAndTheAttributeRemoved) {
    build(curve_test::pointsOnX(2), {{0, false, {0, 1}}});
    geo::Attribute* a = s.curveGeo.addAttribute(geo::AttributeOwner::Point, "__pd_transform",
                                                geo::Storage::Double, 9, 0, nullptr);
    for (int k = 0; k < 9; ++k) {
        // Only point 1 is written, so point 0 must read back as a zero frame. Values such as 3.1
        // have no exact binary form, which makes the narrowing from double to float visible in the
        // comparison.
        a->setFromDouble(1, k, k + 0.1);
    }
    pd::readFrames(s, "__pd_transform");
    EXPECT_EQ(s.frames[0], pd::Frame::zero());
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(s.frames[1].m[k], static_cast<float>(k + 0.1)) << k;
    }
    EXPECT_EQ(s.curveGeo.findAttribute(geo::AttributeOwner::Point, "__pd_transform"), nullptr);
}

}  // namespace
}  // namespace zv
