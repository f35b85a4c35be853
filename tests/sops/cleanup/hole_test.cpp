/*
 * Checks which polygons a Hole node takes for holes, the exact point order of the bridges it
 * makes, and how "break" splits them again. The fixture wires a source into input 0 of the node;
 * tests fill the source, set parameters, cook and compare the point lists or vertex counts of the
 * output. Round trips copy the output back over the input and cook a second time. Parameters stay
 * on the fixture's node between cooks, so later steps in a test build on earlier ones.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "sops/cleanup/dissolve_test_support.h"
#include "sops/cleanup/hole.h"

namespace zv::dissolve_test {
namespace {

using sop_test::cookFailure;

using Polygon = std::vector<std::array<double, 3>>;

Polygon square(double x0, double y0, double x1, double y1, double z = 0) {
    return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

// A unit-high square at (2, 2) tilted about the x axis.
Polygon tilted(double degrees) {
    // The square is 1 high in y, so its top edge rises by the tangent: about 0.052 for 3 degrees
    // and 0.009 for 0.5, both under the dist of 0.1 used with it.
    const double z = std::tan(degrees * M_PI / 180);
    return {{2, 2, 0}, {4, 2, 0}, {4, 3, z}, {2, 3, z}};
}

// The string table is declared first because source and node are constructed with its address;
// members are destroyed in reverse, so it outlives both.
class HoleTest : public testing::Test {
public:
    HoleTest() : source(&strings, 9), node(11, TrackedString("hole1"), &strings, 0) {}

    void SetUp() override { ASSERT_TRUE(node.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }

    // Every polygon on points of its own.
    void setPolygons(const std::vector<Polygon>& polygons) {
        Points points;
        for (const Polygon& p : polygons) {
            points.insert(points.end(), p.begin(), p.end());
        }
        setPoints(input(), points);
        // Point numbers run on across polygons: sizes 4, 3 and 4 give 0..3, 4..6 and 7..10. Tests
        // that expect exact point lists depend on this.
        int64_t next = 0;
        for (const Polygon& p : polygons) {
            std::vector<int64_t> ids;
            for (size_t i = 0; i < p.size(); ++i) {
                ids.push_back(next++);
            }
            addPrimitive(input(), ids, true);
        }
    }

    void cook() { ASSERT_NO_THROW(node.cook()); }
    void set(const char* name, double value) { sop_test::setParm(node, name, 0, value); }
    Prims primitives() const { return primitivesOf(out()); }
    // Vertex counts show whether a bridge was made: a hole of m corners in an outline of n gives n
    // + m + 2, because both ends of the bridge are visited twice. Two squares give 4 + 4 + 2 = 10.
    std::vector<size_t> sizes() const {
        std::vector<size_t> v;
        for (const auto& p : primitives()) {
            v.push_back(p.size());
        }
        return v;
    }

    StringsTable strings;
    sop_test::SourceSop source;
    Hole node;
};

TEST_F(HoleTest, Detection) {
    struct Case {
        const char* what;
        std::vector<Polygon> polygons;
        std::vector<std::pair<const char*, double>> parms;
        std::vector<size_t> expected;
    };
    // The expected sizes read as follows: 10 is a square bridged with a square, 9 a square with a
    // triangle, and 4 or 3 a polygon left alone. With three nested squares the middle one is the
    // hole and the innermost stays a polygon. Touching the outline at corners still makes a hole;
    // sharing a stretch of its edge does not. In the tilted rows the offset fits dist, so the
    // angle decides.
    const Case cases[] = {
        {"square in a square", {square(0, 0, 10, 10), square(2, 2, 4, 4)}, {}, {10}},
        {"three nested squares", {square(0, 0, 10, 10), square(1, 1, 9, 9), square(2, 2, 8, 8)}, {}, {10, 4}},
        {"coincident copies", {square(0, 0, 10, 10), square(0, 0, 10, 10)}, {}, {10}},
        {"corners on the outline", {square(0, 0, 10, 10), {{5, 0, 0}, {10, 5, 0}, {0, 5, 0}}}, {}, {9}},
        {"touching at one vertex", {square(0, 0, 10, 10), {{0, 0, 0}, {3, 1, 0}, {1, 3, 0}}}, {}, {9}},
        {"along an outline edge", {square(0, 0, 10, 10), {{2, 0, 0}, {4, 0, 0}, {3, 3, 0}}}, {}, {4, 3}},
        {"off the plane", {square(0, 0, 10, 10), square(2, 2, 4, 4, 0.002)}, {}, {4, 4}},
        {"off the plane within dist",
         {square(0, 0, 10, 10), square(2, 2, 4, 4, 0.002)},
         {{"dist", 0.003}},
         {10}},
        {"dist 0", {square(0, 0, 10, 10), square(2, 2, 4, 4, 1e-9)}, {{"dist", 0}}, {4, 4}},
        {"tilted by 3 degrees", {square(0, 0, 10, 10), tilted(3)}, {{"dist", 0.1}}, {4, 4}},
        {"tilted, angle 90", {square(0, 0, 10, 10), tilted(3)}, {{"dist", 0.1}, {"angle", 90}}, {10}},
        {"tilted within the angle", {square(0, 0, 10, 10), tilted(0.5)}, {{"dist", 0.1}}, {10}},
        {"inside two overlapping polygons",
         {square(0, 0, 10, 10), square(5, 0, 15, 10), square(6, 1, 8, 3)},
         {},
         {4, 4, 4}},
        {"inside one of two overlapping polygons",
         {square(0, 0, 10, 10), square(5, 0, 15, 10), square(11, 1, 13, 3)},
         {},
         {4, 10}},
        {"non-finite position",
         {square(0, 0, 10, 10), square(2, 2, std::numeric_limits<double>::quiet_NaN(), 4)},
         {},
         {4, 4}},
    };
    for (const Case& c : cases) {
        // Hides the fixture's node, so parameters set for one case do not reach the next; the
        // fixture's source is shared and refilled.
        Hole node(20, TrackedString("hole"), &strings, 0);
        ASSERT_TRUE(node.connect(0, &source, 0));
        setPolygons(c.polygons);
        for (const auto& [name, v] : c.parms) {
            sop_test::setParm(node, name, 0, v);
        }
        ASSERT_NO_THROW(node.cook()) << c.what;
        std::vector<size_t> got;
        for (const auto& p : primitivesOf(*node.outputGeo(0))) {
            got.push_back(p.size());
        }
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

// Square 0..3 of side 10, square hole 4..7 near corner 1, both counter-clockwise.
const std::vector<Polygon> kFrame = {square(0, 0, 10, 10), square(8, 1, 9, 2)};

TEST_F(HoleTest, BridgingAndUnbridgingRoundTrip) {
    setPolygons(kFrame);
    cook();
    // The walk leaves the outline at 1, crosses to the nearest hole corner 5, goes round the hole
    // backwards as 5, 4, 7, 6, 5 and returns to 1. The edge between 1 and 5 is thus used once each
    // way, which is what unbridging looks for.
    const Prims bridged = {{0, 1, 5, 4, 7, 6, 5, 1, 2, 3}};
    EXPECT_EQ(primitives(), bridged);
    EXPECT_EQ(out().pointCount(), 8);

    input() = out();
    set("break", 1);
    cook();
    EXPECT_EQ(primitives(), (Prims{{0, 1, 2, 3}, {5, 4, 7, 6}}));
    EXPECT_EQ(out().pointCount(), 8);
}

// Stored values that are not whole numbers: "break" is on for any value
// but 0.
TEST_F(HoleTest, UnbridgingIsOnForAnyValueButZero) {
    setPolygons(kFrame);
    cook();
    input() = out();
    // Both values become 0 when cut to an integer, so reading the parameter as a whole number
    // would leave the polygon bridged.
    for (const double value : {0.5, -0.25}) {
        node.findParm("break")->values[0] = value;
        cook();
        EXPECT_EQ(primitives(), (Prims{{0, 1, 2, 3}, {5, 4, 7, 6}})) << value;
    }
}

TEST_F(HoleTest, SplitPolygonsFollowEveryOtherPrimitive) {
    std::vector<Polygon> polygons = kFrame;
    // Puts a triangle between the outline and its hole, so the input order is outline 0, triangle
    // 1, hole 2, outline 3, hole 4.
    polygons.insert(polygons.begin() + 1, Polygon{{20, 0, 0}, {21, 0, 0}, {20, 1, 0}});
    polygons.push_back(square(30, 0, 40, 10));
    polygons.push_back(square(32, 2, 33, 3));
    setPolygons(polygons);
    geo::Attribute* id =
        input().addAttribute(geo::AttributeOwner::Primitive, "id", geo::Storage::Int, 1, 0, nullptr);
    for (int64_t p = 0; p < 5; ++p) {
        id->setFromDouble(p, 0, static_cast<double>(p));
    }
    cook();
    ASSERT_EQ(sizes(), (std::vector<size_t>{10, 3, 10}));
    input() = out();
    set("break", 1);
    cook();
    EXPECT_EQ(sizes(), (std::vector<size_t>{4, 3, 4, 4, 4}));
    const geo::Attribute* outId = out().findAttribute(geo::AttributeOwner::Primitive, "id");
    ASSERT_NE(outId, nullptr);
    std::vector<double> ids;
    for (int64_t p = 0; p < out().primitiveCount(); ++p) {
        ids.push_back(outId->getAsDouble(p, 0));
    }
    // The split-off holes come after the other primitives and carry the id of the polygon they
    // were cut from: 0 and 3, not their former 2 and 4.
    EXPECT_EQ(ids, (std::vector<double>{0, 1, 3, 0, 3}));
    // The bridged polygons had 10 + 3 + 10 = 23 vertices; undoing two bridges drops two each.
    EXPECT_EQ(out().vertexCount(), 19);
}

TEST_F(HoleTest, Unbridging) {
    struct Case {
        const char* what;
        std::vector<int64_t> polygon;
        bool closed;
        Prims expected;
    };
    // A split needs an edge that is run in both directions. In the second case the edge between 0
    // and 1 is run three times: one opposite pair is cut, freeing 1, 5, 6, and the third run stays
    // in 0, 1, 3. The spike out to 2 and back disappears from the polygons, while point 2 itself
    // remains.
    const Case cases[] = {
        {"repeated edge running the same way", {0, 1, 2, 0, 1, 3}, true, {{0, 1, 2, 0, 1, 3}}},
        {"three edges on one key, a spike", {0, 1, 5, 6, 1, 0, 2, 0, 1, 3}, true, {{0, 1, 3}, {1, 5, 6}}},
        {"open polygon", {0, 1, 5, 4, 7, 6, 5, 1, 2, 3}, false, {{0, 1, 5, 4, 7, 6, 5, 1, 2, 3}}},
    };
    set("break", 1);
    for (const Case& c : cases) {
        // With the eight points in one place, the split can depend on point numbers alone.
        setPoints(input(), Points(8, {0, 0, 0}));
        addPrimitive(input(), c.polygon, c.closed);
        cook();
        EXPECT_EQ(primitives(), c.expected) << c.what;
        EXPECT_EQ(out().pointCount(), 8) << c.what;
    }
}

TEST_F(HoleTest, PrimitiveOrderAndUnusedPoints) {
    // Outline, a far triangle, the hole, another far triangle, then a loose point.
    setPolygons({square(0, 0, 10, 10),
                 {{20, 0, 0}, {21, 0, 0}, {20, 1, 0}},
                 square(2, 2, 4, 4),
                 {{30, 0, 0}, {31, 0, 0}, {30, 1, 0}}});
    // The polygons use points 0..13, so this adds point 14, which no primitive uses.
    input().setPointCount(15);
    cook();
    EXPECT_EQ(sizes(), (std::vector<size_t>{10, 3, 3}));
    EXPECT_EQ(out().pointCount(), 15);
    set("removeunusedpoints", 1);
    cook();
    EXPECT_EQ(out().pointCount(), 14);
    // The hole's points 7..10 are still used by the bridged outline, so removing point 14 leaves
    // the last triangle on 11..13.
    EXPECT_EQ(primitives()[2], (std::vector<int64_t>{11, 12, 13}));
}

TEST_F(HoleTest, GroupSelection) {
    setPolygons(kFrame);
    // The hole is outside the group, so it is not considered and both squares come out as they
    // were.
    input().addGroup(geo::AttributeOwner::Primitive, "outer", false, false)->add(0);
    node.findParm("group")->setString(0, TrackedString("outer"));
    cook();
    EXPECT_EQ(sizes(), (std::vector<size_t>{4, 4}));
    node.findParm("group")->setString(0, TrackedString("@x"));
    EXPECT_THROW(node.cook(), CookError);
}

TEST_F(HoleTest, Snapping) {
    setPolygons({square(0, 0, 10, 10), square(2, 2, 4, 4, 0.0005)});
    cook();
    // An offset of 0.0005 is within the default dist, so the hole is bridged, yet without "snap"
    // its points keep their height.
    EXPECT_FLOAT_EQ(sop_test::position(out(), 4).z, 0.0005f);
    set("snap", 1);
    cook();
    for (int64_t p = 4; p < 8; ++p) {
        EXPECT_NEAR(sop_test::position(out(), p).z, 0.0, 1e-7) << p;
    }
    EXPECT_FLOAT_EQ(sop_test::position(out(), 4).x, 2.0f);

    // Nothing to snap onto: positions stay.
    setPolygons({square(0, 0, 10, 10, 0.0005)});
    cook();
    EXPECT_FLOAT_EQ(sop_test::position(out(), 0).z, 0.0005f);
}

TEST_F(HoleTest, BreakIgnoresTheDetectionParameters) {
    setPolygons(kFrame);
    set("break", 1);
    set("removeunusedpoints", 1);
    // Point 8 is loose and still has to be there afterwards, because "removeunusedpoints" has no
    // effect while "break" is on.
    input().setPointCount(9);
    cook();
    EXPECT_EQ(sizes(), (std::vector<size_t>{4, 4}));
    EXPECT_EQ(out().pointCount(), 9);
}

// A polygon with a non-finite position is no hole of the square around it,
// whatever the tolerances: it stays a polygon of its own, nothing is
// dropped and no warning is given.
TEST_F(HoleTest, NonFinitePolygonsInsideStayPolygons) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    set("angle", 180);
    set("dist", 1e30);
    for (const double bad : {nan, inf}) {
        Polygon inner = square(2, 2, 4, 4);
        // One bad coordinate is enough; the other three corners lie well inside the outline and in
        // its plane.
        inner[1][2] = bad;
        setPolygons({square(0, 0, 10, 10), inner});
        node.clearMessages();
        cook();
        EXPECT_EQ(sizes(), (std::vector<size_t>{4, 4})) << bad;
        EXPECT_TRUE(node.messages().empty()) << bad;
    }
}

TEST_F(HoleTest, MissingInputFails) {
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
}

}  // namespace
}  // namespace zv::dissolve_test
