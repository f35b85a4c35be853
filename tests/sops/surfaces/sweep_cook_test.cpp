/*
 * Cooks a Sweep node on small hand-built inputs and checks the failure text, element counts,
 * positions and topology that come out. Input 0 takes the backbone curves and input 1 the cross
 * sections; the fixture fills both sources but connects neither, so each test decides which inputs
 * exist. A test sets parameters, calls cookFailure, which cooks and returns a message or "no
 * failure", and then reads the result through out(). One node serves all cases of a test, so
 * parameters and connections carry over from case to case unless they are written again.
 */
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/sweep.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::position;
using sop_test::setParm;
using sop_test::setPolylines;
using sop_test::setText;

using Points = std::vector<std::array<double, 3>>;

// A ring of n points of radius r in the plane z = 0.
Points ring(int n, double r) {
    // The first point is not repeated at the end, so a closed ring needs the closed flag on its
    // primitive. ring(4, 1) gives (1, 0), (0, 1), (-1, 0) and (0, -1), up to rounding.
    Points p;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * 3.14159265358979323846 * k / n;
        p.push_back({r * std::cos(a), r * std::sin(a), 0});
    }
    return p;
}

// n points up the z axis, one unit apart.
Points column(int n) {
    // Each point's z equals its index, which lets the tests compare a swept point's z directly
    // with its row number.
    Points p;
    for (int k = 0; k < n; ++k) {
        p.push_back({0, 0, static_cast<double>(k)});
    }
    return p;
}

// Lists n consecutive point numbers as the vertex list of one polyline; run(3, 3) gives 3, 4, 5,
// the second of three curves that share one column of points.
std::vector<int64_t> run(int64_t first, int64_t n) {
    std::vector<int64_t> r;
    for (int64_t k = 0; k < n; ++k) {
        r.push_back(first + k);
    }
    return r;
}

// A NURBS curve of order 4 over four control points, one knot span.
void setNurbsCurve(geo::Detail& d) {
    d.clear();
    d.setPointCount(4);
    for (int p = 0; p < 4; ++p) {
        d.P()->setFromDouble(p, 0, p);
        d.P()->setFromDouble(p, 1, p % 2);
    }
    // The vertices and the primitive must exist before they are given points and a curve
    // description below.
    d.setVertexAndPrimitiveCounts(4, 1);
    for (int v = 0; v < 4; ++v) {
        d.setVertexPoint(v, v);
    }
    // Four control points and order 4 need 4 + 4 = 8 knots. Repeating each end value four times
    // makes the curve start at the first control point and end at the last.
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    d.setCurvePrimitive(0, 1, 0, 4, false, 4, knots, 8);
}

// A node with one output that is not a geometry operator.
class ObjectLevelNode : public NodeBase {
public:
    ObjectLevelNode() : NodeBase(6, TrackedString("obj"), -1, 0, 1) {}
    void cook() override {}
    bool acceptsChildren() const override { return true; }
    // This type is what marks the node as something other than a geometry operator, although it
    // has an output that can be wired to an input.
    int nodeType() const override { return kObjectLevel; }
};

// Holds two source nodes and the Sweep under test. With both connected and the other settings
// untouched, three backbone points carry a closed four-point section, giving 3 * 4 = 12 points and
// 2 * 4 = 8 faces, the numbers many tests start from.
class SweepCookTest : public testing::Test {
protected:
    void SetUp() override {
        setPolylines(*backbone.output(), column(3), {run(0, 3)});
        setPolylines(*cross.output(), ring(4, 1), {run(0, 4)}, true);
    }
    void connectBoth() {
        node.connect(0, &backbone, 0);
        node.connect(1, &cross, 0);
    }
    const geo::Detail& out() const { return *node.outputGeo(0); }

    // The sources and the node receive this table's address, so it is declared first: members are
    // destroyed in reverse order and the table outlives them.
    StringsTable strings;
    sop_test::SourceSop backbone{&strings, 7};
    sop_test::SourceSop cross{&strings, 8};
    Sweep node{1, TrackedString("sweep1"), &strings, 0};
};

TEST_F(SweepCookTest, InputChecksInTheirOrder) {
    // An object-level node on input 1 counts as no geometry there.
    ObjectLevelNode objectLevel;
    // A missing input is reported before a missing role. With nothing usable connected both shapes
    // give the general message; with one input present, shape 0 asks for a cross section and shape
    // 1 for a backbone. Shape 0 accepts sections alone and shape 1 accepts a backbone alone. A
    // connected source without geometry counts as absent.
    const struct {
        bool backbone, cross;
        bool crossGeometry;
        bool objectLevelCross;
        int shape;
        const char* message;
    } cases[] = {
        {false, false, true, false, 0, "At least one input is required."},
        {false, false, true, false, 1, "At least one input is required."},
        {false, true, false, false, 0, "At least one input is required."},
        {false, false, true, true, 0, "At least one input is required."},
        {false, false, true, true, 1, "At least one input is required."},
        {true, false, true, false, 0, "No cross section geometry provided."},
        {true, false, true, true, 0, "No cross section geometry provided."},
        {false, true, true, false, 1, "No backbone curve geometry provided."},
        {false, true, true, false, 0, "no failure"},
        {true, false, true, false, 1, "no failure"},
        {true, false, true, true, 1, "no failure"},
    };
    for (const auto& c : cases) {
        // Connections survive from the previous case, so each case starts from none and adds just
        // the inputs it lists.
        node.disconnectAll();
        cross.setHasGeometry(c.crossGeometry);
        if (c.backbone) {
            node.connect(0, &backbone, 0);
        }
        if (c.cross) {
            node.connect(1, &cross, 0);
        }
        if (c.objectLevelCross) {
            // The connection itself must succeed; otherwise the expected message would merely
            // reflect an empty input and not how the cook treats an object-level node.
            ASSERT_TRUE(node.connect(1, &objectLevel, 0));
        }
        setParm(node, "surfaceshape", 0, c.shape);
        EXPECT_EQ(cookFailure(node), c.message)
            << c.backbone << c.cross << c.crossGeometry << c.objectLevelCross << c.shape;
        if (std::string(c.message) != "no failure") {
            EXPECT_EQ(out().pointCount(), 0);
            EXPECT_EQ(out().primitiveCount(), 0);
        }
    }
}

TEST_F(SweepCookTest, CurvesBecomePolygonsByPrimitiveType) {
    setNurbsCurve(*cross.output());
    // A backbone of one point yields one row, so the output's point count is that of the converted
    // section alone.
    setPolylines(*backbone.output(), column(1), {{0}});
    connectBoth();
    const struct {
        int primType;
        int64_t points;
    } cases[] = {
        {0, 14}, {1, 4}, {2, 4}, {3, 14}, {4, 14}, {5, 4}, {-3, 14}, {9, 4},
    };
    // Four points match the curve's control points, while 14 means that the curve was divided more
    // finely. The out-of-range values behave like the ends of the range: -3 gives the count of
    // type 0 and 9 that of type 5.
    for (const auto& c : cases) {
        setParm(node, "primtype", 0, c.primType);
        ASSERT_EQ(cookFailure(node), "no failure") << c.primType;
        EXPECT_EQ(out().pointCount(), c.points) << c.primType;
        // Whatever the type, the output must hold plain polygons with no knots or orders left over
        // from the input curve.
        EXPECT_FALSE(out().hasCurveData());
    }
}

TEST_F(SweepCookTest, NonPolygonTypesFailOnSurfaces) {
    connectBoth();
    const std::string message =
        "Only polygon surfaces are supported (set Primitive Type to Polygons): NURBS, Bezier, mesh and "
        "polygon "
        "soup primitives are not available in Zorvan.";
    const struct {
        int primType;
        int surfaceType;
        bool oneRow;
        std::string result;
    } cases[] = {
        {3, 5, false, message},      {2, 1, false, message},      {5, 4, false, message},
        {4, 5, false, message},      {3, 0, false, "no failure"}, {3, 5, true, "no failure"},
        {0, 5, false, "no failure"}, {1, 5, false, "no failure"},
    };
    for (const auto& c : cases) {
        // With a single backbone point there is one row and no surface between rows, so a type
        // that fails on three points is accepted. Surface type 0 is accepted on three points for
        // the same types.
        setPolylines(*backbone.output(), column(c.oneRow ? 1 : 3), {run(0, c.oneRow ? 1 : 3)});
        setParm(node, "primtype", 0, c.primType);
        setParm(node, "surfacetype", 0, c.surfaceType);
        EXPECT_EQ(cookFailure(node), c.result) << c.primType << " " << c.surfaceType;
    }
}

TEST_F(SweepCookTest, GroupPatternsSelectBackbones) {
    setPolylines(*backbone.output(), column(9), {run(0, 3), run(3, 3), run(6, 3)});
    connectBoth();
    const struct {
        const char* pattern;
        const char* result;
        int64_t points;
    } cases[] = {
        {"", "no failure", 36},  {"missing", "no failure", 36}, {"12", "no failure", 0},
        {"1", "no failure", 12}, {"0-1", "no failure", 24},     {"2a", "Invalid group pattern.", 0},
    };
    // Each selected backbone gives 3 * 4 = 12 points. An empty pattern and an unknown name both
    // select all three curves, but the number 12, beyond the last curve, selects none and still
    // succeeds. The malformed pattern comes after a case with 24 points, so its count of 0 also
    // shows that a failed cook empties the old output.
    for (const auto& c : cases) {
        setText(node, "curvegroup", c.pattern);
        EXPECT_EQ(cookFailure(node), c.result) << c.pattern;
        EXPECT_EQ(out().pointCount(), c.points) << c.pattern;
    }
}

TEST_F(SweepCookTest, SurfaceTypesAndCapsFromTheSettings) {
    connectBoth();
    const struct {
        int surfaceType;
        int capType;
        int capDivisions;
        int64_t points, primitives;
    } cases[] = {
        {5, 0, 3, 12, 8}, {9, 0, 3, 12, 16}, {-1, 0, 3, 12, 0}, {1, 0, 3, 12, 3},
        {2, 0, 3, 12, 4}, {5, 2, 0, 14, 16}, {5, 1, 3, 12, 10}, {0, 1, 3, 12, 0},
    };
    // The 3 by 4 grid has 8 cells, as the section is closed. Type 5 makes one face per cell, type
    // 9 gives twice as many, type 1 makes 3 rows and type 2 makes 4 columns. Type -1 gives no
    // primitives, like type 0, which also drops the requested caps. Cap type 1 adds two faces and
    // no points.
    for (const auto& c : cases) {
        setParm(node, "surfacetype", 0, c.surfaceType);
        setParm(node, "endcaptype", 0, c.capType);
        // The value is stored directly, bypassing setParm, so a zero reaches the cook. Zero
        // divisions act as one: each cap adds a single pole point and four faces, giving 12 + 2
        // points and 8 + 8 primitives.
        node.findParm("capdivs")->values[0] = c.capDivisions;
        ASSERT_EQ(cookFailure(node), "no failure") << c.surfaceType << " " << c.capType;
        EXPECT_EQ(out().pointCount(), c.points) << c.surfaceType << " " << c.capType;
        EXPECT_EQ(out().primitiveCount(), c.primitives) << c.surfaceType << " " << c.capType;
    }
}

TEST_F(SweepCookTest, TubeAroundAStraightBackbone) {
    // Shape 1 makes its own round section, so the second input stays empty here.
    node.connect(0, &backbone, 0);
    setParm(node, "surfaceshape", 0, 1);
    setParm(node, "cols", 0, 6);
    ASSERT_EQ(cookFailure(node), "no failure");
    ASSERT_EQ(out().pointCount(), 18);
    EXPECT_EQ(out().primitiveCount(), 12);
    for (int64_t p = 0; p < 18; ++p) {
        const math::Vec3<float> v = position(out(), p);
        EXPECT_NEAR(std::hypot(v.x, v.y), 0.1, 1e-6) << p;
        // Points run around one ring before moving to the next, and the integer division p / 6
        // gives the row: point 13 lies in row 2, at z = 2.
        EXPECT_NEAR(v.z, static_cast<double>(p / 6), 1e-6) << p;
    }
}

// Swapped rows and columns place the same tube: the rows take the section
// points, the columns the frames.
TEST_F(SweepCookTest, SwappedTubeHasTheSamePoints) {
    node.connect(0, &backbone, 0);
    setParm(node, "surfaceshape", 0, 1);
    setParm(node, "cols", 0, 6);
    // Collects positions as a set so that the order of points does not matter. Coordinates are
    // rounded to steps of 0.00001, turning 0.1 into 10000, because floating-point values that
    // differ in the last bits would otherwise count as different points.
    const auto rounded = [&] {
        std::set<std::array<long, 3>> points;
        for (int64_t p = 0; p < out().pointCount(); ++p) {
            const math::Vec3<float> v = position(out(), p);
            points.insert({std::lround(v.x * 1e5), std::lround(v.y * 1e5), std::lround(v.z * 1e5)});
        }
        return points;
    };
    ASSERT_EQ(cookFailure(node), "no failure");
    const std::set<std::array<long, 3>> plain = rounded();
    // A full set of 18 shows that rounding merged no two points, so comparing the sets later
    // compares every position.
    ASSERT_EQ(plain.size(), 18u);
    setParm(node, "swaprowcol", 0, 1);
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(out().pointCount(), 18);
    EXPECT_EQ(rounded(), plain);
    // Point 1 is the first section point carried by the second frame.
    EXPECT_NEAR(position(out(), 1).x, position(out(), 0).x, 1e-6);
    EXPECT_NEAR(position(out(), 1).y, position(out(), 0).y, 1e-6);
    EXPECT_NEAR(position(out(), 1).z, 1, 1e-6);
}

TEST_F(SweepCookTest, GridCapsCloseTheTubeWithPoles) {
    setPolylines(*backbone.output(), column(5), {run(0, 5)});
    node.connect(0, &backbone, 0);
    setParm(node, "surfaceshape", 0, 1);
    setParm(node, "endcaptype", 0, 2);
    setParm(node, "triangularpoles", 0, 1);
    ASSERT_EQ(cookFailure(node), "no failure");
    // 3 + 5 + 3 rows: two poles and nine rings of 8 points.
    ASSERT_EQ(out().pointCount(), 2 + 9 * 8);
    // The start pole is the first point and the end pole the last, index 73. Each lies one tube
    // radius, 0.1, beyond its end of the backbone, which runs from z = 0 to z = 4.
    const math::Vec3<float> start = position(out(), 0);
    const math::Vec3<float> end = position(out(), 2 + 9 * 8 - 1);
    sop_test::expectNear(start, {0, 0, -0.1}, 1e-6, "start pole");
    sop_test::expectNear(end, {0, 0, 4.1}, 1e-6, "end pole");
    // Triangular poles are set above because this check needs a surface with no open edges,
    // including around the two poles.
    EXPECT_TRUE(sop_test::isClosedOrientedSurface(out()));
}

TEST_F(SweepCookTest, ALongTubeIsOneClosedSurface) {
    setPolylines(*backbone.output(), column(1500), {run(0, 1500)});
    node.connect(0, &backbone, 0);
    setParm(node, "surfaceshape", 0, 1);
    setParm(node, "endcaptype", 0, 1);
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(out().pointCount(), 1500 * 8);
    // There are 1499 gaps between rows with eight faces each, and one face for each end cap: 11994
    // in all.
    EXPECT_EQ(out().primitiveCount(), 1499 * 8 + 2);
    EXPECT_TRUE(sop_test::isClosedOrientedSurface(out()));
    // The step of 97 leaves a remainder of 1 when divided by 8, so the samples move through all
    // eight columns as they climb. The tolerance is wider than in the short tubes because
    // neighbouring floats near 1499 are already about 0.0001 apart.
    for (int64_t p = 0; p < out().pointCount(); p += 97) {
        EXPECT_NEAR(position(out(), p).z, static_cast<double>(p / 8), 1e-3) << p;
    }
}

TEST_F(SweepCookTest, InputSectionsFollowTheBackbone) {
    connectBoth();
    ASSERT_EQ(cookFailure(node), "no failure");
    ASSERT_EQ(out().pointCount(), 12);
    for (int64_t p = 0; p < 12; ++p) {
        const math::Vec3<float> v = position(out(), p);
        EXPECT_NEAR(std::hypot(v.x, v.y), 1.0, 1e-6) << p;
        EXPECT_NEAR(v.z, static_cast<double>(p / 4), 1e-6) << p;
    }
    // Without a backbone the sections stay where they are.
    node.disconnectAll();
    node.connect(1, &cross, 0);
    // Each two-point section becomes a row as it stands, so the two rows enclose a single face.
    // Point 3 is the end of the second section and must match exactly, with a tolerance of 0.
    setPolylines(*cross.output(), {{0, 0, 0}, {1, 0, 0}, {0, 0, 5}, {1, 0, 5}}, {{0, 1}, {2, 3}});
    ASSERT_EQ(cookFailure(node), "no failure");
    ASSERT_EQ(out().pointCount(), 4);
    EXPECT_EQ(out().primitiveCount(), 1);
    sop_test::expectNear(position(out(), 3), {1, 0, 5}, 0);
}

TEST_F(SweepCookTest, ShorterSectionsAreResampled) {
    // Sections of 2 and 4 edges at the two backbone points: the grid has
    // 4 columns and the short one blends at the odd columns.
    setPolylines(*backbone.output(), column(2), {run(0, 2)});
    setPolylines(*cross.output(),
                 {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {-2, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                 {{0, 1, 2}, {3, 4, 5, 6, 7}});
    node.connect(0, &backbone, 0);
    node.connect(1, &cross, 0);
    // Copy order 2 takes the sections in turn along the backbone vertices, which puts the short
    // one on the first row and the long one on the second. Both rows get five points, hence ten in
    // total.
    setParm(node, "copyorder", 0, 2);
    setParm(node, "tangenttype", 0, 4);
    ASSERT_EQ(cookFailure(node), "no failure");
    ASSERT_EQ(out().pointCount(), 10);
    // The even columns keep the short section's own points -1, 0 and 1. The odd ones lie halfway
    // between neighbours, such as -0.5 between -1 and 0.
    const double xs[] = {-1, -0.5, 0, 0.5, 1};
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(position(out(), k).x, xs[k], 1e-6) << k;
    }
}

TEST_F(SweepCookTest, CookingAgainGivesTheSameOutput) {
    connectBoth();
    setParm(node, "endcaptype", 0, 2);
    ASSERT_EQ(cookFailure(node), "no failure");
    StringsTable otherStrings;
    // The result is copied into a separate detail because the next cook writes to the node's
    // output again.
    geo::Detail first(&strings);
    first = out();
    ASSERT_EQ(cookFailure(node), "no failure");
    sop_test::expectSameGeometry(out(), first, 0);
    // Dropping the scratch data forces the following cook to build it anew, which must lead to the
    // same geometry as reusing it.
    node.releaseCookBuffers();
    EXPECT_EQ(node.cookScratch(), nullptr);
    ASSERT_EQ(cookFailure(node), "no failure");
    sop_test::expectSameGeometry(out(), first, 0);
    // A cook with other topology in between leaves different contents in the reused buffers. After
    // the two settings are restored, nothing of that cook may show in the output.
    setParm(node, "surfacetype", 0, 1);
    setParm(node, "swaprowcol", 0, 1);
    ASSERT_EQ(cookFailure(node), "no failure");
    setParm(node, "surfacetype", 0, 5);
    setParm(node, "swaprowcol", 0, 0);
    ASSERT_EQ(cookFailure(node), "no failure");
    sop_test::expectSameGeometry(out(), first, 0);
}

// Every combination of surface type, caps, swapping, unrolling, order and
// shape cooks into consistent topology; tubes with grid caps and
// triangular poles are closed.
TEST_F(SweepCookTest, CombinationsGiveConsistentTopology) {
    setPolylines(*cross.output(),
                 {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {2, 0, 0}, {0, 2, 0}, {-2, 0, 0}},
                 {{0, 1, 2, 3}, {4, 5, 6}});
    // Closes the four-point section and leaves the three-point one open, so the sweep meets
    // sections that differ in both length and closure.
    cross.output()->primClosed.set(0, 0, 1);
    geo::Attribute* cd =
        cross.output()->addAttribute(geo::AttributeOwner::Vertex, "Cd", geo::Storage::Float, 3, 5, nullptr);
    cd->setFromDouble(2, 0, 1);
    setPolylines(*backbone.output(), column(4), {run(0, 4)});
    connectBoth();
    int cooked = 0;
    for (int shape = 0; shape < 4; ++shape) {
        for (int surface = 0; surface < 8; ++surface) {
            for (int caps = 0; caps < 4; ++caps) {
                // Each bit of flags drives one switch: bit 0 swaps, bit 1 unrolls, bit 2 sets
                // triangular poles and bit 3 reverses. The value 12, for example, turns on
                // triangular poles and reversed sections.
                for (int flags = 0; flags < 16; ++flags) {
                    for (int order : {0, 1, 2}) {
                        setParm(node, "surfaceshape", 0, shape);
                        setParm(node, "surfacetype", 0, surface);
                        setParm(node, "endcaptype", 0, caps);
                        setParm(node, "capdivs", 0, 2);
                        setParm(node, "swaprowcol", 0, flags & 1);
                        setParm(node, "unrollclosedrowcol", 0, (flags >> 1) & 1);
                        setParm(node, "triangularpoles", 0, (flags >> 2) & 1);
                        setParm(node, "reversecrosssections", 0, (flags >> 3) & 1);
                        setParm(node, "copyorder", 0, order);
                        const std::string what = std::to_string(shape) + " " + std::to_string(surface) + " " +
                                                 std::to_string(caps) + " " + std::to_string(flags) + " " +
                                                 std::to_string(order);
                        ASSERT_EQ(cookFailure(node), "no failure") << what;
                        const geo::Detail& d = out();
                        // Follows where the next primitive must begin. Primitives have to fill the
                        // vertex list in order without gaps or overlaps: after two faces of four
                        // vertices the next starts at 8, and the final sum equals the vertex
                        // count.
                        int64_t start = 0;
                        for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
                            const geo::PrimitiveInfo info = d.primitiveInfo(prim);
                            ASSERT_EQ(info.start, start) << what;
                            start += info.vertexCount;
                        }
                        ASSERT_EQ(start, d.vertexCount()) << what;
                        for (int64_t v = 0; v < d.vertexCount(); ++v) {
                            ASSERT_LT(d.vertexPoint.get(v, 0), d.pointCount()) << what;
                            ASSERT_GE(d.vertexPoint.get(v, 0), 0) << what;
                        }
                        for (int64_t p = 0; p < d.pointCount(); ++p) {
                            ASSERT_TRUE(std::isfinite(position(d, p).x)) << what;
                        }
                        // Swapped, the poles are columns and their cells are dropped.
                        if (shape == 1 && caps == 2 && (surface == 4 || surface == 5) && (flags & 7) == 4) {
                            EXPECT_TRUE(sop_test::isClosedOrientedSurface(d)) << what;
                        }
                        ++cooked;
                    }
                }
            }
        }
    }
    // The product is 6144 cooks, which proves that no combination was skipped.
    EXPECT_EQ(cooked, 4 * 8 * 4 * 16 * 3);
}

TEST_F(SweepCookTest, OneThreadGivesTheSameOutput) {
    // The backbone is long so that there are many rows to share among threads.
    setPolylines(*backbone.output(), column(1200), {run(0, 1200)});
    geo::Attribute* cd =
        cross.output()->addAttribute(geo::AttributeOwner::Vertex, "Cd", geo::Storage::Float, 3, 5, nullptr);
    for (int64_t v = 0; v < 4; ++v) {
        cd->setFromDouble(v, 0, 0.25 * static_cast<double>(v));
    }
    connectBoth();
    setParm(node, "endcaptype", 0, 2);
    setParm(node, "triangularpoles", 0, 1);
    ASSERT_EQ(cookFailure(node), "no failure");
    geo::Detail all(&strings);
    all = out();
    {
        // The limit lasts as long as this object, so the inner block confines it to one cook and
        // restores normal threading before the comparison.
        tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        ASSERT_EQ(cookFailure(node), "no failure");
    }
    // A tolerance of 0 demands identical positions, so the result may not depend on how the work
    // was divided.
    sop_test::expectSameGeometry(out(), all, 0);
    for (int64_t v = 0; v < out().vertexCount(); v += 37) {
        EXPECT_EQ(sop_test::tupleOf(out(), geo::AttributeOwner::Vertex, "Cd", v),
                  sop_test::tupleOf(all, geo::AttributeOwner::Vertex, "Cd", v))
            << v;
    }
}

TEST_F(SweepCookTest, HugeCountsFailWithoutALargeAllocation) {
    node.connect(0, &backbone, 0);
    setParm(node, "surfaceshape", 0, 1);
    const struct {
        const char* parm;
        double value;
        int capType;
    } cases[] = {
        {"cols", 2000000000, 0},
        {"capdivs", 2000000000, 2},
    };
    for (const auto& c : cases) {
        // Both counts are reset before the case writes its own value last; otherwise the two
        // billion columns of the first case would still be set in the second.
        setParm(node, "cols", 0, 8);
        setParm(node, "capdivs", 0, 3);
        setParm(node, "endcaptype", 0, c.capType);
        setParm(node, c.parm, 0, c.value);
        const uint64_t before = MemoryTracker::liveBytes();
        // Setting the peak to the current live bytes makes the difference below measure this cook
        // alone. It must stay under 64 MiB, so the count has to be rejected before storage for it
        // is requested.
        MemoryTracker::peak_usage.store(before);
        EXPECT_EQ(cookFailure(node), "Too many elements.") << c.parm;
        EXPECT_LT(MemoryTracker::peak_usage.load() - before, uint64_t{64} << 20) << c.parm;
        EXPECT_EQ(out().pointCount(), 0) << c.parm;
    }
    // Every section at every vertex past the limit.
    const int n = 46341;
    Points bb = column(n);
    setPolylines(*backbone.output(), bb, {run(0, n)});
    Points single(static_cast<size_t>(n), {0, 0, 0});
    std::vector<std::vector<int64_t>> sections;
    for (int64_t k = 0; k < n; ++k) {
        sections.push_back({k});
    }
    setPolylines(*cross.output(), single, sections);
    node.connect(1, &cross, 0);
    // The loop left the tube shape and grid caps switched on, so both are set back before the
    // input sections are swept.
    setParm(node, "surfaceshape", 0, 0);
    setParm(node, "endcaptype", 0, 0);
    setParm(node, "copyorder", 0, 0);
    const uint64_t before = MemoryTracker::liveBytes();
    MemoryTracker::peak_usage.store(before);
    EXPECT_EQ(cookFailure(node), "Too many elements.");
    EXPECT_LT(MemoryTracker::peak_usage.load() - before, uint64_t{64} << 20);
}

}  // namespace
}  // namespace zv
