/*
 * Checks Subdivide as a node: parameter clamping, failures, element order and counts, attributes,
 * groups, creases, holes, normals and size limits. Most tests fill the source with a tiny mesh,
 * connect it, set parameters by name and compare the output with counts, index lists or positions
 * worked out by hand. When only some primitives are selected, the others come first in the output
 * and the refined ones follow, and several index ranges below rest on that order. The limit cases
 * at the end build their own inputs through function pointers and run through expectLimitOutcome.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <tbb/global_control.h>

#include "core/memory_tracker.h"
#include "nodes/params/parm.h"
#include "nodes/params/type_codes.h"
#include "sops/limit_case_rig.h"
#include "sops/mesh/subdivide.h"
#include "sops/sop_factories.h"
#include "sops/sop_test_support.h"

namespace zv::sop_test {
namespace {

class SubdivideNodeTest : public testing::Test {
public:
    // The strings table is the first member, so it is built before the source and the node that
    // are given its address, and destroyed after them. The connection is not made here; tests that
    // cook this node call connectSource themselves.
    SubdivideNodeTest() : source(&strings), node(3, TrackedString("subdivide1"), &strings, 0) {}

    void connectSource() { node.connect(0, &source, 0); }

    StringsTable strings;
    SourceSop source;
    Subdivide node;
};

// The value is clamped when it is set, since it is read back without a cook. A strict end limits
// it and an open one does not: iterations stops at 0 below but takes 7, while bias has two strict
// ends and turns 3 into 1.
TEST_F(SubdivideNodeTest, StrictEndsClampAndOpenEndsDoNot) {
    struct Case {
        const char* name;
        double set, stored;
    };
    const Case cases[] = {{"iterations", -2, 0},    {"iterations", 7, 7}, {"creaseweight", -1, 0},
                          {"creaseweight", 25, 25}, {"bias", -0.5, 0},    {"bias", 3, 1}};
    for (const Case& c : cases) {
        setParm(node, c.name, 0, c.set);
        EXPECT_EQ(node.findParm(c.name)->evalNumeric(0), c.stored) << c.name << " " << c.set;
    }
}

// A successful cook comes first so that the output holds three points; only then can the failing
// cook show that it empties the output instead of leaving the old result. A node that was never
// connected must report the same text.
TEST_F(SubdivideNodeTest, MissingInputClearsTheOutput) {
    source.setPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    source.output()->setVertexAndPrimitiveCounts(0, 0);
    connectSource();
    ASSERT_EQ(cookFailure(node), "no failure");
    ASSERT_EQ(node.outputGeo(0)->pointCount(), 3);
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(node), "Not enough sources specified.");
    EXPECT_EQ(node.outputGeo(0)->pointCount(), 0);

    Subdivide unconnected(4, TrackedString("subdivide2"), &strings, 0);
    EXPECT_EQ(cookFailure(unconnected), "Not enough sources specified.");
}

// With no primitives, or none matched by the pattern, the node has to succeed and pass its input
// through unchanged. Numbers past the end are no error; they just select nothing.
TEST_F(SubdivideNodeTest, CopiesWhatItHasNothingToSubdivideIn) {
    struct Case {
        const char* what;
        bool withPolygon;
        const char* group;
    };
    const Case cases[] = {{"points only", false, ""},
                          {"points only, any group", false, "5"},
                          {"empty group", true, "nothing"},
                          {"numbers past the end", true, "7-9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source.setPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 2}});
        if (!c.withPolygon) {
            source.output()->setVertexAndPrimitiveCounts(0, 0);
        } else {
            source.output()->addGroup(geo::AttributeOwner::Primitive, "nothing", false, false);
        }
        connectSource();
        setText(node, "subdivide", c.group);
        const int64_t before = node.cookCount();
        ASSERT_EQ(cookFailure(node), "no failure");
        // Shows that the node really ran for this case instead of keeping the output of the case
        // before.
        EXPECT_EQ(node.cookCount(), before + 1);
        expectSameGeometry(*node.outputGeo(0), *source.output(), 0);
    }
}

TEST_F(SubdivideNodeTest, RejectedPatternFailsWithItsMessage) {
    source.setPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    connectSource();
    setText(node, "subdivide", "2a");
    EXPECT_EQ(cookFailure(node), "Unsupported group pattern: 2a");
}

// Lists the point numbers in primitive and vertex order, so a comparison also fixes the corner
// each polygon starts at and its direction.
std::vector<std::vector<int64_t>> allPrimPoints(const geo::Detail& d) {
    std::vector<std::vector<int64_t>> prims;
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        prims.push_back(primPoints(d, p));
    }
    return prims;
}

void setUnitQuad(geo::Detail& d) {
    setPolylines(d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, true);
}

// One quad gives nine points: 0 to 3 are the corners, 4 the face point and 5 to 8 the edge points.
// The schemes agree on the shape but not on the order. For algorithm 2 the edge points start with
// edge (0, 1), and child i keeps corner i at position i; for 0 and 1 they start with edge (3, 0),
// and the child at corner 3 comes first.
TEST_F(SubdivideNodeTest, OneQuadAtDepthOne) {
    struct Case {
        const char* what;
        int algorithm;
        std::vector<std::vector<int64_t>> quads;
        // Edge points 5..8 in edge order.
        std::vector<std::array<double, 3>> edgePoints;
    };
    const Case cases[] = {
        {"stdcc",
         2,
         {{0, 5, 4, 8}, {5, 1, 6, 4}, {4, 6, 2, 7}, {8, 4, 7, 3}},
         {{0.5, 0, 0}, {1, 0.5, 0}, {0.5, 1, 0}, {0, 0.5, 0}}},
        {"classic",
         0,
         {{5, 4, 8, 3}, {0, 6, 4, 5}, {6, 1, 7, 4}, {4, 7, 2, 8}},
         {{0, 0.5, 0}, {0.5, 0, 0}, {1, 0.5, 0}, {0.5, 1, 0}}},
        {"rendercompat",
         1,
         {{5, 4, 8, 3}, {0, 6, 4, 5}, {6, 1, 7, 4}, {4, 7, 2, 8}},
         {{0, 0.5, 0}, {0.5, 0, 0}, {1, 0.5, 0}, {0.5, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUnitQuad(*source.output());
        connectSource();
        setParm(node, "algorithm", 0, c.algorithm);
        ASSERT_EQ(cookFailure(node), "no failure");
        const geo::Detail& out = *node.outputGeo(0);
        ASSERT_EQ(out.pointCount(), 9);
        EXPECT_EQ(allPrimPoints(out), c.quads);
        const std::array<double, 3> corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (int p = 0; p < 4; ++p) {
            expectNear(position(out, p), {corners[p][0], corners[p][1], corners[p][2]}, 1e-6, "vertex point");
        }
        expectNear(position(out, 4), {0.5, 0.5, 0}, 1e-6, "face point");
        for (int e = 0; e < 4; ++e) {
            const auto& x = c.edgePoints[e];
            expectNear(position(out, 5 + e), {x[0], x[1], x[2]}, 1e-6, "edge point");
        }
    }
}

void setPentagon(geo::Detail& d) {
    setPolylines(d, {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}}, {{0, 1, 2, 3, 4}}, true);
}

// With no iterations the polygons come back with their own points. Only algorithm 3, which works
// on triangles, splits the pentagon: into 5 - 2 = 3 triangles fanned from its first point, without
// adding a point.
TEST_F(SubdivideNodeTest, DepthZeroGivesBackTheSelectedPolygons) {
    struct Case {
        const char* what;
        int algorithm;
        std::vector<std::vector<int64_t>> prims;
    };
    const Case cases[] = {{"stdcc", 2, {{0, 1, 2, 3, 4}}},
                          {"stdbilinear", 4, {{0, 1, 2, 3, 4}}},
                          {"stdloop fans", 3, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setPentagon(*source.output());
        connectSource();
        setParm(node, "algorithm", 0, c.algorithm);
        setParm(node, "iterations", 0, 0);
        ASSERT_EQ(cookFailure(node), "no failure");
        const geo::Detail& out = *node.outputGeo(0);
        EXPECT_EQ(allPrimPoints(out), c.prims);
        ASSERT_EQ(out.pointCount(), 5);
        for (int64_t p = 0; p < 5; ++p) {
            EXPECT_EQ(position(out, p), position(*source.output(), p));
        }
    }
}

// A step of quad refinement keeps the points and adds one for each edge and face: 8 + 12 + 6 = 26
// at depth 1 and, with 48 edges and 24 faces, 26 + 48 + 24 = 98 at depth 2. Each quad becomes
// four, so 6 grows to 24, 96 and 384. Algorithm 3 starts from 12 triangles with 18 edges and adds
// points on edges only, which gives 8 + 18 = 26 points and 48 triangles.
TEST_F(SubdivideNodeTest, CountsOfTheSchemes) {
    struct Case {
        const char* what;
        int algorithm;
        int depth;
        int64_t points, prims, vertices;
    };
    // A closed cube: 8 points, 12 edges, 6 quads.
    const Case cases[] = {{"stdcc depth 1", 2, 1, 26, 24, 96},
                          {"stdcc depth 2", 2, 2, 98, 96, 384},
                          {"stdloop depth 1", 3, 1, 26, 48, 144},
                          {"stdbilinear depth 1", 4, 1, 26, 24, 96},
                          {"classic depth 3", 0, 3, 386, 384, 1536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUnitCube(*source.output());
        connectSource();
        setParm(node, "algorithm", 0, c.algorithm);
        setParm(node, "iterations", 0, c.depth);
        ASSERT_EQ(cookFailure(node), "no failure");
        const geo::Detail& out = *node.outputGeo(0);
        EXPECT_EQ(out.pointCount(), c.points);
        EXPECT_EQ(out.primitiveCount(), c.prims);
        EXPECT_EQ(out.vertexCount(), c.vertices);
        EXPECT_TRUE(closedAndConsistent(out));
    }
}

// Each parameter is written alone to a fresh node, so an effect can neither be hidden nor caused
// by another write. The result must equal the one with defaults, without any tolerance.
TEST_F(SubdivideNodeTest, UnreadParametersChangeNothing) {
    setUnitCube(*source.output());
    connectSource();
    ASSERT_EQ(cookFailure(node), "no failure");
    geo::Detail baseline(&strings);
    baseline = *node.outputGeo(0);
    const ParmWrite writes[] = {{"creases", 0, 0, "0-3"}, {"closeholes", 2},      {"surroundpoly", 2},
                                {"bias", 0.25},           {"consisttopology", 1}, {"linearcreases", 1},
                                {"buildpolysoups", 1},    {"indepcurves", 1}};
    for (const ParmWrite& w : writes) {
        SCOPED_TRACE(w.name);
        Subdivide other(5, TrackedString("subdivide5"), &strings, 0);
        other.connect(0, &source, 0);
        writeParm(other, w);
        ASSERT_EQ(cookFailure(other), "no failure");
        expectSameGeometry(*other.outputGeo(0), baseline, 0);
    }
}

// Two nodes share the source, so both results exist at once for the comparison. Algorithms 0 and 1
// must not differ here even in element order.
TEST_F(SubdivideNodeTest, ClassicAndRenderCompatibleAgree) {
    setUnitCube(*source.output());
    connectSource();
    setParm(node, "algorithm", 0, 0);
    setParm(node, "iterations", 0, 2);
    ASSERT_EQ(cookFailure(node), "no failure");
    Subdivide other(5, TrackedString("subdivide5"), &strings, 0);
    other.connect(0, &source, 0);
    setParm(other, "algorithm", 0, 1);
    setParm(other, "iterations", 0, 2);
    ASSERT_EQ(cookFailure(other), "no failure");
    expectSameGeometry(*other.outputGeo(0), *node.outputGeo(0), 0);
}

// Quad 0 is refined and quad 1 passed through. The shared points 1 and 4 appear once in each part,
// so there are 4 + 9 = 13 points. The kept points 1, 2, 4 and 5 become 0 to 3, which turns (1, 2,
// 5, 4) into (0, 1, 3, 2).
TEST_F(SubdivideNodeTest, PartialSelectionPassesTheRestFirst) {
    setQuadGrid(*source.output(), 2, 1);
    connectSource();
    setText(node, "subdivide", "0");
    ASSERT_EQ(cookFailure(node), "no failure");
    const geo::Detail& out = *node.outputGeo(0);
    ASSERT_EQ(out.primitiveCount(), 5);
    EXPECT_EQ(out.pointCount(), 4 + 9);
    EXPECT_EQ(out.vertexCount(), 4 + 16);
    // Quad (1, 2, 5, 4) with its points renumbered in input order.
    EXPECT_EQ(primPoints(out, 0), (std::vector<int64_t>{0, 1, 3, 2}));
    const int64_t kept[] = {1, 2, 4, 5};
    for (int64_t i = 0; i < 4; ++i) {
        EXPECT_EQ(position(out, i), position(*source.output(), kept[i]));
    }
    // The two parts share no point.
    for (int64_t prim = 1; prim < 5; ++prim) {
        for (const int64_t p : primPoints(out, prim)) {
            EXPECT_GE(p, 4);
        }
    }
}

// Vertices of the primitive passed through keep their input values, with
// only face-varying channels and with an integer beside them; the refined
// values do not depend on the integer.
TEST_F(SubdivideNodeTest, PassedThroughVerticesKeepTheirValues) {
    std::vector<double> refined;
    // The run without the integer has to come first, because it stores the refined values that the
    // second run compares against.
    for (const bool withInteger : {false, true}) {
        SCOPED_TRACE(withInteger ? "with an integer" : "channels only");
        geo::Detail& in = *source.output();
        setQuadGrid(in, 2, 1);
        geo::Attribute* uv =
            in.addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 2, 0, nullptr);
        geo::Attribute* id =
            withInteger ? in.addAttribute(geo::AttributeOwner::Vertex, "id", geo::Storage::Int, 1, 0, nullptr)
                        : nullptr;
        for (int64_t v = 0; v < in.vertexCount(); ++v) {
            // Multiples of 0.25 and small whole numbers are exact in a float, so kept values can
            // be compared without a tolerance. Each vertex has its own value, so vertices taken
            // from the wrong primitive or in the wrong order would show.
            uv->setFromDouble(v, 0, 0.25 * static_cast<double>(v));
            uv->setFromDouble(v, 1, 10.0 + static_cast<double>(v));
            if (id) {
                id->setFromDouble(v, 0, static_cast<double>(100 + v));
            }
        }
        connectSource();
        setText(node, "subdivide", "0");
        ASSERT_EQ(cookFailure(node), "no failure");
        const geo::Detail& out = *node.outputGeo(0);
        ASSERT_EQ(out.vertexCount(), 4 + 16);
        const geo::Attribute* outUV = out.findAttribute(geo::AttributeOwner::Vertex, "uv");
        ASSERT_TRUE(outUV);
        const int64_t first = in.primitiveInfo(1).start;
        for (int64_t v = 0; v < 4; ++v) {
            EXPECT_EQ(outUV->getAsDouble(v, 0), uv->getAsDouble(first + v, 0)) << v;
            EXPECT_EQ(outUV->getAsDouble(v, 1), uv->getAsDouble(first + v, 1)) << v;
        }
        std::vector<double> values;
        for (int64_t v = 4; v < out.vertexCount(); ++v) {
            values.push_back(outUV->getAsDouble(v, 0));
            values.push_back(outUV->getAsDouble(v, 1));
        }
        if (withInteger) {
            const geo::Attribute* outId = out.findAttribute(geo::AttributeOwner::Vertex, "id");
            ASSERT_TRUE(outId);
            for (int64_t v = 0; v < 4; ++v) {
                EXPECT_EQ(outId->getAsDouble(v, 0), id->getAsDouble(first + v, 0)) << v;
            }
            EXPECT_EQ(values, refined);
        } else {
            refined = values;
        }
    }
}

// A curve outside the selection is copied with its kind, order and knots. It comes before the four
// refined quads, so it is primitive 0 of the output although it was 1 in the input.
TEST_F(SubdivideNodeTest, KeptCurvesKeepOrderAndKnots) {
    geo::Detail& in = *source.output();
    setPolylines(in, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {4, 1, 0}},
                 {{0, 1, 2, 3}, {4, 5, 6, 7}}, true);
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    // Turns the second polygon into a curve of order 4 on the same vertices 4 to 7; four vertices
    // and order 4 make eight knots.
    in.setCurvePrimitive(1, 1, 4, 4, false, 4, knots, 8);
    in.addGroup(geo::AttributeOwner::Primitive, "quad", false, false)->add(0);
    connectSource();
    setText(node, "subdivide", "quad");
    ASSERT_EQ(cookFailure(node), "no failure");
    const geo::Detail& out = *node.outputGeo(0);
    ASSERT_EQ(out.primitiveCount(), 5);
    EXPECT_EQ(out.primitiveKind(0), 1);
    EXPECT_EQ(out.primitiveOrder(0), 4);
    ASSERT_EQ(out.primKnotCount.get(0, 0), 8);
    // The knots are read from the start recorded for this primitive, because its position in the
    // knot array is not fixed by the primitive number.
    const int64_t start = out.primKnotStart.get(0, 0);
    for (int64_t k = 0; k < 8; ++k) {
        EXPECT_EQ(out.knots.get(start + k, 0), knots[k]);
    }
    for (int64_t prim = 1; prim < 5; ++prim) {
        EXPECT_EQ(out.primitiveKind(prim), 0);
        EXPECT_EQ(out.primitiveInfo(prim).vertexCount, 4);
    }
    // Selected, the curve does not take part and leaves the output.
    setText(node, "subdivide", "");
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(node.outputGeo(0)->primitiveCount(), 4);
}

// A float point attribute "w" and a vertex attribute "uv" that both repeat
// the point's x: refined, each equals the refined x.
void addCopiesOfX(geo::Detail& d) {
    geo::Attribute* w = d.addAttribute(geo::AttributeOwner::Point, "w", geo::Storage::Double, 1, 0, nullptr);
    geo::Attribute* uv =
        d.addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 2, 0, nullptr);
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        w->setFromDouble(p, 0, d.P()->getAsDouble(p, 0));
    }
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        uv->setFromDouble(v, 0, d.P()->getAsDouble(d.vertexPoint.get(v, 0), 0));
        uv->setFromDouble(v, 1, 0.5);
    }
}

// The attributes start as copies of x, and refinement takes weighted averages, so where they use
// the same weights as the positions they stay equal to x. With linear vertex interpolation "uv"
// has to leave the smoothed x somewhere. Algorithm 4 is linear for positions too, so there "uv"
// equals x although the case is marked linear.
TEST_F(SubdivideNodeTest, PointAndVertexAttributesAreRefined) {
    struct Case {
        const char* what;
        int algorithm;
        std::vector<ParmWrite> parms;
        bool linearVertices;
    };
    const Case cases[] = {{"stdcc", 2, {}, false},
                          {"stdloop", 3, {}, false},
                          {"smoothvertex off", 2, {{"smoothvertex", 0}}, true},
                          {"fvarlinear linear", 2, {{"fvarlinear", 5}}, true},
                          {"stdbilinear", 4, {}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUnitCube(*source.output());
        addCopiesOfX(*source.output());
        // A new node for each case, so that smoothvertex or fvarlinear from one case is not still
        // set in the next.
        Subdivide other(5, TrackedString("subdivide5"), &strings, 0);
        other.connect(0, &source, 0);
        setParm(other, "algorithm", 0, c.algorithm);
        setParm(other, "iterations", 0, 2);
        for (const ParmWrite& w : c.parms) {
            writeParm(other, w);
        }
        ASSERT_EQ(cookFailure(other), "no failure");
        const geo::Detail& out = *other.outputGeo(0);
        const geo::Attribute* w = out.findAttribute(geo::AttributeOwner::Point, "w");
        const geo::Attribute* uv = out.findAttribute(geo::AttributeOwner::Vertex, "uv");
        ASSERT_TRUE(w && uv);
        for (int64_t p = 0; p < out.pointCount(); ++p) {
            EXPECT_NEAR(w->getAsDouble(p, 0), out.P()->getAsDouble(p, 0), 1e-6) << "point " << p;
        }
        bool linearDiffers = false;
        for (int64_t v = 0; v < out.vertexCount(); ++v) {
            const double x = out.P()->getAsDouble(out.vertexPoint.get(v, 0), 0);
            // Weights that sum to 1 leave a constant as it is, so the second component must still
            // be exactly 0.5.
            EXPECT_EQ(uv->getAsDouble(v, 1), 0.5f);
            if (!c.linearVertices || c.algorithm == 4) {
                EXPECT_NEAR(uv->getAsDouble(v, 0), x, 1e-6) << "vertex " << v;
            } else {
                linearDiffers = linearDiffers || std::abs(uv->getAsDouble(v, 0) - x) > 1e-3;
            }
        }
        EXPECT_EQ(linearDiffers, c.linearVertices && c.algorithm != 4);
    }
}

// Watches the cube corner at the origin: a smoothed corner moves, one whose edges are sharp stays.
// The override weight reaches the cube's edges while no crease input is connected; with one
// connected, the corner is smoothed here. The weight can also come from a vertex attribute without
// the override, but the creaseweight parameter alone does nothing.
TEST_F(SubdivideNodeTest, CreaseWeightSources) {
    struct Case {
        const char* what;
        int overrideCrease;
        bool creaseInput;
        bool attribute;
        bool cornerStays;
    };
    const Case cases[] = {{"override, no crease input", 1, false, false, true},
                          {"override with a crease input", 1, true, true, false},
                          {"vertex attribute", 0, false, true, true},
                          {"nothing", 0, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUnitCube(*source.output());
        if (c.attribute) {
            geo::Attribute* w = source.output()->addAttribute(geo::AttributeOwner::Vertex, "creaseweight",
                                                              geo::Storage::Float, 1, 0, nullptr);
            for (int64_t v = 0; v < source.output()->vertexCount(); ++v) {
                w->setFromDouble(v, 0, 10.0);
            }
        }
        // Declared before the node that may be connected to it, so that it is destroyed after that
        // node at the end of each round.
        SourceSop creases(&strings, 11);
        Subdivide other(5, TrackedString("subdivide5"), &strings, 0);
        other.connect(0, &source, 0);
        if (c.creaseInput) {
            other.connect(1, &creases, 0);
        }
        setParm(other, "overridecrease", 0, c.overrideCrease);
        setParm(other, "creaseweight", 0, 10);
        ASSERT_EQ(cookFailure(other), "no failure");
        const math::Vec3<float> corner = position(*other.outputGeo(0), 0);
        EXPECT_EQ(corner.x == 0 && corner.y == 0 && corner.z == 0, c.cornerStays);
    }
}

// With vtxboundary 0 a face that touches the boundary counts as a hole, which is eight of the nine
// here. If holes are removed, the middle face alone gives 4 quads on 9 points; if they are kept,
// all nine give 36 quads on 7 x 7 = 49 points.
TEST_F(SubdivideNodeTest, BoundaryHoles) {
    struct Case {
        const char* what;
        int removeHoles;
        int64_t prims;
        int64_t points;
    };
    // A 3 x 3 grid: the outer ring of faces are holes, the middle one not.
    const Case cases[] = {{"removed", 1, 4, 9}, {"kept", 0, 36, 49}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setQuadGrid(*source.output(), 3, 3);
        connectSource();
        setParm(node, "vtxboundary", 0, 0);
        setParm(node, "removeholes", 0, c.removeHoles);
        ASSERT_EQ(cookFailure(node), "no failure");
        EXPECT_EQ(node.outputGeo(0)->primitiveCount(), c.prims);
        EXPECT_EQ(node.outputGeo(0)->pointCount(), c.points);
    }
}

// With algorithm 2 each new point takes its integer and group membership from one input point.
// Algorithm 0 differs: the integer attribute exists but is 0 everywhere, the group holds only the
// four original points, and the edge group is kept but empty, where algorithm 2 drops it.
TEST_F(SubdivideNodeTest, LegacyAdjustmentsOfIntegersAndGroups) {
    struct Case {
        const char* what;
        int algorithm;
        bool legacy;
    };
    const Case cases[] = {{"stdcc", 2, false}, {"classic", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUnitQuad(*source.output());
        geo::Detail& in = *source.output();
        geo::Attribute* id =
            in.addAttribute(geo::AttributeOwner::Point, "id", geo::Storage::Int, 1, 0, nullptr);
        geo::ElementGroup* group = in.addGroup(geo::AttributeOwner::Point, "ring", false, false);
        for (int64_t p = 0; p < 4; ++p) {
            // Starting the ids at 1 keeps a copied id distinct from the 0 expected where nothing
            // is copied.
            id->setFromDouble(p, 0, static_cast<double>(p + 1));
            group->add(p);
        }
        in.edgeGroups.create("seam", false);
        connectSource();
        setParm(node, "algorithm", 0, c.algorithm);
        ASSERT_EQ(cookFailure(node), "no failure");
        const geo::Detail& out = *node.outputGeo(0);
        const geo::Attribute* outId = out.findAttribute(geo::AttributeOwner::Point, "id");
        ASSERT_NE(outId, nullptr);
        // Points 0-3 continue the input's, 4 is the face point, 5-8 edge points.
        const int origins[] = {0, 1, 2, 3, 0, 0, 1, 2, 3};
        std::vector<int64_t> members;
        for (int64_t p = 0; p < 9; ++p) {
            // For example, point 7 lies on the edge from 2 to 3 and takes its value from point 2,
            // so its id is 3.
            EXPECT_EQ(outId->getAsDouble(p, 0), c.legacy ? 0.0 : origins[p] + 1.0) << "point " << p;
            if (!c.legacy || p < 4) {
                members.push_back(p);
            }
        }
        EXPECT_EQ(groupMembers(out, geo::AttributeOwner::Point, "ring"), members);
        EXPECT_EQ(edgeGroupEdges(out, "seam").has_value(), c.legacy);
        if (c.legacy) {
            EXPECT_TRUE(edgeGroupEdges(out, "seam")->empty());
        }
    }
}

// An ordered group must keep the sequence in which its points were added. Each picked point is
// followed by the new points that take their membership from it, so adding 2 before 0 puts all of
// 2's points first.
TEST_F(SubdivideNodeTest, OrderedGroupsAndUnsetStrings) {
    setUnitQuad(*source.output());
    geo::Detail& in = *source.output();
    geo::ElementGroup* ordered = in.addGroup(geo::AttributeOwner::Point, "picked", true, false);
    ordered->add(2);
    ordered->add(0);
    geo::Attribute* name =
        in.addAttribute(geo::AttributeOwner::Point, "name", geo::Storage::String, 1, 0, nullptr);
    ASSERT_NE(name, nullptr);
    const int32_t corner = name->addString("corner");
    name->setFromDouble(0, 0, corner);
    name->setFromDouble(1, 0, -1);
    connectSource();
    ASSERT_EQ(cookFailure(node), "no failure");
    const geo::Detail& out = *node.outputGeo(0);
    const geo::ElementGroup* group = out.groupTables[0].find("picked");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->ordered);
    // Point 2 and the edge point of (2, 3); then 0, the face point and the
    // edge point of (0, 1).
    std::vector<int64_t> order;
    // Negative entries are not point numbers, so they are left out of the comparison.
    for (const int64_t i : group->order) {
        if (i >= 0) {
            order.push_back(i);
        }
    }
    EXPECT_EQ(order, (std::vector<int64_t>{2, 7, 0, 4, 5}));
    const geo::Attribute* outName = out.findAttribute(geo::AttributeOwner::Point, "name");
    ASSERT_NE(outName, nullptr);
    ASSERT_EQ(outName->storage, geo::Storage::String);
    // Point 0, the face point and the edge point of (0, 1) come from point 0;
    // point 1 and the edge point of (1, 2) from the unset point 1.
    const std::pair<int64_t, const char*> texts[] = {
        {0, "corner"}, {4, "corner"}, {5, "corner"}, {1, ""}, {6, ""}};
    for (const auto& [p, text] : texts) {
        std::string value;
        // The output stores an id into the shared table. For a negative id value stays empty, so
        // an unset string and an empty one both satisfy the check.
        const auto id = static_cast<int32_t>(outName->getAsDouble(p, 0));
        if (id >= 0) {
            strings.get(id, value);
        }
        EXPECT_EQ(value, text) << "point " << p;
    }
}

// N is 0 at all input points, and averages of 0 are 0. A length of 1 can therefore only come from
// computing normals anew, and a length of 0 shows that updatenmls 0 did not compute them.
TEST_F(SubdivideNodeTest, NormalsAndTheCreaseGroup) {
    for (const int recompute : {1, 0}) {
        SCOPED_TRACE(recompute);
        setUnitCube(*source.output());
        source.output()->addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3, 0, nullptr);
        connectSource();
        setParm(node, "updatenmls", 0, recompute);
        setParm(node, "outputcrease", 0, 1);
        ASSERT_EQ(cookFailure(node), "no failure");
        const geo::Detail& out = *node.outputGeo(0);
        const geo::Attribute* n = out.findAttribute(geo::AttributeOwner::Point, "N");
        ASSERT_NE(n, nullptr);
        for (int64_t p = 0; p < out.pointCount(); ++p) {
            double length = 0;
            for (int k = 0; k < 3; ++k) {
                length += n->getAsDouble(p, k) * n->getAsDouble(p, k);
            }
            EXPECT_NEAR(std::sqrt(length), recompute ? 1.0 : 0.0, 1e-5) << "point " << p;
        }
        EXPECT_EQ(groupMembers(out, geo::AttributeOwner::Primitive, "creases"), std::vector<int64_t>{});
    }
}

// At depth 2 the 900 quads become 14,400, enough work to share between threads. The vertex values
// repeat every 7 and 5 vertices, so corners meeting at a point often disagree and the seams are
// covered too. The first result is copied because the next cook writes the same output.
TEST_F(SubdivideNodeTest, OneThreadGivesTheSameOutput) {
    setQuadGrid(*source.output(), 30, 30);
    geo::Detail& in = *source.output();
    geo::Attribute* uv =
        in.addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 2, 0, nullptr);
    for (int64_t v = 0; v < in.vertexCount(); ++v) {
        uv->setFromDouble(v, 0, static_cast<double>(v % 7));
        uv->setFromDouble(v, 1, static_cast<double>(v % 5));
    }
    connectSource();
    setParm(node, "iterations", 0, 2);
    ASSERT_EQ(cookFailure(node), "no failure");
    geo::Detail parallel(&strings);
    parallel = *node.outputGeo(0);
    {
        tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
        ASSERT_EQ(cookFailure(node), "no failure");
    }
    expectSameGeometry(*node.outputGeo(0), parallel, 0);
    const geo::Attribute* a = parallel.findAttribute(geo::AttributeOwner::Vertex, "uv");
    const geo::Attribute* b = node.outputGeo(0)->findAttribute(geo::AttributeOwner::Vertex, "uv");
    ASSERT_TRUE(a && b);
    for (int64_t v = 0; v < parallel.vertexCount(); ++v) {
        ASSERT_EQ(a->getAsDouble(v, 0), b->getAsDouble(v, 0));
        ASSERT_EQ(a->getAsDouble(v, 1), b->getAsDouble(v, 1));
    }
}

// The open polygon is not refined and does not reach the output. The node must find this out
// before the depth costs work or trips a size limit: a closed quad is already refused at depth 14.
TEST_F(SubdivideNodeTest, HugeDepthOnOpenPolygonsEndsAtOnce) {
    setPolylines(*source.output(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}}, false);
    connectSource();
    setParm(node, "iterations", 0, 1e9);
    ASSERT_EQ(cookFailure(node), "no failure");
    EXPECT_EQ(node.outputGeo(0)->primitiveCount(), 0);
    EXPECT_EQ(node.outputGeo(0)->pointCount(), 0);
}

void oneQuad(LimitInputs& in) {
    setUnitQuad(in.first);
}

// 2^31 is one more than the largest signed 32-bit integer. The only primitive is a triangle on
// points 0 to 2, so it is the point count alone that must make the cook fail.
void manyPoints(LimitInputs& in) {
    in.first.setPointCount(int64_t{1} << 31);
    in.first.setVertexAndPrimitiveCounts(3, 1);
    for (int v = 0; v < 3; ++v) {
        in.first.setVertexPoint(v, v);
    }
    in.first.setPrimitive(0, 0, 3, true);
}

// All 2^27 vertices belong to one closed polygon while the mesh has a single point, so the vertex
// count is the limit that is met.
void manyVertices(LimitInputs& in) {
    in.first.setPointCount(1);
    in.first.setVertexAndPrimitiveCounts(int64_t{1} << 27, 1);
    in.first.setPrimitive(0, 0, int64_t{1} << 27, true);
}

// One vertex below the count that fails, and no primitive, so there is nothing to refine and the
// cook must succeed.
void justBelowTheVertexLimit(LimitInputs& in) {
    in.first.setPointCount(1);
    in.first.setVertexAndPrimitiveCounts((int64_t{1} << 27) - 1, 0);
}

// The size of the result is limited as well as that of the input. One quad grows to 4^14 =
// 268,435,456 quads at depth 14, which is refused with the same text as an oversized input; at
// depth 8 it is 4^8 = 65,536, which passes. Cases with nullptr in place of a text expect no
// failure.
TEST(SubdivideLimits, InputLimitsFailBeforeAnyWork) {
    const LimitCase cases[] = {
        {"2^27 vertices", &makeSubdivide, {}, &manyVertices, "Too many primitives."},
        {"one vertex fewer, no primitives", &makeSubdivide, {}, &justBelowTheVertexLimit, nullptr},
        {"2^31 points", &makeSubdivide, {}, &manyPoints, "Too many primitives."},
        {"one quad at depth 14", &makeSubdivide, {{"iterations", 14}}, &oneQuad, "Too many primitives."},
        {"one quad at depth 8", &makeSubdivide, {{"iterations", 8}}, &oneQuad, nullptr},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        expectLimitOutcome(c);
    }
}

}  // namespace
}  // namespace zv::sop_test
