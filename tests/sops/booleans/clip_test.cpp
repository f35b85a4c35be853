/*
 * Cooks the clip node on small shapes whose cut can be worked out by hand and compares points,
 * corners, attributes and groups with the expected numbers. Much of it rests on the output's
 * numbering: uncut primitives come first, then cut pieces, then fills, and kept points precede the
 * cut points. Tests build the input in the source, set parameters, cook and read the output, often
 * several times on one node, so settings carry over from one cook to the next. The last part pins
 * whole outputs by digest over an input that combines the awkward cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/generators/sphere.h"
#include "geo/meshbool/meshbool_fixtures.h"
#include "sops/booleans/clip.h"
#include "sops/sop_digest_table.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using sop_test::cookFailure;
using sop_test::groupMembers;
using sop_test::primPoints;
using sop_test::setParm;
using sop_test::setText;
using test::V3;

using Points = std::vector<int64_t>;

class ClipTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(clip.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *clip.outputGeo(0); }
    // The component comes last, with a default, so single-valued parameters can leave it out.
    void set(const char* name, double value, int component = 0) { setParm(clip, name, component, value); }
    void setVector(const char* name, double x, double y, double z) {
        set(name, x, 0);
        set(name, y, 1);
        set(name, z, 2);
    }
    // A fatal assertion leaves only this helper: after a failed cook the failure is recorded and
    // the calling test goes on.
    void cook() { ASSERT_EQ(cookFailure(clip), "no failure"); }
    V3 at(int64_t point) const { return test::pointPosition(out(), point); }
    // The square from (-1, -1) to (1, 1) in the plane z = 0.
    void square() {
        test::addPoints(input(), {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
        test::addPolygon(input(), {0, 1, 2, 3});
    }
    void box() { test::addBox(input(), {-1, -1, -1}, {1, 1, 1}); }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    Clip clip{1, TrackedString("clip1"), &strings, 0};
};

TEST_F(ClipTest, CutsThePolygonAtThePlane) {
    square();
    cook();
    ASSERT_EQ(out().primitiveCount(), 1);
    ASSERT_EQ(out().pointCount(), 4);
    // By default the plane is x = 0 and the side above it is kept. Corners 1 and 2 survive as 0
    // and 1; the cuts of edges 0-1 and 2-3 become 2 and 3. Walking the square from its first kept
    // corner gives 0, 1, 3, 2.
    EXPECT_EQ(primPoints(out(), 0), (Points{0, 1, 3, 2}));
    const V3 expected[] = {{1, -1, 0}, {1, 1, 0}, {0, -1, 0}, {0, 1, 0}};
    for (int64_t p = 0; p < 4; ++p) {
        EXPECT_EQ(at(p), expected[p]) << p;
    }
    EXPECT_TRUE(out().primitiveInfo(0).closed);
    EXPECT_EQ(clip.cookCount(), 1);

    set("clipop", 2);
    cook();
    // With both sides kept the four corners keep their numbers and the cuts follow as 4 and 5,
    // used by both halves. The half holding the square's first corner comes first, here the lower
    // one.
    ASSERT_EQ(out().primitiveCount(), 2);
    ASSERT_EQ(out().pointCount(), 6);
    EXPECT_EQ(primPoints(out(), 0), (Points{0, 4, 5, 3}));
    EXPECT_EQ(primPoints(out(), 1), (Points{1, 2, 5, 4}));
}

TEST_F(ClipTest, KeepValuesOutsideTheMenuAreClamped) {
    box();
    const struct {
        double value;
        double same;
    } cases[] = {{-3, 0}, {7, 2}};
    // Values below the menu act as its first entry and values above it as its last: -3 cooks like
    // 0 and 7 like 2.
    for (const auto& c : cases) {
        Clip reference(2, TrackedString("clip2"), &strings, 0);
        ASSERT_TRUE(reference.connect(0, &source, 0));
        setParm(reference, "clipop", 0, c.same);
        ASSERT_EQ(cookFailure(reference), "no failure");
        set("clipop", c.value);
        cook();
        sop_test::expectSameGeometry(out(), *reference.outputGeo(0), 0);
    }
}

TEST_F(ClipTest, PlaneFromDirectionOriginAndDistance) {
    test::addBox(input(), {-1, 0, -1}, {1, 2, 1});
    Clip unit(2, TrackedString("clip2"), &strings, 0);
    ASSERT_TRUE(unit.connect(0, &source, 0));
    setParm(unit, "dir", 0, 0);
    setParm(unit, "dir", 1, 1);
    ASSERT_EQ(cookFailure(unit), "no failure");
    // Only the direction counts, not its length: (0,5,0) must cut exactly like the reference's
    // (0,1,0). All three components are written because the default points along x.
    setVector("dir", 0, 5, 0);
    cook();
    sop_test::expectSameGeometry(out(), *unit.outputGeo(0), 0);

    set("dist", 1);
    cook();
    // The plane is now y = 1, one unit along the normalized direction. The four top corners come
    // first at y = 2, then the four cuts at y = 1.
    ASSERT_EQ(out().pointCount(), 8);
    for (int64_t p = 0; p < 8; ++p) {
        EXPECT_EQ(at(p)[1], p < 4 ? 2.0 : 1.0) << p;
    }
    // Origin and distance add up along the direction: 0.5 + 0.25 puts the plane at y = 0.75.
    setVector("origin", 0, 0.5, 0);
    set("dist", 0.25);
    cook();
    ASSERT_EQ(out().pointCount(), 8);
    for (int64_t p = 0; p < 8; ++p) {
        EXPECT_EQ(at(p)[1], p < 4 ? 2.0 : 0.75) << p;
    }
}

TEST_F(ClipTest, SnappingToleranceTakesNearPointsAsOnThePlane) {
    test::addPoints(input(), {{5e-6, 0, 0}, {-1, 0, 0}, {-1, 1, 0}});
    test::addPolygon(input(), {0, 1, 2});
    cook();
    // Point 0 lies 5e-6 above the plane, within the default tolerance, so it counts as on it.
    // Nothing is left above and the triangle disappears.
    EXPECT_EQ(out().primitiveCount(), 0);
    // With no tolerance the same corner counts as above and leaves a tiny triangle of itself and
    // two cut points. A negative tolerance acts like zero.
    for (const double tolerance : {0.0, -1.0}) {
        set("snaptol", tolerance);
        cook();
        ASSERT_EQ(out().primitiveCount(), 1) << tolerance;
        EXPECT_EQ(out().pointCount(), 3) << tolerance;
    }
}

TEST_F(ClipTest, PointsOnThePlaneWithinTheToleranceMoveOntoIt) {
    test::addPoints(input(), {{0.005, 0.25, 0.5}, {1, 0, 0}, {1, 1, 0}});
    test::addPolygon(input(), {0, 1, 2});
    const double zeros[3] = {};
    // A copy of P, so both attributes put the points on the same sides and the cases differ only
    // in whether positions may move.
    geo::Attribute* rest =
        input().addAttribute(AttributeOwner::Point, "rest", geo::Storage::Float, 3, 0, zeros);
    for (int64_t p = 0; p < 3; ++p) {
        for (int k = 0; k < 3; ++k) {
            rest->setFromDouble(p, k, input().P()->getAsDouble(p, k));
        }
    }
    // P stores floats, so the unmoved coordinate has to be compared with the float nearest 0.005;
    // the double would not be equal.
    const float x = 0.005f;
    const struct {
        const char* attrib;
        double tolerance;
        V3 expected;
    } cases[] = {
        {"P", 0.01, {0, 0.25, 0.5}},
        {"P", 0, {x, 0.25, 0.5}},
        {"rest", 0.01, {x, 0.25, 0.5}},
    };
    // The corner is moved to x = 0 only when P itself places the plane and the tolerance reaches
    // it. Placed by "rest", the plane says nothing about P, and the position stays as it was.
    for (const auto& c : cases) {
        setText(clip, "attrib", c.attrib);
        set("snaptol", c.tolerance);
        cook();
        ASSERT_EQ(out().pointCount(), 3) << c.attrib << " " << c.tolerance;
        EXPECT_EQ(at(0), c.expected) << c.attrib << " " << c.tolerance;
        EXPECT_EQ(at(1), (V3{1, 0, 0}));
    }
}

TEST_F(ClipTest, AnotherVectorAttributePlacesThePlane) {
    square();
    // P with x negated, so the kept side is the left half of the square. Every distance from the
    // plane is 1, beyond the tolerance of 0.5, so no point is taken as on it.
    test::addFloat(input(), AttributeOwner::Point, "mirrored", 3, {1, -1, 0, -1, -1, 0, -1, 1, 0, 1, 1, 0});
    setText(clip, "attrib", "mirrored");
    set("snaptol", 0.5);
    cook();
    ASSERT_EQ(out().primitiveCount(), 1);
    // Corners 0 and 3 survive as 0 and 1, and the cuts of edges 0-1 and 2-3 follow as 2 and 3. The
    // cut positions are interpolated in P although "mirrored" decided where to cut.
    EXPECT_EQ(primPoints(out(), 0), (Points{0, 2, 3, 1}));
    const V3 expected[] = {{-1, -1, 0}, {-1, 1, 0}, {0, -1, 0}, {0, 1, 0}};
    for (int64_t p = 0; p < 4; ++p) {
        EXPECT_EQ(at(p), expected[p]) << p;
    }
}

TEST_F(ClipTest, EmptyInputGivesAnEmptyOutput) {
    box();
    cook();
    // Makes sure there is earlier output for the empty input to replace.
    ASSERT_GT(out().primitiveCount(), 0);
    input().clear();
    cook();
    EXPECT_EQ(out().pointCount(), 0);
    EXPECT_EQ(out().vertexCount(), 0);
    EXPECT_EQ(out().primitiveCount(), 0);
}

// A 3 x 3 grid of unit quads from the origin, each with its number in "id",
// an isolated point above it and a group of primitives 0 and 4.
void numberedGrid(geo::Detail& d) {
    // Sixteen points in rows of four, numbered along x, so point 4 starts the row y = 1. The
    // isolated point becomes number 16.
    test::addGrid(d, 4, 4);
    test::addPoints(d, {{2, 2.5, 0}});
    const double zero = 0;
    geo::Attribute* id = d.addAttribute(AttributeOwner::Primitive, "id", geo::Storage::Int, 1, 0, &zero);
    for (int64_t p = 0; p < 9; ++p) {
        id->setFromDouble(p, 0, static_cast<double>(p));
    }
    geo::ElementGroup* g = d.addGroup(AttributeOwner::Primitive, "g", false, false);
    g->add(0);
    g->add(4);
}

TEST_F(ClipTest, KeptPrimitivesComeFirstThenCutPiecesWithTheirAttributes) {
    numberedGrid(input());
    setVector("dir", 0, 1, 0);
    setVector("origin", 0, 0.5, 0);
    cook();
    ASSERT_EQ(out().primitiveCount(), 9);
    const geo::Attribute* id = out().findAttribute(AttributeOwner::Primitive, "id");
    ASSERT_NE(id, nullptr);
    std::vector<double> ids;
    for (int64_t p = 0; p < 9; ++p) {
        ids.push_back(id->getAsDouble(p, 0));
    }
    // The plane y = 0.5 cuts the bottom row, faces 0 to 2. Faces 3 to 8 stay whole and move to the
    // front, and the cut ones follow with their own ids.
    EXPECT_EQ(ids, (std::vector<double>{3, 4, 5, 6, 7, 8, 0, 1, 2}));
    // Membership follows the faces to their new places: input face 4 is output face 1, and the cut
    // face 0 becomes 6.
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Primitive, "g"), (std::vector<int64_t>{1, 6}));
    // Rows y = 1 to 3 and the four cut points; not the isolated point.
    EXPECT_EQ(out().pointCount(), 16);
    // The row y = 0 is dropped, so kept points move down by four: output 0 was input point 4. The
    // cuts start at 12.
    EXPECT_EQ(at(0), (V3{0, 1, 0}));
    EXPECT_EQ(at(12), (V3{0, 0.5, 0}));
    EXPECT_EQ(at(13), (V3{1, 0.5, 0}));
}

TEST_F(ClipTest, AttributesAndGroupsTheInputNoLongerHasLeaveTheOutput) {
    square();
    const double zero = 0;
    input().addAttribute(AttributeOwner::Point, "stale", geo::Storage::Float, 1, 0, &zero);
    input().addAttribute(AttributeOwner::Detail, "note", geo::Storage::Float, 1, 0, &zero);
    input().addGroup(AttributeOwner::Vertex, "old", false, false);
    input().edgeGroups.create("edges", false)->add(1, 2);
    cook();
    // Confirms that the first cook brought these over; otherwise their absence later would prove
    // nothing.
    ASSERT_NE(out().findAttribute(AttributeOwner::Point, "stale"), nullptr);
    ASSERT_NE(out().edgeGroups.find("edges"), nullptr);
    input().clear();
    square();
    cook();
    EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "stale"), nullptr);
    EXPECT_EQ(out().findAttribute(AttributeOwner::Detail, "note"), nullptr);
    // nullopt means that the group itself is gone, as opposed to one that exists without members.
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Vertex, "old"), std::nullopt);
    EXPECT_EQ(out().edgeGroups.find("edges"), nullptr);
    EXPECT_NE(out().P(), nullptr);
}

TEST_F(ClipTest, EdgeGroupsKeepTheEdgesBetweenKeptPointsThatWereNotCut) {
    numberedGrid(input());
    geo::EdgeGroup* e = input().edgeGroups.create("e", false);
    e->add(4, 5);   // kept
    e->add(0, 4);   // cut
    e->add(0, 1);   // both points dropped
    e->add(5, 16);  // to the isolated point
    e->add(9, 13);  // kept
    input().edgeGroups.create("9bad", false)->add(4, 5);
    setVector("dir", 0, 1, 0);
    setVector("origin", 0, 0.5, 0);
    cook();
    // Kept points are renumbered by minus four, so 4-5 becomes 0-1 and 9-13 becomes 5-9. An edge
    // survives only if both its points do and the plane does not cross it.
    EXPECT_EQ(sop_test::edgeGroupEdges(out(), "e"),
              (std::vector<std::pair<int64_t, int64_t>>{{0, 1}, {5, 9}}));
    // The group "9bad" is left out altogether because its name starts with a digit.
    EXPECT_EQ(out().edgeGroups.live.size(), 1u);
}

TEST_F(ClipTest, KeptCurvesKeepOrderAndKnots) {
    square();
    test::addPoints(input(), {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {3, 1, 0}});
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    // Makes room for the curve beside the square: vertices 4 to 7 and primitive 1. The points
    // added above are also 4 to 7, so vertex and point numbers agree.
    input().setVertexAndPrimitiveCounts(8, 2);
    for (int64_t k = 0; k < 4; ++k) {
        input().setVertexPoint(4 + k, 4 + k);
    }
    // An open curve of order 4 on four vertices needs 4 + 4 = 8 knots. It lies at x >= 1, wholly
    // above the plane, so it must pass through uncut.
    input().setCurvePrimitive(1, 1, 4, 4, false, 4, knots, 8);
    cook();
    ASSERT_EQ(out().primitiveCount(), 2);
    // The curve is second in the input but first here, since the square was cut and cut pieces
    // come after whole primitives.
    EXPECT_EQ(out().primitiveKind(0), 1);
    EXPECT_EQ(out().primitiveOrder(0), 4);
    ASSERT_EQ(out().primKnotCount.get(0, 0), 8);
    // Knots of different primitives share one array, so they are read relative to the start
    // recorded for this one.
    const int64_t start = out().primKnotStart.get(0, 0);
    for (int64_t k = 0; k < 8; ++k) {
        EXPECT_EQ(out().knots.get(start + k, 0), knots[k]);
    }
    EXPECT_EQ(out().primitiveKind(1), 0);
    EXPECT_EQ(primPoints(out(), 1).size(), 4u);
}

// The fill polygons: primitives of the "filled" group.
std::vector<Points> fills(const geo::Detail& d) {
    // An output without the group gives an empty list, just like a group without members.
    std::vector<Points> polygons;
    for (const int64_t p :
         groupMembers(d, AttributeOwner::Primitive, "filled").value_or(std::vector<int64_t>{})) {
        polygons.push_back(primPoints(d, p));
    }
    return polygons;
}

TEST_F(ClipTest, FillClosesACutSolid) {
    box();
    set("dofill", 1);
    cook();
    EXPECT_TRUE(sop_test::isClosedOrientedSurface(out()));
    // One whole face, four cut ones and the fill, which is therefore number 5.
    ASSERT_EQ(out().primitiveCount(), 6);
    const std::vector<Points> filled = fills(out());
    ASSERT_EQ(filled.size(), 1u);
    EXPECT_EQ(groupMembers(out(), AttributeOwner::Primitive, "filled"), (std::vector<int64_t>{5}));
    // Compared as a set because the corner at which the fill starts is of no concern here.
    EXPECT_EQ(std::set<int64_t>(filled[0].begin(), filled[0].end()), (std::set<int64_t>{4, 5, 6, 7}));
    for (const int64_t p : filled[0]) {
        EXPECT_EQ(at(p)[0], 0.0);
    }
}

TEST_F(ClipTest, FillClosesACutSphereOfSeveralPages) {
    // 2880 triangles: classification and cutting span three pages.
    geo::generators::SphereShape shape;
    shape.type = 0;
    shape.freq = 12;
    geo::generators::SphereBuilder().build(input(), shape, nullptr);
    // Guards the premise: with fewer primitives the work would fit into two pages and the test
    // would lose its point.
    ASSERT_GT(input().primitiveCount(), 2048);
    set("dist", 0.1);
    set("dofill", 1);
    for (const double keep : {0, 1, 2}) {
        set("clipop", keep);
        cook();
        // Checked for each mode, since each side must come out closed, whether alone or next to
        // the other.
        EXPECT_TRUE(sop_test::isClosedOrientedSurface(out())) << keep;
        EXPECT_EQ(fills(out()).size(), keep == 2 ? 2u : 1u) << keep;
        for (int64_t p = 0; p < out().pointCount(); ++p) {
            // Positions are floats, so a cut at 0.1 may lie a rounding step to either side, hence
            // the 1e-6. With both sides kept there is no side to check.
            const double x = at(p)[0];
            if (keep == 0) {
                EXPECT_GE(x, 0.1 - 1e-6) << p;
            } else if (keep == 1) {
                EXPECT_LE(x, 0.1 + 1e-6) << p;
            }
        }
    }
}

TEST_F(ClipTest, FillOfBothSidesClosesEachHalfApart) {
    box();
    set("dofill", 1);
    set("clipop", 2);
    cook();
    // The halves must not share cut points: if they did, each cut edge would border four faces, a
    // wall and a fill on either side, and the surface would not count as closed.
    EXPECT_TRUE(sop_test::isClosedOrientedSurface(out()));
    // Eight corners, and each cut point once per side.
    EXPECT_EQ(out().pointCount(), 16);
    const std::vector<Points> filled = fills(out());
    ASSERT_EQ(filled.size(), 2u);
    // Copies alternate: cut point c is 8 + 2c above and 9 + 2c below. The upper fill comes first.
    EXPECT_EQ(std::set<int64_t>(filled[0].begin(), filled[0].end()), (std::set<int64_t>{8, 10, 12, 14}));
    EXPECT_EQ(std::set<int64_t>(filled[1].begin(), filled[1].end()), (std::set<int64_t>{9, 11, 13, 15}));
    for (int64_t p = 8; p < 16; p += 2) {
        EXPECT_EQ(at(p), at(p + 1));
    }
}

// A closed tube around the z axis from z = -1 to 1: an outer wall of n
// sides, an inner wall of n / 2 and ends of n / 2 pentagons between them.
void thickTube(geo::Detail& d, int n) {
    // n has to be even, because each inner side faces exactly two outer ones.
    const int m = n / 2;
    std::vector<V3> points;
    // Each end stores its outer ring, then its inner one, so an end takes n + m points. The index
    // helpers below rely on this layout.
    for (const double z : {-1.0, 1.0}) {
        for (int i = 0; i < n; ++i) {
            const double a = 2 * std::numbers::pi * i / n;
            points.push_back({2 * std::cos(a), 2 * std::sin(a), z});
        }
        for (int i = 0; i < m; ++i) {
            const double a = 2 * std::numbers::pi * i / m;
            points.push_back({std::cos(a), std::sin(a), z});
        }
    }
    test::addPoints(d, points);
    // The modulo closes the ring: for n = 8 and m = 4, outer(1, 8) is 12, the same point as
    // outer(1, 0), and inner(1, 0) is 20.
    const auto outer = [&](int end, int i) {
        return int64_t{end * (n + m) + i % n};
    };
    const auto inner = [&](int end, int i) {
        return int64_t{end * (n + m) + n + i % m};
    };
    for (int i = 0; i < n; ++i) {
        test::addPolygon(d, {outer(0, i), outer(0, i + 1), outer(1, i + 1), outer(1, i)});
    }
    for (int i = 0; i < m; ++i) {
        // The inner wall starts from the other end than the outer wall, which turns its winding
        // round so that it faces the hole.
        test::addPolygon(d, {inner(1, i), inner(1, i + 1), inner(0, i + 1), inner(0, i)});
        // The pentagon takes three outer points and, going back, two inner ones, so that it runs
        // along each shared edge against the neighboring wall. The far end lists its points in
        // reverse for the same reason.
        test::addPolygon(
            d, {outer(1, 2 * i), outer(1, 2 * i + 1), outer(1, 2 * i + 2), inner(1, i + 1), inner(1, i)});
        test::addPolygon(
            d, {inner(0, i), inner(0, i + 1), outer(0, 2 * i + 2), outer(0, 2 * i + 1), outer(0, 2 * i)});
    }
}

TEST_F(ClipTest, FillOfAThickTubeBridgesTheInnerLoop) {
    thickTube(input(), 8);
    // If the tube itself were not closed, the check on the output would say nothing about the
    // fill.
    ASSERT_TRUE(sop_test::isClosedOrientedSurface(input()));
    setVector("dir", 0, 0, 1);
    set("dofill", 1);
    cook();
    EXPECT_TRUE(sop_test::isClosedOrientedSurface(out()));
    const std::vector<Points> filled = fills(out());
    ASSERT_EQ(filled.size(), 1u);
    // The cut gives a loop of 8 points and one of 4 inside it. Joining them into one polygon with
    // a hole takes a bridge whose two end points are visited twice, which makes 14 corners.
    EXPECT_EQ(filled[0].size(), 8u + 4u + 2u);
}

TEST_F(ClipTest, FillPolygonsOfSeparateSolidsAndOfLoopsWithoutContainer) {
    box();
    test::addBox(input(), {-1, 3, -1}, {1, 5, 1});
    set("dofill", 1);
    cook();
    EXPECT_TRUE(sop_test::isClosedOrientedSurface(out()));
    // The boxes lie apart in y, so neither loop contains the other and each gets its own fill.
    EXPECT_EQ(fills(out()).size(), 2u);

    // Turned inside out, the second box's loop runs against the first's: a
    // hole that no loop contains.
    geo::Detail& d = input();
    // The second box's faces are 6 to 11. Writing each face's corners backwards turns the box
    // inside out without changing its shape.
    for (int64_t prim = 6; prim < 12; ++prim) {
        const geo::PrimitiveInfo info = d.primitiveInfo(prim);
        // A copy taken before the writes; reversing in place would read corners that were already
        // overwritten.
        const Points points = primPoints(d, prim);
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            d.setVertexPoint(info.start + k, points[static_cast<size_t>(info.vertexCount - 1 - k)]);
        }
    }
    cook();
    EXPECT_EQ(fills(out()).size(), 1u);
    // Five faces of each box and a single fill, one fewer than before: the loop that is a hole in
    // nothing gets none.
    EXPECT_EQ(out().primitiveCount(), 11);
}

// Quads A (x from -1 to 0) and B (0 to 1) sharing their edge on the plane,
// and a quad C across the plane.
void sharedAndCrossing(geo::Detail& d) {
    test::addPoints(d, {{-1, 0, 0},
                        {0, 0, 0},
                        {0, 1, 0},
                        {-1, 1, 0},
                        {1, 0, 0},
                        {1, 1, 0},
                        {-1, 5, 0},
                        {1, 5, 0},
                        {1, 6, 0},
                        {-1, 6, 0}});
    test::addPolygon(d, {0, 1, 2, 3});
    test::addPolygon(d, {1, 4, 5, 2});
    test::addPolygon(d, {6, 7, 8, 9});
}

TEST_F(ClipTest, SplitConnectivityDoublesCutPointsOnly) {
    sharedAndCrossing(input());
    // Ten input points and two cuts make 12. Splitting doubles only the cuts, giving 14. Keeping
    // only the part below leaves A's four points, C's two and one copy of each cut, so 8; B
    // touches the plane from above and is dropped.
    const struct {
        double clipop;
        double dosplit;
        int64_t points;
        int64_t primitives;
    } cases[] = {{2, 0, 12, 4}, {2, 1, 14, 4}, {1, 1, 8, 2}};
    for (const auto& c : cases) {
        set("clipop", c.clipop);
        set("dosplit", c.dosplit);
        cook();
        EXPECT_EQ(out().pointCount(), c.points) << c.clipop << " " << c.dosplit;
        EXPECT_EQ(out().primitiveCount(), c.primitives) << c.clipop << " " << c.dosplit;
    }
    set("clipop", 2);
    // "dosplit" is still 1 from the last row, so this is the split case again, now looked at
    // corner by corner.
    cook();
    // A and B still share their points on the plane; C's halves share none.
    const Points a = primPoints(out(), 0);
    const Points b = primPoints(out(), 1);
    EXPECT_EQ(a[1], b[0]);
    EXPECT_EQ(a[2], b[3]);
    const Points below = primPoints(out(), 2);
    const Points above = primPoints(out(), 3);
    for (const int64_t p : below) {
        EXPECT_EQ(std::count(above.begin(), above.end(), p), 0) << p;
    }
    // The cuts of edges 6-7 and 8-9 follow the ten input points, each upper copy before its lower
    // one: 10 and 11, then 12 and 13. The lower half takes the odd ones, the upper half the even
    // ones.
    EXPECT_EQ(below, (Points{6, 11, 13, 9}));
    EXPECT_EQ(above, (Points{7, 8, 12, 10}));
}

// A box wound inward, so that its cut is a hole in the fill around it.
void addInwardBox(geo::Detail& d, test::V3 lo, test::V3 hi) {
    // The face table counts corners from zero, so the index of the first new point is added to
    // each.
    const int64_t b = test::addPoints(d, test::boxCorners(lo, hi));
    for (const auto& f : test::boxFaces()) {
        test::addPolygon(d, {b + f[3], b + f[2], b + f[1], b + f[0]});
    }
}

// Across the plane x = 0: a slab holding three inward boxes (holes in its
// fill, one of them turned), a box of its own beside it, an open polyline,
// a quad with a corner a hair off the plane and a triangle lying in it.
// Points carry "Cd", vertices "uv", primitives "id", and the primitive
// group "some" holds every other primitive.
void buildDigestInput(geo::Detail& d) {
    test::addBox(d, {-3, -1, -3}, {2, 1, 3});
    for (const double z : {-2.0, 0.0}) {
        addInwardBox(d, {-0.3, -0.3, z - 0.3}, {0.4, 0.3, z + 0.3});
    }
    // A box turned by 45 degrees about z, with corners exactly at x = 0, so the plane runs through
    // existing points instead of cutting edges. The points must keep the corner order of an
    // ordinary box, because its face table is used again below.
    const int64_t turned = test::addPoints(d, {{-0.4, 0, 1.6},
                                               {0, -0.4, 1.6},
                                               {0.4, 0, 1.6},
                                               {0, 0.4, 1.6},
                                               {-0.4, 0, 2.4},
                                               {0, -0.4, 2.4},
                                               {0.4, 0, 2.4},
                                               {0, 0.4, 2.4}});
    for (const auto& f : test::boxFaces()) {
        test::addPolygon(d, {turned + f[3], turned + f[2], turned + f[1], turned + f[0]});
    }
    test::addBox(d, {-1, 2, -1}, {1.5, 3, 1});
    // Crosses the plane twice, between its first two points and between its last two. Being open,
    // it bounds no area that a fill could close.
    const int64_t line = test::addPoints(d, {{-2, -3, 0}, {0.5, -3, 0.2}, {2, -3, 1}, {-1, -3.5, 2}});
    test::addPolygon(d, {line, line + 1, line + 2, line + 3}, false);
    // Two corners meet the plane in different ways: one only by the tolerance, at 1e-6, the other
    // exactly at x = 0.
    const int64_t quad = test::addPoints(d, {{-1, 4, 0}, {1e-6, 4, 0.5}, {1, 4.5, 0}, {0, 5, -0.5}});
    test::addPolygon(d, {quad, quad + 1, quad + 2, quad + 3});
    const int64_t flat = test::addPoints(d, {{0, 6, 0}, {0, 7, 0}, {0, 6.5, 1}});
    test::addPolygon(d, {flat, flat + 1, flat + 2});
    geo::Attribute* cd =
        d.addAttribute(AttributeOwner::Point, "Cd", geo::Storage::Float, 3, geo::kTypeInfoColor, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        // Values differ from point to point, so an attribute taken from the wrong point or blended
        // with the wrong weight should change the digest.
        cd->setFromDouble(p, 0, std::fmod(0.37 * static_cast<double>(p), 1.0));
        cd->setFromDouble(p, 1, static_cast<double>(p % 5) / 5);
    }
    geo::Attribute* uv =
        d.addAttribute(AttributeOwner::Vertex, "uv", geo::Storage::Float, 3, geo::kTypeInfoTexture, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        // Periods of 4 and 7 make the pair repeat only every 28 vertices, so vertices that share a
        // point seldom share a value.
        uv->setFromDouble(v, 0, static_cast<double>(v % 4) / 4);
        uv->setFromDouble(v, 1, static_cast<double>(v % 7) / 7);
    }
    geo::Attribute* id = d.addAttribute(AttributeOwner::Primitive, "id", geo::Storage::Int, 1, 0, nullptr);
    geo::ElementGroup* some = d.addGroup(AttributeOwner::Primitive, "some", false, false);
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        id->setFromDouble(prim, 0, static_cast<double>(prim));
        if (prim % 2 == 0) {
            some->add(prim);
        }
    }
}

const std::vector<sop_test::ParmWrite> kClipGroups = {{"useclipedges", 0, 1},
                                                      {"useclipprims", 0, 1},
                                                      {"useaboveprims", 0, 1},
                                                      {"usebelowprims", 0, 1},
                                                      {"usefillpolygons", 0, 1}};

// Takes its argument by value and appends the toggles to that copy, leaving the shared list as it
// is.
std::vector<sop_test::ParmWrite> withClipGroups(std::vector<sop_test::ParmWrite> writes) {
    writes.insert(writes.end(), kClipGroups.begin(), kClipGroups.end());
    return writes;
}

const std::vector<sop_test::DigestCase>& clipCases() {
    // A row lists only what differs from a new node's defaults, so "above" lists nothing. A write
    // holds name, component, number and, where needed, a text, which is how the group name gets
    // in. Built on the first call, when kClipGroups already exists.
    static const std::vector<sop_test::DigestCase> table = {
        {"above", {}, 0x6d75188f86b09619},
        {"below, filled", {{"clipop", 0, 1}, {"dofill", 0, 1}}, 0x6015d5c6a2b2aa19},
        {"above, filled, every group", withClipGroups({{"dofill", 0, 1}}), 0x225cac1c2b63fb73},
        {"both, filled", withClipGroups({{"clipop", 0, 2}, {"dofill", 0, 1}}), 0x9ddf6243221ea956},
        {"both, split", withClipGroups({{"clipop", 0, 2}, {"dosplit", 0, 1}}), 0x4375520d73b82e0a},
        {"both, not split", {{"clipop", 0, 2}}, 0x6e579d8a11de88cf},
        {"snapped within 0.01", {{"snaptol", 0, 0.01}, {"dofill", 0, 1}}, 0x9215a60c7719c7ab},
        {"tilted and moved",
         {{"dir", 0, 1}, {"dir", 1, 0.2}, {"dir", 2, -0.3}, {"dist", 0, 0.25}, {"dofill", 0, 1}},
         0xf70c937287a0dad0},
        {"the group only", {{"group", 0, 0, "some"}, {"dofill", 0, 1}}, 0xa5dc58fb5ff4c94d},
    };
    return table;
}

// Every output bit over the modes, pinned by digest: any change to the cut,
// the fill with its holes, the split or the output groups shows here.
TEST(ClipDigest, OutputsStayBitForBit) {
    // The digests depend on the input as much as on the node: a change to buildDigestInput, even
    // in the order of its shapes, calls for new values in the table.
    sop_test::expectDigests<Clip>(clipCases(), buildDigestInput, 11, "clip1");
}

}  // namespace
}  // namespace zv
