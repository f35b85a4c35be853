/*
 * Checks what Carve makes of small curves whose results can be worked out by hand. The fixture
 * connects a source node to input 0 of one Carve; a test fills the source with build, writes
 * parameters with set, cuts and keep, calls cook and then reads the result through shapes, pointXs
 * or out. One node serves the rows of a table, so a parameter keeps its value from row to row
 * until it is written again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "sops/curves/carve.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using curve_test::Prim;
using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setText;

// x of each vertex of each output primitive, with its kind and closed flag.
struct Shape {
    int32_t kind;
    bool closed;
    std::vector<double> xs;
};

// Curves along x whose parameter is their x (clamped cubics with their
// control points at the knot averages): a polygon over 0..4, a NURBS over
// 0..3 and a Bezier over 0..1.
std::vector<math::Vec3d> onX(const std::vector<double>& xs) {
    std::vector<math::Vec3d> out;
    for (const double x : xs) {
        out.push_back({x, 0, 0});
    }
    return out;
}

// The values as stored in 32-bit positions.
std::vector<double> stored(const std::vector<double>& xs) {
    std::vector<double> out;
    for (const double x : xs) {
        // 1.0 / 3 changes when rounded to a float, so the expected value takes the same rounding
        // before it is compared exactly.
        out.push_back(static_cast<float>(x));
    }
    return out;
}

// An open test curve: the x of its control points, the primitive that uses them, and the x at
// which it ends. Since x grows evenly with the parameter from 0, a cut at fraction f is expected
// at f * length.
struct InputCurve {
    const char* name;
    std::vector<double> xs;
    Prim prim;
    double length;
};

// The NURBS control points are averages of three successive knots, which makes x equal to the
// parameter: (0 + 0 + 1) / 3 = 1/3, (0 + 1 + 2) / 3 = 1, (2 + 3 + 3) / 3 = 8/3. A change to the
// knots needs new control points, or the expected cut positions no longer hold.
const InputCurve kOpenCurves[] = {
    {"polygon", {0, 1, 2, 3, 4}, {0, false, {0, 1, 2, 3, 4}}, 4},
    {"nurbs",
     {0, 1.0 / 3, 1, 2, 8.0 / 3, 3},
     {1, false, {0, 1, 2, 3, 4, 5}, 4, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}},
     3},
    {"bezier", {0, 1.0 / 3, 2.0 / 3, 1}, {2, false, {0, 1, 2, 3}, 4, {0, 1}}, 1},
};

class CarveTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test cooks an unconnected
    // node.
    void SetUp() override { ASSERT_TRUE(carve.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *carve.outputGeo(0); }
    void set(const char* name, double value) { setParm(carve, name, 0, value); }
    // ASSERT_EQ needs a function that returns void, and it leaves this helper only: the calling
    // test goes on after a failed cook.
    void cook() { ASSERT_EQ(cookFailure(carve), "no failure"); }
    // Clears the source first, so that a table can build a new input for each row. Attributes a
    // test needs have to be added after this call.
    void build(const std::vector<math::Vec3d>& points, const std::vector<Prim>& prims) {
        input().clear();
        curve_test::build(input(), points, prims);
    }
    // Both positions are written even if a cut is switched off, which lets a test show that the
    // value of an unused cut has no effect.
    void cuts(double first, double second, bool firstOn, bool secondOn) {
        set("firstu", firstOn ? 1 : 0);
        set("secondu", secondOn ? 1 : 0);
        set("domainu1", first);
        set("domainu2", second);
    }
    void keep(bool inside, bool outside) {
        set("keepin", inside ? 1 : 0);
        set("keepout", outside ? 1 : 0);
    }
    // Reads positions through the vertices of each primitive, so the order along the curve is kept
    // and a point used by two vertices appears twice.
    std::vector<Shape> shapes() const {
        std::vector<Shape> result;
        for (int64_t p = 0; p < out().primitiveCount(); ++p) {
            Shape s{out().primitiveKind(p), out().primitiveInfo(p).closed, {}};
            for (const int64_t q : sop_test::primPoints(out(), p)) {
                s.xs.push_back(sop_test::position(out(), q).x);
            }
            result.push_back(s);
        }
        return result;
    }
    // Lists each point once in point order, whether or not a primitive uses it; extracted points
    // can be read in no other way, as they come without primitives.
    std::vector<double> pointXs() const {
        std::vector<double> xs;
        for (int64_t q = 0; q < out().pointCount(); ++q) {
            xs.push_back(sop_test::position(out(), q).x);
        }
        return xs;
    }

    // Declared before source and carve, which both hold or use its address during construction,
    // and therefore destroyed after them.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Carve carve{1, TrackedString("carve1"), &strings, 0};
};

// The ends of every piece as fractions of the curve's length.
TEST_F(CarveTest, OpenCurvesKeepThePiecesAskedFor) {
    const struct {
        const char* what;
        double first, second;
        bool firstOn, secondOn, inside, outside;
        std::vector<std::pair<double, double>> pieces;
    } cases[] = {
        {"cut at 0 keeps the whole curve", 0, 0.75, true, false, true, false, {{0, 1}}},
        {"cut at 1 outside keeps the whole curve", 1, 0.75, true, false, false, true, {{0, 1}}},
        {"first cut inside", 0.25, 0.75, true, false, true, false, {{0.25, 1}}},
        {"second cut inside", 0.25, 0.75, false, true, true, false, {{0, 0.75}}},
        {"first cut both sides", 0.25, 0.75, true, false, true, true, {{0, 0.25}, {0.25, 1}}},
        {"two cuts inside", 0.25, 0.75, true, true, true, false, {{0.25, 0.75}}},
        {"two cuts outside", 0.25, 0.75, true, true, false, true, {{0, 0.25}, {0.75, 1}}},
        {"two cuts swapped", 0.75, 0.25, true, true, true, true, {{0, 0.25}, {0.25, 0.75}, {0.75, 1}}},
        {"equal cuts inside", 0.5, 0.5, true, true, true, false, {}},
        {"nothing kept", 0.25, 0.75, true, true, false, false, {}},
    };
    for (const InputCurve& curve : kOpenCurves) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(curve.name) + ": " + c.what);
            // The input is rebuilt and both cuts and both keep switches are written for each row,
            // so that no row depends on the one before it.
            build(onX(curve.xs), {curve.prim});
            cuts(c.first, c.second, c.firstOn, c.secondOn);
            keep(c.inside, c.outside);
            cook();
            const std::vector<Shape> got = shapes();
            ASSERT_EQ(got.size(), c.pieces.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].kind, curve.prim.kind) << i;
                EXPECT_FALSE(got[i].closed) << i;
                ASSERT_GE(got[i].xs.size(), 2u) << i;
                // On the polygon, whose length is 4, a piece from 0.25 to 0.75 runs from x = 1 to
                // x = 3. Only the ends are compared, so the number of vertices between them is
                // left open; the tolerance covers 32-bit positions.
                EXPECT_NEAR(got[i].xs.front(), c.pieces[i].first * curve.length, 1e-6) << i;
                EXPECT_NEAR(got[i].xs.back(), c.pieces[i].second * curve.length, 1e-6) << i;
            }
        }
    }
}

TEST_F(CarveTest, NoCutKeepsEverything) {
    for (const InputCurve& curve : kOpenCurves) {
        SCOPED_TRACE(curve.name);
        build(onX(curve.xs), {curve.prim});
        cuts(0.25, 0.75, false, false);
        cook();
        ASSERT_EQ(out().primitiveCount(), 1);
        // Compared exactly, because a curve without cuts must come through with its control points
        // untouched rather than be recomputed.
        EXPECT_EQ(pointXs(), stored(curve.xs));
        EXPECT_EQ(shapes()[0].xs, stored(curve.xs));
        EXPECT_EQ(out().primitiveKind(0), curve.prim.kind);
        if (curve.prim.kind != 0) {
            EXPECT_EQ(out().primitiveOrder(0), 4);
        }

        set("stdswitcher1", 1);
        // Extraction without a cut has no place to put a point, so the output is empty, unless
        // keepOriginal passes the input on. Both switches are set back at the end because the next
        // curve uses the same node.
        cook();
        EXPECT_EQ(out().primitiveCount(), 0);
        EXPECT_EQ(out().pointCount(), 0);
        set("keepOriginal", 1);
        cook();
        EXPECT_EQ(out().primitiveCount(), 1);
        EXPECT_EQ(pointXs(), stored(curve.xs));
        set("keepOriginal", 0);
        set("stdswitcher1", 0);
    }
}

// The unit square, closed, as a polygon: parameter 0.25 is its second corner.
const std::vector<math::Vec3d> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Each side of the square covers a quarter of the parameter range. One cut does not divide a loop,
// it only opens it there: the whole loop counts as inside, starts and ends at the cut, and leaves
// nothing outside. With two cuts the outside is one piece that runs from the second cut through
// the seam to the first, with the seam corner (0, 0) in it twice.
TEST_F(CarveTest, ClosedPolygonsOpenAtTheirCuts) {
    using Corners = std::vector<std::array<double, 2>>;
    const struct {
        const char* what;
        double first, second;
        bool secondOn, inside, outside;
        std::vector<Corners> pieces;
    } cases[] = {
        {"one cut", 0.25, 0, false, true, false, {{{1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}}}},
        {"one cut at 1 opens at the start",
         1,
         0,
         false,
         true,
         false,
         {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}},
        {"one cut outside keeps nothing", 0.25, 0, false, false, true, {}},
        {"two cuts inside", 0.25, 0.75, true, true, false, {{{1, 0}, {1, 1}, {0, 1}}}},
        {"two cuts outside across the seam",
         0.25,
         0.75,
         true,
         false,
         true,
         {{{0, 1}, {0, 0}, {0, 0}, {1, 0}}}},
        {"cuts at 0 and 1 outside", 0, 1, true, false, true, {}},
        {"cuts at 0 and 1 inside", 0, 1, true, true, false, {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(kSquare, {{0, true, {0, 1, 2, 3}}});
        cuts(c.first, c.second, true, c.secondOn);
        keep(c.inside, c.outside);
        cook();
        // Stops the test on a wrong count, as the loops below index the output by the expected
        // pieces.
        ASSERT_EQ(out().primitiveCount(), static_cast<int64_t>(c.pieces.size()));
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_FALSE(out().primitiveInfo(static_cast<int64_t>(i)).closed);
            const std::vector<int64_t> points = sop_test::primPoints(out(), static_cast<int64_t>(i));
            ASSERT_EQ(points.size(), c.pieces[i].size()) << i;
            for (std::size_t j = 0; j < points.size(); ++j) {
                const math::Vec3<float> at = sop_test::position(out(), points[j]);
                // The cuts fall on corners with coordinates 0 and 1, which floats hold exactly, so
                // no tolerance is needed.
                EXPECT_EQ(at.x, c.pieces[i][j][0]) << i << " " << j;
                EXPECT_EQ(at.y, c.pieces[i][j][1]) << i << " " << j;
            }
        }
    }
}

// Runs on the default parameters, where the first cut sits at 0.25, the second corner. The four
// input points keep their numbers, and the far end gets point 4 instead of using point 1 again, so
// the two ends can be moved apart.
TEST_F(CarveTest, AReopenedClosedCurveSharesItsPointsOnceAndGetsANewSeamPoint) {
    build(kSquare, {{0, true, {0, 1, 2, 3}}});
    cook();
    ASSERT_EQ(out().primitiveCount(), 1);
    EXPECT_EQ(out().pointCount(), 5);
    EXPECT_EQ(sop_test::primPoints(out(), 0), (std::vector<int64_t>{1, 2, 3, 0, 4}));
}

// Cuts at 0.2 and 0.6 with 5 divisions place points at 0.2, 0.3, 0.4, 0.5 and 0.6, both ends
// included. By parameter each segment counts for half, so 0.6 lies 0.2 into the second segment: x
// = 1 + 0.2 * 2 = 1.4. By arc length the same value is 0.6 * 3 = 1.8. A single cut gives one
// point, whatever the divisions.
TEST_F(CarveTest, ExtractPlacesPointsByParameterOrArcLength) {
    // Parameter 0.5 is x = 1, half the arc length x = 1.5.
    const std::vector<math::Vec3d> uneven = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    const struct {
        const char* what;
        bool arcLength, secondOn;
        double divisions;
        std::vector<double> xs;
    } cases[] = {
        {"by parameter", false, true, 5, {0.4, 0.6, 0.8, 1.0, 1.4}},
        {"by arc length", true, true, 5, {0.6, 0.9, 1.2, 1.5, 1.8}},
        {"divisions 0 read as 2", false, true, 0, {0.4, 1.4}},
        {"divisions 1 read as 2", true, true, 1, {0.6, 1.8}},
        {"one cut", true, false, 5, {0.6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(uneven, {{0, false, {0, 1, 2}}});
        set("stdswitcher1", 1);
        set("arclen", c.arcLength ? 1 : 0);
        set("divsu", c.divisions);
        cuts(0.2, 0.6, true, c.secondOn);
        cook();
        EXPECT_EQ(out().primitiveCount(), 0);
        const std::vector<double> xs = pointXs();
        ASSERT_EQ(xs.size(), c.xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) {
            EXPECT_NEAR(xs[i], c.xs[i], 1e-6) << i;
        }
    }
}

// The group leaves out primitive 2. Primitives 1 and 3 are selected but stay unchanged, one for
// having a single vertex, the other for its kind 3. Only primitive 0 is cut: the default 0.25 on a
// curve from 0 to 2 gives a start at 0.5.
TEST_F(CarveTest, UnselectedOneVertexAndUnknownPrimitivesStayAsTheyAre) {
    build(
        curve_test::pointsOnX(10),
        {{0, false, {0, 1, 2}}, {0, false, {3}}, {0, false, {3, 4, 5}}, {3, false, {6, 7, 8, 9}, 4, {0, 1}}});
    setText(carve, "group", "0-1 3");
    cook();
    ASSERT_EQ(out().primitiveCount(), 4);
    const std::vector<Shape> got = shapes();
    EXPECT_EQ(got[0].xs.size(), 3u);
    EXPECT_NEAR(got[0].xs.front(), 0.5, 1e-6);
    EXPECT_EQ(got[1].xs, (std::vector<double>{3}));
    EXPECT_EQ(got[2].xs, (std::vector<double>{3, 4, 5}));
    EXPECT_EQ(got[3].xs, (std::vector<double>{6, 7, 8, 9}));
    EXPECT_EQ(got[3].kind, 3);
}

// Mode 1 takes the cut from the attribute, and mode 2 multiplies it by the parameter: 0.25 * 2 =
// 0.5. The result is then held to 0..1, so 0.5 * 3 = 1.5 becomes 1, and NaN becomes 0. Modes
// outside 0..2 act like the nearest valid one.
TEST_F(CarveTest, DomainAttributesAreClampedAndScaled) {
    const struct {
        const char* what;
        double mode, value, attribute;
        double start;
    } cases[] = {
        {"attribute above 1", 1, 0.25, 1.5, 1},
        {"attribute below 0", 1, 0.25, -2, 0},
        {"attribute NaN", 1, 0.25, std::nan(""), 0},
        {"scaled", 2, 0.25, 2, 0.5},
        {"scaled past 1", 2, 0.5, 3, 1},
        {"mode above 2 scales", 7, 0.25, 2, 0.5},
        {"negative mode is the constant", -1, 0.25, 3, 0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(curve_test::pointsOnX(5), {{0, false, {0, 1, 2, 3, 4}}});
        geo::Attribute* u =
            input().addAttribute(geo::AttributeOwner::Primitive, "u", geo::Storage::Double, 1, 0, nullptr);
        ASSERT_NE(u, nullptr);
        u->setFromDouble(0, 0, c.attribute);
        set("usedomainu1attrib", c.mode);
        set("domainu1", c.value);
        setText(carve, "domainu1attrib", "u");
        set("keepout", 1);
        cook();
        const std::vector<Shape> got = shapes();
        const double x = 4 * c.start;
        ASSERT_FALSE(got.empty());
        // With both sides kept, the last piece is the one after the cut and starts at x. A cut at
        // the very end, x = 4, leaves only the piece before it, which starts at 0.
        EXPECT_NEAR(got.back().xs.front(), x < 4 ? x : 0, 1e-6);
    }
}

// An empty message accepts a failure with whatever text. The last row names a missing attribute
// but switches the cut off, which shows that the attribute is looked up only for a cut in use.
TEST_F(CarveTest, FailuresNameTheirCause) {
    const struct {
        const char* what;
        const char* group;
        double mode;
        const char* attribute;
        bool firstOn;
        std::string message;
    } cases[] = {
        {"bad group", "@@", 0, "", true, ""},
        {"missing attribute", "", 1, "nope", true, "Invalid primitive attribute \"nope\"."},
        {"string attribute", "", 2, "name", true, "Invalid primitive attribute \"name\"."},
        {"empty name", "", 1, "", true, "Invalid primitive attribute \"\"."},
        {"cut off reads no attribute", "", 1, "nope", false, "no failure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(curve_test::pointsOnX(3), {{0, false, {0, 1, 2}}});
        input().addAttribute(geo::AttributeOwner::Primitive, "name", geo::Storage::String, 1, 0, nullptr);
        setText(carve, "group", c.group);
        set("usedomainu1attrib", c.mode);
        setText(carve, "domainu1attrib", c.attribute);
        set("firstu", c.firstOn ? 1 : 0);
        const std::string got = cookFailure(carve);
        if (c.message.empty()) {
            EXPECT_NE(got, "no failure");
        } else {
            EXPECT_EQ(got, c.message);
        }
    }
    // Placed after the loop because it takes the geometry away from the source that the rows
    // depend on.
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(carve), "Not enough sources specified.");
}

// Both cooks are asserted to succeed, so the count of 0 is not that of a node that failed early.
TEST_F(CarveTest, NeverCountsItsCooks) {
    build(curve_test::pointsOnX(3), {{0, false, {0, 1, 2}}});
    cook();
    cook();
    EXPECT_EQ(carve.cookCount(), 0);
}

TEST_F(CarveTest, TooManyExtractedPointsFailBeforeAnythingIsMade) {
    build(curve_test::pointsOnX(3), {{0, false, {0, 1, 2}}, {0, false, {0, 1, 2}}});
    set("stdswitcher1", 1);
    // Two cuts are needed here, since a single cut would extract one point per curve and ignore
    // divsu.
    cuts(0.2, 0.6, true, true);
    set("divsu", 1073741824);
    // The total over both curves is what counts: 2 * 1,073,741,824 = 2,147,483,648, one more than
    // a signed 32-bit integer can hold, though each curve's own number fits.
    EXPECT_EQ(cookFailure(carve), "Too many points.");
    set("divsu", 1e15);
    EXPECT_EQ(cookFailure(carve), "Too many points.");
    set("divsu", 3);
    // The same node cooks again after the two failures and gives 3 points for each of the 2
    // curves.
    cook();
    EXPECT_EQ(out().pointCount(), 6);
}

}  // namespace
}  // namespace zv
