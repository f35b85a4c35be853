/*
 * Cooks a polygon extrusion over small inputs and checks its error messages, element counts,
 * vertex order and positions, as well as what a failed cook leaves behind. The fixture connects a
 * unit square to the first input and keeps a second source ready to serve as a spine. Tests that
 * run through a table of cases build a fresh node for each, so that no parameter or output carries
 * over, while the others change the fixture's node step by step. Cook buffers are released after a
 * cook, and the output is still read afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "sops/polygons/poly_extrude.h"
#include "sops/sop_test_support.h"

namespace zv::sop_test {
namespace {

// The defaulted comparison lets a test check all three counts in one EXPECT_EQ.
struct Counts {
    int64_t points, vertices, primitives;
    bool operator==(const Counts&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup and uses it to print a mismatch as,
// for example, {8, 24, 6} instead of raw bytes.
void PrintTo(const Counts& c, std::ostream* os) {
    *os << "{" << c.points << ", " << c.vertices << ", " << c.primitives << "}";
}

Counts countsOf(const geo::Detail& d) {
    return {d.pointCount(), d.vertexCount(), d.primitiveCount()};
}

class PolyExtrudeCookTest : public testing::Test {
public:
    PolyExtrudeCookTest()
        : source(&strings, 9), spine(&strings, 10), node(11, TrackedString("polyextrude1"), &strings, 0) {}

    // The connection is made here rather than in the constructor because ASSERT macros return from
    // the function they are in, which a constructor does not allow.
    void SetUp() override {
        ASSERT_TRUE(node.connect(0, &source, 0));
        setUnitSquare();
    }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    void set(const char* name, double value, int component = 0) { setParm(node, name, component, value); }
    // A failed cook ends only this helper, before the release; the calling test carries on.
    void cook() {
        ASSERT_EQ(cookFailure(node), "no failure");
        node.releaseCookBuffers();
    }
    // The message is copied before the buffers are released. A cook that succeeds returns "no
    // failure".
    std::string failure() {
        const std::string f = cookFailure(node);
        node.releaseCookBuffers();
        return f;
    }
    // One closed quad in the plane z = 0. A positive distance moves its front toward negative z,
    // as the vertex list test shows.
    void setUnitSquare() {
        setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, true);
    }
    // Joins the points in the given order into one open polyline on the second input and selects
    // that input as the spine.
    void connectSpine(const std::vector<std::array<double, 3>>& points) {
        std::vector<int64_t> ids;
        for (size_t i = 0; i < points.size(); ++i) {
            ids.push_back(static_cast<int64_t>(i));
        }
        setPolylines(*spine.output(), points, {ids}, false);
        ASSERT_TRUE(node.connect(1, &spine, 0));
        set("spinetype", 2);
    }

    StringsTable strings;
    SourceSop source;
    SourceSop spine;
    PolyExtrude node;
};

// Each case first cooks successfully and then provokes one failure, which must leave both the
// earlier output and the cook counter as they were.
TEST_F(PolyExtrudeCookTest, FailuresWithTheirMessagesAndTheOutputTheyLeave) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> parms;
        const char* group;
        bool curvesOnly;
        bool external;
        const char* message;
    };
    const Case cases[] = {
        {"curved spine", {{"spinetype", 1}}, "", false, false, "Spine Shape Curved is not supported."},
        {"edge pattern", {{"dist", 1}}, "p0-1", false, false, "Edge extrusion is not supported."},
        {"unreadable pattern", {{"dist", 1}}, "@=", false, false, "Unsupported group pattern: @="},
        {"curves, largest divisions",
         {{"dist", 1}, {"divs", 2147483647}},
         "",
         true,
         false,
         "Too many elements."},
        {"curves, missing normal attribute",
         {{"dist", 1}, {"extrusionmode", 1}, {"ptnormalsrc", 2}},
         "",
         true,
         false,
         "Invalid point normal attribute \"nope\"."},
        {"curves along a spine",
         {{"dist", 1}},
         "",
         true,
         true,
         "Spine Shape Curve From Second Input is not supported for curves."},
        {"largest divisions", {{"dist", 1}, {"divs", 2147483647}}, "", false, false, "Too many elements."},
        {"missing normal attribute",
         {{"dist", 1}, {"extrusionmode", 1}, {"ptnormalsrc", 2}},
         "",
         false,
         false,
         "Invalid point normal attribute \"nope\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PolyExtrude fresh(12, TrackedString("polyextrude2"), &strings, 0);
        ASSERT_TRUE(fresh.connect(0, &source, 0));
        // This good cook of a 2 x 1 grid sets the baseline: its counts and its cook number are
        // compared again after the failure.
        setQuadGrid(input(), 2, 1);
        setParm(fresh, "dist", 0, 1);
        ASSERT_EQ(cookFailure(fresh), "no failure");
        const Counts before = countsOf(*fresh.outputGeo(0));
        const int32_t cooks = fresh.cookCount();
        // The input changes only after the baseline cook, so output rebuilt from the curve would
        // differ from the stored counts.
        if (c.curvesOnly) {
            setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}}, false);
        }
        if (c.external) {
            setPolylines(*spine.output(), {{0, 0, 0}, {0, 0, 1}}, {{0, 1}}, false);
            ASSERT_TRUE(fresh.connect(1, &spine, 0));
            setParm(fresh, "spinetype", 0, 2);
        }
        // Applied after the baseline, so a case that does not set a distance still has the
        // distance of 1 from above.
        for (const auto& [name, value] : c.parms) {
            setParm(fresh, name, 0, value);
        }
        setText(fresh, "group", c.group);
        // The attribute does not exist, yet only the cases that set ptnormalsrc to 2 expect a
        // complaint about it.
        setText(fresh, "ptnormalattrib", "nope");
        EXPECT_EQ(cookFailure(fresh), c.message);
        EXPECT_EQ(countsOf(*fresh.outputGeo(0)), before);
        EXPECT_EQ(fresh.cookCount(), cooks);
        fresh.releaseCookBuffers();
    }
}

TEST_F(PolyExtrudeCookTest, MissingInputEmptiesTheOutputAndComesBeforeTheSpineShape) {
    set("dist", 1);
    // A first cook fills the output, so that the emptying checked below is visible.
    cook();
    ASSERT_GT(out().pointCount(), 0);
    // In the second pass the curved spine shape would be an error of its own, but the missing
    // input has to be reported first.
    for (const bool curved : {false, true}) {
        set("spinetype", curved ? 1 : 0);
        node.disconnectAll();
        EXPECT_EQ(failure(), "Not enough sources specified.");
        // Unlike the failures in the test above, a missing input clears the output instead of
        // keeping the last one.
        EXPECT_EQ(countsOf(out()), (Counts{0, 0, 0}));
        ASSERT_TRUE(node.connect(0, &source, 0));
        // A source that is connected but has no geometry counts as missing too.
        source.setHasGeometry(false);
        EXPECT_EQ(failure(), "Not enough sources specified.");
        // Restored because the next pass uses the same source.
        source.setHasGeometry(true);
    }
}

TEST_F(PolyExtrudeCookTest, NeutralSettingsCopyTheInput) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, double>> parms;
        const char* group;
        bool copies;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With neutral settings even the patterns "p0-1" and "@=" pass, although both fail once a
    // distance is set. A NaN distance does not count as zero, so that case does extrude.
    const Case cases[] = {
        {"defaults", {}, "", true},
        {"edge pattern", {}, "p0-1", true},
        {"invalid pattern", {}, "@=", true},
        {"identity front transform", {{"xformfront", 1}}, "", true},
        {"divisions without twist", {{"divs", 3}}, "", true},
        {"distance", {{"dist", 0.5}}, "", false},
        {"NaN distance", {{"dist", nan}}, "", false},
        {"thickness 2", {{"thicknessscale", 2}}, "", false},
        {"moved front", {{"xformfront", 1}, {"translate", 1}}, "", false},
        {"twist ramp with divisions", {{"divs", 3}, {"twistramp1value", 0.8}}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PolyExtrude fresh(12, TrackedString("polyextrude2"), &strings, 0);
        ASSERT_TRUE(fresh.connect(0, &source, 0));
        for (const auto& [name, value] : c.parms) {
            setParm(fresh, name, 0, value);
        }
        setText(fresh, "group", c.group);
        const int32_t cooks = fresh.cookCount();
        ASSERT_EQ(cookFailure(fresh), "no failure");
        // A plain copy still counts as a cook.
        EXPECT_EQ(fresh.cookCount(), cooks + 1);
        // Counts are enough to tell the two outcomes apart: the square has 4 points and 1
        // primitive, and its extrusion has 8 points and 5 primitives.
        const bool same = countsOf(*fresh.outputGeo(0)) == countsOf(input());
        EXPECT_EQ(same, c.copies);
        fresh.releaseCookBuffers();
    }
}

TEST_F(PolyExtrudeCookTest, TopologyCounts) {
    struct Case {
        const char* what;
        int grid;  // 0: unit square, -1: cube, -2: ring of eight, n: n by n grid
        std::vector<std::pair<const char*, double>> parms;
        Counts expected;
    };
    // Sides grow only from the border of the selection. Three divisions of the square give 4 + 3 *
    // 4 = 16 points and 1 + 4 * 3 = 13 polygons. The 3x3 grid keeps 16 front points and adds its
    // 12 border points; as elements, each of its 9 faces gets 4 points and 4 sides of its own. A
    // closed cube has no border, so even a huge division count adds nothing and raises no error.
    const Case cases[] = {
        {"square", 0, {{"outputback", 1}}, {8, 24, 6}},
        {"square without back", 0, {}, {8, 20, 5}},
        {"square, front only", 0, {{"outputside", 0}}, {4, 4, 1}},
        {"square, sides only", 0, {{"outputfront", 0}}, {8, 16, 4}},
        {"square, nothing", 0, {{"outputfront", 0}, {"outputside", 0}}, {0, 0, 0}},
        {"square, 3 divisions", 0, {{"divs", 3}}, {16, 52, 13}},
        {"3x3 grid", 3, {}, {28, 36 + 48, 9 + 12}},
        {"3x3 grid as elements", 3, {{"splittype", 0}}, {16 + 36, 36 + 144, 9 + 36}},
        {"ring of eight", -2, {}, {32, 4 + 32 + 64, 1 + 8 + 16}},
        {"cube as elements", -1, {{"splittype", 0}}, {8 + 24, 24 + 96, 6 + 24}},
        {"closed cube", -1, {}, {8, 24, 6}},
        {"closed cube, huge divisions", -1, {{"divs", 2000000000}}, {8, 24, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PolyExtrude fresh(12, TrackedString("polyextrude2"), &strings, 0);
        ASSERT_TRUE(fresh.connect(0, &source, 0));
        if (c.grid == 0) {
            setUnitSquare();
        } else if (c.grid == -1) {
            setUnitCube(input());
        } else if (c.grid == -2) {
            setQuadGrid(input(), 3, 3);
            // Leaves out the centre face 4, so the selection has an outer border of 12 edges and
            // an inner one of 4, which makes 16 sides.
            setText(fresh, "group", "0-3 5-8");
        } else {
            setQuadGrid(input(), c.grid, c.grid);
        }
        // Set before the case's own parameters, which could then override it.
        setParm(fresh, "dist", 0, 1);
        for (const auto& [name, value] : c.parms) {
            setParm(fresh, name, 0, value);
        }
        ASSERT_EQ(cookFailure(fresh), "no failure");
        EXPECT_EQ(countsOf(*fresh.outputGeo(0)), c.expected);
        fresh.releaseCookBuffers();
    }
}

TEST_F(PolyExtrudeCookTest, UnitSquareVertexLists) {
    set("dist", 1);
    set("outputback", 1);
    cook();
    // The back comes first with its order reversed, then the front on points 4 to 7, then the
    // sides. Side k runs k, k+1, k+5, k+4, with the corners wrapping round after 3: side 0 is 0,
    // 1, 5, 4 and side 3 is 3, 0, 4, 7.
    const std::vector<std::vector<int64_t>> one = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                   {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    std::vector<std::vector<int64_t>> prims;
    for (int64_t p = 0; p < out().primitiveCount(); ++p) {
        prims.push_back(primPoints(out(), p));
    }
    EXPECT_EQ(prims, one);
    EXPECT_TRUE(isClosedOrientedSurface(out()));
    // Front point 4 + k lies over corner k, one unit down in z: point 6 is at (1, 1, -1).
    for (int64_t p = 4; p < 8; ++p) {
        expectNear(position(out(), p), {double(p == 5 || p == 6), double(p >= 6), -1}, 1e-6);
    }

    set("divs", 2);
    cook();
    // The middle ring is numbered 8 to 11, after the front, so points 0 to 7 keep their numbers.
    // The sides go band by band, first from the base to the ring, then from the ring to the front.
    const std::vector<std::vector<int64_t>> two = {{0, 3, 2, 1},   {4, 5, 6, 7},  {0, 1, 9, 8}, {1, 2, 10, 9},
                                                   {2, 3, 11, 10}, {3, 0, 8, 11}, {8, 9, 5, 4}, {9, 10, 6, 5},
                                                   {10, 11, 7, 6}, {11, 8, 4, 7}};
    prims.clear();
    for (int64_t p = 0; p < out().primitiveCount(); ++p) {
        prims.push_back(primPoints(out(), p));
    }
    EXPECT_EQ(prims, two);
    EXPECT_TRUE(isClosedOrientedSurface(out()));
    // The ring lies halfway along the distance of 1.
    for (int64_t p = 8; p < 12; ++p) {
        EXPECT_NEAR(position(out(), p).z, -0.5, 1e-6);
    }
}

TEST_F(PolyExtrudeCookTest, SelectionSortsFacesAndLeavesTheRestAlone) {
    // A quad, an open curve, a closed two-point primitive and a single vertex.
    setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}},
                 {{0, 1, 2, 3}, {4, 5}, {4, 5}, {4}}, true);
    // The call above closed all four primitives; this one reopens the second, giving an open and a
    // closed primitive over the same two points.
    input().setPrimitive(1, 4, 2, false);
    set("dist", 1);
    // A pattern of blanks selects everything, just as an empty one does.
    setText(node, "group", "   ");
    cook();
    // The quad's front and four sides; the other three primitives kept as they were.
    ASSERT_EQ(out().primitiveCount(), 3 + 1 + 4);
    // The kept primitives come first, in input order, with 2, 2 and 1 vertices.
    for (int64_t p = 0; p < 3; ++p) {
        EXPECT_EQ(primPoints(out(), p).size(), std::vector<size_t>({2, 2, 1})[static_cast<size_t>(p)]);
    }
    EXPECT_FALSE(out().primitiveInfo(0).closed);
    EXPECT_TRUE(out().primitiveInfo(1).closed);
}

TEST_F(PolyExtrudeCookTest, CurvesOfTheInputBecomePolygonsAndAreNotReadLater) {
    // A NURBS square outline with its knots: thirteen steps per span.
    geo::Detail& d = input();
    d.clear();
    d.setPointCount(4);
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int64_t p = 0; p < 4; ++p) {
        d.P()->setFromDouble(p, 0, corners[p][0]);
        d.P()->setFromDouble(p, 1, corners[p][1]);
    }
    d.setVertexAndPrimitiveCounts(4, 1);
    // Four points at order 2 take 4 + 2 = 6 knots, which leave three spans: 0 to 1, 1 to 2 and 2
    // to 3.
    const double knots[] = {0, 0, 1, 2, 3, 3};
    d.setCurvePrimitive(0, 1, 0, 4, false, 2, knots, 6);
    for (int64_t v = 0; v < 4; ++v) {
        d.setVertexPoint(v, v);
    }
    cook();
    // Three spans of 13 steps plus the end point make 40 points, each used by one vertex of a
    // single polygon.
    EXPECT_EQ(countsOf(out()), (Counts{3 * 13 + 1, 3 * 13 + 1, 1}));
    EXPECT_FALSE(out().hasCurveData());
    // A second cook on plain polygons would show if curve data from the first one were still in
    // use.
    setUnitSquare();
    cook();
    EXPECT_EQ(countsOf(out()), (Counts{4, 4, 1}));
}

TEST_F(PolyExtrudeCookTest, PositionsThatAreNotNumbersCookToTheSameTopology) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    setQuadGrid(input(), 3, 3);
    // Every third point loses its x coordinate, so NaN reaches many faces; topology must not
    // depend on positions.
    for (int64_t p = 0; p < input().pointCount(); p += 3) {
        input().P()->setFromDouble(p, 0, nan);
    }
    for (const double split : {0.0, 1.0}) {
        set("splittype", split);
        set("dist", 1);
        set("inset", 0.2);
        set("twist", 30);
        set("divs", 2);
        cook();
        // As elements, each of the 9 faces gives a front and 4 sides in 2 divisions: 9 * 9 = 81.
        // Connected, the 9 fronts share 12 border edges in 2 divisions: 9 + 24 = 33.
        EXPECT_EQ(out().primitiveCount(), split == 0 ? 9 * 9 : 9 + 2 * 12);
    }
}

TEST_F(PolyExtrudeCookTest, SpineFromTheSecondInputWithItsThickness) {
    set("dist", 2);
    set("divs", 2);
    set("frontblend", 0);
    set("backblend", 0);
    // The spine is as long as the distance and has a point at each division, so its middle point
    // governs the middle ring.
    connectSpine({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}});
    geo::Attribute* t = spine.output()->addAttribute(geo::AttributeOwner::Point, "thickness",
                                                     geo::Storage::Float, 1, 0, nullptr);
    // Only the middle spine point is thick, with 3 against 1 at both ends.
    for (int64_t p = 0; p < 3; ++p) {
        t->setFromDouble(p, 0, p == 1 ? 3 : 1);
    }
    cook();
    // The middle ring (points 8 to 11) three times as far from the centre line.
    for (int64_t p = 8; p < 12; ++p) {
        const math::Vec3<float> q = position(out(), p);
        // A corner of the square is sqrt(0.5), about 0.707, from the centre (0.5, 0.5); thickness
        // 3 takes it to about 2.121.
        EXPECT_NEAR(std::hypot(q.x - 0.5, q.y - 0.5), 3 * std::sqrt(0.5), 1e-5) << p;
        EXPECT_NEAR(q.z, -1, 1e-5) << p;
    }
    set("usethicknessattrib", 0);
    // With the attribute switched off, the same ring returns to its plain distance of about 0.707.
    cook();
    for (int64_t p = 8; p < 12; ++p) {
        const math::Vec3<float> q = position(out(), p);
        EXPECT_NEAR(std::hypot(q.x - 0.5, q.y - 0.5), std::sqrt(0.5), 1e-5) << p;
    }
}

TEST_F(PolyExtrudeCookTest, CurvedSpinesAreSampledAndOnlyTheFirstPrimitiveRead) {
    set("dist", 1);
    set("divs", 4);
    geo::Detail& d = *spine.output();
    d.clear();
    d.setPointCount(5);
    for (int64_t p = 0; p < 5; ++p) {
        d.P()->setFromDouble(p, 0, p % 2 ? 0.5 : 0);
        d.P()->setFromDouble(p, 2, static_cast<double>(p));
    }
    // The first primitive is a curve of order 4 over points 0 to 3; the second is an open line
    // over points 3 and 4.
    d.setVertexAndPrimitiveCounts(6, 2);
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    d.setCurvePrimitive(0, 1, 0, 4, false, 4, knots, 8);
    d.setPrimitive(1, 4, 2, false);
    for (int64_t v = 0; v < 6; ++v) {
        // Vertices 4 and 5 map to points 3 and 4, so the line starts at the curve's last point.
        d.setVertexPoint(v, v < 4 ? v : v - 1);
    }
    ASSERT_TRUE(node.connect(1, &spine, 0));
    set("spinetype", 2);
    cook();
    // Four divisions give 3 inner rings of 4 points besides the base and the front, 20 in all. The
    // 4 sides in 4 bands make 16 quads with 64 vertices, plus the front.
    EXPECT_EQ(countsOf(out()), (Counts{4 + 4 + 12, 4 + 64, 1 + 16}));
    // Sampling the spine must not convert the source's own geometry.
    EXPECT_TRUE(d.hasCurveData());
}

TEST_F(PolyExtrudeCookTest, CookCounterGrowsOncePerSuccessfulCook) {
    set("dist", 1);
    // Nothing changes between the cooks, yet each one counts, starting from zero on a new node.
    for (int k = 1; k <= 3; ++k) {
        cook();
        EXPECT_EQ(node.cookCount(), k);
    }
    set("spinetype", 1);
    // The curved spine shape makes this cook fail, so the counter has to stay at 3.
    EXPECT_NE(failure(), "no failure");
    EXPECT_EQ(node.cookCount(), 3);
}

}  // namespace
}  // namespace zv::sop_test
