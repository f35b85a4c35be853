/*
 * Checks two steps of the path deform on geometry small enough to work out by hand. The first
 * fixture feeds a piece's z extent, a curve's length and the settings to mapCurveRanges, which
 * writes capture and curve ranges into s.curves. The second gives points pieces and curves piece
 * keys, matches the two and builds a copy of a piece per curve. The order matters: ranges need
 * measured pieces, and buildCopies needs matched curves.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/build_subset.h"
#include "geo/pathdeform/path_copies.h"
#include "geo/pathdeform/path_deform_fixture.h"
#include "geo/pathdeform/path_pieces.h"
#include "geo/pathdeform/path_ranges.h"

namespace zv::path_deform_test {
namespace {

using curve_test::Prim;

// One piece of length 2 along z (points at z 1 and 3) and curves of length
// 10 and 0 on the curve geometry, whose primitive attribute "s" holds 3 and 5.
class PathRangesTest : public PathDeformFixture {
protected:
    // The curve lengths are set by hand, not taken from the points of curveGeo. With base the
    // whole piece lies on the curve at its own size: length 2 on a curve of length 10 ends at 2 /
    // 10 = 0.2.
    void SetUp() override {
        build({{0, 0, 1}, {0, 0, 3}}, {{0, false, {0, 1}}});
        curve_test::build(s.curveGeo, curve_test::pointsOnX(2), {{0, false, {0, 1}}, {0, false, {}}});
        geo::Attribute* a =
            s.curveGeo.addAttribute(geo::AttributeOwner::Primitive, "s", geo::Storage::Float, 1, 0, nullptr);
        a->setFromDouble(0, 0, 3);
        a->setFromDouble(1, 0, 5);
        ASSERT_TRUE(pd::assignPieces(s, false, "", true));
        pd::measurePieces(s);
        s.curves.resize(2);
        s.curves[0].prim = 0;
        s.curves[0].length = 10;
        s.curves[1].prim = 1;
        s.curves[1].length = 0;
        base.uniformScale = 1;
        base.captureEnd.value = 1;
        base.uncapturedScale.value = 1;
        base.posEnd.value = 1;
        base.endUnit = 1;
    }

    pd::RangeSettings base;
};

// capturedLength is the piece's length times the scale, whatever part is captured: 2 * 3 = 6 with
// the attribute, 0 when it is missing. Capture distances become fractions of the piece, so 1 and 2
// over length 2 give 0.5 and 1. curveEnd adds the placed length over the curve's length to
// curveStart: capturing 0.25 to 0.75 gives 0.5 * 2 / 10 = 0.1, and 5 units after an offset of 2
// give 0.2 + 0.5 = 0.7.
TEST_F(PathRangesTest, RangesFollowTheirUnits) {
    const struct {
        const char* label;
        pd::RangeSettings settings;
        int curve;
        std::vector<float>
            expected;  // captureStart, captureEnd, capturedLength, uniformScale, curveStart, curveEnd
    } cases[] = {
        {"defaults", base, 0, {0, 1, 2, 1, 0, 0.2f}},
        {"scale by attribute",
         [&] {
             auto r = base;
             r.scaleByAttribute = true;
             r.scaleAttribute = "s";
             return r;
         }(),
         0,
         {0, 1, 6, 3, 0, 0.6f}},
        {"missing scale attribute",
         [&] {
             auto r = base;
             r.scaleByAttribute = true;
             r.scaleAttribute = "x";
             return r;
         }(),
         0,
         {0, 1, 0, 0, 0, 0}},
        {"end relative to start",
         [&] {
             auto r = base;
             r.captureStart.value = 0.25f;
             r.captureEnd.value = 0.5f;
             r.endRelativeToStart = true;
             return r;
         }(),
         0,
         {0.25f, 0.75f, 2, 1, 0, 0.1f}},
        {"capture in distance",
         [&] {
             auto r = base;
             r.captureInDistance = true;
             r.captureStart.value = 1;
             r.captureEnd.value = 2;
             return r;
         }(),
         0,
         {0.5f, 1, 2, 1, 0, 0.1f}},
        {"world units on the curve",
         [&] {
             auto r = base;
             r.endUnit = 2;
             r.offsetUnit = 2;
             r.posEnd.value = 5;
             r.posOffset.value = 2;
             return r;
         }(),
         0,
         {0, 1, 2, 1, 0.2f, 0.7f}},
        {"offset by attribute",
         [&] {
             // The first curve's 3 is taken as a fraction of the curve, not as a distance, and is
             // not clamped to 1: the range is 3 to 3 + 0.2.
             auto r = base;
             r.posOffset.byAttribute = true;
             r.posOffset.attribute = "s";
             return r;
         }(),
         0,
         {0, 1, 2, 1, 3, 3.2f}},
        {"curve of length 0",
         [&] {
             // A distance has no fraction on a curve without length, so the end adds 0 instead of
             // dividing by 0. An offset that is already a fraction still counts and leaves both
             // ends at 0.5.
             auto r = base;
             r.endUnit = 2;
             r.offsetUnit = 0;
             r.posOffset.value = 0.5f;
             return r;
         }(),
         1,
         {0, 1, 2, 1, 0.5f, 0.5f}},
        {"curve of length 0, offset in world units",
         [&] {
             auto r = base;
             r.endUnit = 2;
             r.offsetUnit = 2;
             r.posOffset.value = 0.5f;
             return r;
         }(),
         1,
         {0, 1, 2, 1, 0, 0}},
    };
    // The cases share s.curves without a reset, so mapCurveRanges has to write these six fields
    // anew on each call. The floats are compared exactly: reordering the arithmetic can change a
    // last bit and fail a case.
    for (const auto& c : cases) {
        pd::mapCurveRanges(s, c.settings);
        const pd::PathCurve& r = s.curves[c.curve];
        EXPECT_EQ((std::vector<float>{r.captureStart, r.captureEnd, r.capturedLength, r.uniformScale,
                                      r.curveStart, r.curveEnd}),
                  c.expected)
            << c.label;
    }
}

TEST_F(PathRangesTest, CurvesWithoutAPieceCaptureNothing) {
    base.usePiece = true;
    base.captureInDistance = true;
    // The key 42 matches no piece, so the length to divide by is 0. With captures given as
    // distances that division would yield infinity or NaN, where the curve must get plain zeros.
    s.curves[0].piece = {0, 42};
    pd::mapCurveRanges(s, base);
    const pd::PathCurve& r = s.curves[0];
    EXPECT_EQ(r.capturedLength, 0);
    EXPECT_EQ(r.captureStart, 0);
    EXPECT_EQ(r.captureEnd, 0);
    EXPECT_EQ(r.curveEnd, 0) << "a fraction of no geometry";
}

TEST_F(PathRangesTest, CurveAttributesAreFoundByOwner) {
    s.curveGeo.addAttribute(geo::AttributeOwner::Point, "s", geo::Storage::Int, 1, 0, nullptr);
    EXPECT_EQ(pd::findCurveAttrib(s, "s").owner, geo::AttributeOwner::Point);
    s.curveGeo.addAttribute(geo::AttributeOwner::Vertex, "s", geo::Storage::String, 1, 0, nullptr);
    EXPECT_EQ(pd::findCurveAttrib(s, "s").owner, geo::AttributeOwner::Point) << "strings are skipped";
    EXPECT_EQ(pd::findCurveAttrib(s, "none").attribute, nullptr);
    // curvePrimFloat reads the primitive attribute although findCurveAttrib now returns the point
    // one of the same name. The geometry has two curves, so 2 and -1 are out of range and read as
    // 0.
    EXPECT_EQ(pd::curvePrimFloat(s, "s", 1), 5);
    EXPECT_EQ(pd::curvePrimFloat(s, "s", 2), 0);
    EXPECT_EQ(pd::curvePrimFloat(s, "s", -1), 0);
}

// A quad 0-1-2-3 and a triangle 2-3-4 sharing the edge 2-3.
class PathCopiesTest : public PathDeformFixture {
protected:
    void SetUp() override {
        build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 2, 0}},
              {{0, true, {0, 1, 2, 3}}, {0, true, {2, 3, 4}}});
    }
    void curves(int count) {
        s.curves.resize(count);
        for (int r = 0; r < count; ++r) {
            s.curves[r].piece = {0, 0};
        }
    }
    std::vector<int32_t> sources() const { return {s.pointSource.begin(), s.pointSource.end()}; }
    std::vector<int32_t> onCurves() const { return {s.pointCurve.begin(), s.pointCurve.end()}; }
    // Lists primitives by point number, which shows whether a copy's vertices refer to that copy's
    // own points.
    std::vector<std::vector<int64_t>> prims(const geo::Detail& d) const {
        std::vector<std::vector<int64_t>> out;
        for (int64_t p = 0; p < d.primitiveCount(); ++p) {
            const geo::PrimitiveInfo info = d.primitiveInfo(p);
            std::vector<int64_t> points;
            for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                points.push_back(d.vertexPoint.get(v, 0));
            }
            out.push_back(points);
        }
        return out;
    }

    geo::Detail out{&strings};
};

TEST_F(PathCopiesTest, OneCurvePerPieceCopiesTheWorkingGeometry) {
    select({0, 1, 2, 3}, {0});
    ASSERT_TRUE(pd::assignPieces(s, false, "", false));
    curves(1);
    pd::matchPieceCurves(s, false);
    ASSERT_FALSE(pd::hasMultipleCopies(s));
    pd::buildCopies(s, out, false);
    EXPECT_EQ(out.pointCount(), 5);
    EXPECT_EQ(sources(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(onCurves(), (std::vector<int32_t>{0, 0, 0, 0, -1}));
}

TEST_F(PathCopiesTest, TwoCurvesCopyTheSelectedPiece) {
    select({0, 1, 2, 3}, {0});
    ASSERT_TRUE(pd::assignPieces(s, false, "", false));
    curves(2);
    pd::matchPieceCurves(s, false);
    ASSERT_TRUE(pd::hasMultipleCopies(s));
    // The first copy brings 5 points and the second the 4 selected ones, 9 together. The vertices
    // are 4 + 3 and then 4, so the 11 include the triangle although it is not among the primitives
    // built below.
    const pd::CopyCounts counts = pd::countCopies(s);
    EXPECT_EQ(counts.points, 9);
    EXPECT_EQ(counts.vertices, 11);
    pd::buildCopies(s, out, true);
    EXPECT_EQ(sources(), (std::vector<int32_t>{0, 1, 2, 3, 4, 0, 1, 2, 3}));
    EXPECT_EQ(onCurves(), (std::vector<int32_t>{0, 0, 0, 0, -1, 1, 1, 1, 1}));
    // The triangle mixes selected and unselected points: in neither copy.
    EXPECT_EQ(prims(out), (std::vector<std::vector<int64_t>>{{0, 1, 2, 3}, {5, 6, 7, 8}}));
}

TEST_F(PathCopiesTest, PointsWithoutACurveLeaveWithTheirPrimitives) {
    geo::Attribute* a =
        s.workGeo.addAttribute(geo::AttributeOwner::Point, "name", geo::Storage::Int, 1, 0, nullptr);
    // Point 4 gets the key 1, but the one curve has the key 0. A point whose piece has no curve is
    // dropped, unlike the unselected point 4 above, which stays with curve -1.
    a->setFromDouble(4, 0, 1);
    ASSERT_TRUE(pd::assignPieces(s, true, "name", true));
    curves(1);
    pd::matchPieceCurves(s, true);
    pd::buildCopies(s, out, pd::hasMultipleCopies(s));
    EXPECT_EQ(sources(), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(prims(out), (std::vector<std::vector<int64_t>>{{0, 1, 2, 3}}));
}

TEST_F(PathCopiesTest, PiecesCopyInCurveOrder) {
    // Piece 0 (key 0: points 0..3) on curves 1 and 2, piece 1 (key 1: point 4) on curves 0 and 3.
    geo::Attribute* a =
        s.workGeo.addAttribute(geo::AttributeOwner::Point, "name", geo::Storage::Int, 1, 0, nullptr);
    a->setFromDouble(4, 0, 1);
    ASSERT_TRUE(pd::assignPieces(s, true, "name", true));
    curves(4);
    s.curves[0].piece = s.curves[3].piece = {0, 1};
    // Copies are laid out in rounds: the first curve of each piece, then the second. Within a
    // round points keep their working order, so round one holds points 0..3 on curve 1 and point 4
    // on curve 0, and round two uses curves 2 and 3. The triangle joins both pieces and is in no
    // copy.
    pd::matchPieceCurves(s, true);
    pd::buildCopies(s, out, true);
    EXPECT_EQ(sources(), (std::vector<int32_t>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4}));
    EXPECT_EQ(onCurves(), (std::vector<int32_t>{1, 1, 1, 1, 0, 2, 2, 2, 2, 3}));
    EXPECT_EQ(prims(out), (std::vector<std::vector<int64_t>>{{0, 1, 2, 3}, {5, 6, 7, 8}}));
}

}  // namespace
}  // namespace zv::path_deform_test
