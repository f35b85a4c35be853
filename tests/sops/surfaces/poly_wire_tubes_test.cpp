/*
 * Tests the shape of the wire itself: ring positions, polygon winding and order, caps, joints,
 * blended attributes and texture v. Each test lays out a small polyline figure in the source's
 * output, cooks the node and compares the result with numbers worked out by hand. With default
 * parameters a lone edge gives two rings of four points at radius 0.1, which most expected counts
 * build on. For a lone edge the caps come first and then the bridges between rings, and in a joint
 * figure the hull follows the tubes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/poly_wire.h"

namespace zv {
namespace {

using sop_test::position;
using sop_test::primPoints;
using sop_test::setParm;

// Joins a source node to the node under test. Input geometry and parameters must be in place
// before cook(), because out() shows the last cook. The string table is declared first so that it
// outlives the nodes holding its address.
class PolyWireTubesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(wire.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *wire.outputGeo(0); }
    void polylines(const std::vector<std::array<double, 3>>& points,
                   const std::vector<std::vector<int64_t>>& curves, bool closed = false) {
        sop_test::setPolylines(input(), points, curves, closed);
    }
    // Returns the first two components of a vertex's uv. The cook must have made the attribute;
    // the pointer is not checked.
    std::array<float, 2> uv(int64_t vertex) const {
        const geo::Attribute* a = out().findAttribute(geo::AttributeOwner::Vertex, "uv");
        return {static_cast<float>(a->getAsDouble(vertex, 0)), static_cast<float>(a->getAsDouble(vertex, 1))};
    }
    void cook() { ASSERT_EQ(sop_test::cookFailure(wire), "no failure"); }

    StringsTable strings;
    sop_test::SourceSop source{&strings};
    PolyWire wire{1, TrackedString("polywire1"), &strings, 0};
};

TEST_F(PolyWireTubesTest, SingleEdgeMakesTwoCappedRingsAndFourQuads) {
    polylines({{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
    cook();
    ASSERT_EQ(out().pointCount(), 8);
    ASSERT_EQ(out().primitiveCount(), 6);
    EXPECT_EQ(primPoints(out(), 0), (std::vector<int64_t>{0, 1, 2, 3}));
    // The far cap runs backwards so that it faces away from the near one. Windings agree across
    // shared edges: the near cap goes 0 to 1 and the first quad closes from 1 to 0.
    EXPECT_EQ(primPoints(out(), 1), (std::vector<int64_t>{7, 6, 5, 4}));
    EXPECT_EQ(primPoints(out(), 2), (std::vector<int64_t>{0, 4, 5, 1}));
    EXPECT_EQ(primPoints(out(), 5), (std::vector<int64_t>{3, 7, 4, 0}));
    // Frame (0, 0, -1), (0, -1, 0): the ring starts at +V2 rotated.
    const std::vector<math::Vec3<double>> ring = {{0, -0.1, 0}, {0, 0, -0.1}, {0, 0.1, 0}, {0, 0, 0.1}};
    for (int64_t l = 0; l < 4; ++l) {
        sop_test::expectNear(position(out(), l), ring[l], 1e-7, "start ring");
        sop_test::expectNear(position(out(), 4 + l), ring[l] + math::Vec3<double>{1, 0, 0}, 1e-7, "end ring");
    }
    // The two caps hold the first 4 + 4 vertices, and caps get zero uv.
    for (int64_t v = 0; v < 8; ++v) {
        EXPECT_EQ(uv(v), (std::array<float, 2>{0, 0})) << "cap vertex " << v;
    }
    for (int64_t prim = 0; prim < 6; ++prim) {
        EXPECT_TRUE(out().primitiveInfo(prim).closed);
    }
}

// Neighbouring edges share one ring per corner, so 4 corners give 16 points and 4 edges give 16
// quads, with no caps or hulls.
TEST_F(PolyWireTubesTest, ClosedSquareBendsAtEveryCorner) {
    polylines({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, true);
    cook();
    ASSERT_EQ(out().pointCount(), 16);
    ASSERT_EQ(out().primitiveCount(), 16);
    const std::array<math::Vec3<double>, 4> corners = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    for (int64_t c = 0; c < 4; ++c) {
        int above = 0;
        int below = 0;
        int diagonal = 0;
        for (int64_t l = 0; l < 4; ++l) {
            // Ring c sits at corner c, so its points are 4c to 4c + 3, taken here relative to that
            // corner.
            const math::Vec3<float> p = position(out(), 4 * c + l);
            const math::Vec3<double> d{p.x - corners[c].x, p.y - corners[c].y, p.z - corners[c].z};
            if (std::fabs(d.x) < 1e-6 && std::fabs(d.y) < 1e-6) {
                above += std::fabs(d.z - 0.1) < 1e-6;
                below += std::fabs(d.z + 0.1) < 1e-6;
            } else {
                EXPECT_NEAR(std::fabs(d.z), 0, 1e-6);
                EXPECT_NEAR(std::fabs(d.x), std::fabs(d.y), 1e-6);
                // To keep radius 0.1 on both edges, the bend's in-plane points move out along the
                // diagonal to (0.1, 0.1), a distance of 0.1 * sqrt(2) = 0.1414214. The points
                // above and below stay at 0.1.
                diagonal += std::fabs(std::hypot(d.x, d.y) - 0.1414214) < 1e-6;
            }
        }
        EXPECT_EQ(above, 1) << "corner " << c;
        EXPECT_EQ(below, 1) << "corner " << c;
        EXPECT_EQ(diagonal, 2) << "corner " << c;
    }
    EXPECT_TRUE(sop_test::isClosedOrientedSurface(out()));
}

const double kSin120 = 0.86602540378443865;

// Three edges of length 1 at 120 degrees from point 0.
void threeEdgeJoint(geo::Detail& d) {
    sop_test::setPolylines(d, {{0, 0, 0}, {1, 0, 0}, {-0.5, kSin120, 0}, {-0.5, -kSin120, 0}},
                           {{0, 1}, {0, 2}, {0, 3}});
}

TEST_F(PolyWireTubesTest, SmoothJointIsClosedByItsHull) {
    threeEdgeJoint(input());
    cook();
    // Three tubes of two rings, a cap and four quads each, then the hull.
    ASSERT_EQ(out().pointCount(), 24);
    // Each tube has one cap and four quads, 3 * 5 = 15. A triangulated hull of the 12 joint ring
    // points has 2 * 12 - 4 = 20 triangles; leaving out the two that would cover each ring's
    // opening removes 6, hence 14.
    ASSERT_EQ(out().primitiveCount(), 15 + 14);
    for (int64_t prim = 15; prim < 29; ++prim) {
        const std::vector<int64_t> points = primPoints(out(), prim);
        ASSERT_EQ(points.size(), 3u);
        // Corners from at least two of the three joint rings (points 0-3,
        // 8-11, 16-19).
        EXPECT_FALSE(points[0] / 8 == points[1] / 8 && points[1] / 8 == points[2] / 8) << prim;
        // Dividing a point by 8 gives its tube, and the remainder gives its place in that tube. A
        // remainder below 4 means the ring at the joint, so the hull must not reach the free ends.
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(points[k] % 8 < 4, true) << prim;
            EXPECT_EQ(uv(out().primitiveInfo(prim).start + k), (std::array<float, 2>{0, 0}));
        }
    }
    // Tubes, caps and hull together wrap the joint without holes.
    EXPECT_TRUE(sop_test::isClosedOrientedSurface(out()));
    // The tubes start 0.0606218 from the joint.
    const math::Vec3<float> p = position(out(), 0);
    // The first tube runs along +x, so x is the distance from the joint. Tubes of radius 0.1 at
    // 120 degrees touch at 0.1 / tan(60) = 0.0577; starting slightly further out keeps the rings
    // apart.
    EXPECT_NEAR(p.x, 0.0606218, 1e-6);
}

TEST_F(PolyWireTubesTest, JointOfCoincidentRingPointsHasNoHull) {
    threeEdgeJoint(input());
    const double one = 1;
    geo::Attribute* scale =
        input().addAttribute(geo::AttributeOwner::Point, "pscale", geo::Storage::Float, 1, 0, &one);
    // Scale 0 at the joint collapses its rings while the free ends keep scale 1. The three tubes
    // and their caps remain, 3 * 5 = 15, and the cook must still succeed.
    scale->setFromDouble(0, 0, 0);
    setParm(wire, "usescaleattrib", 0, 1);
    cook();
    EXPECT_EQ(out().primitiveCount(), 15);
}

// Turning smoothing off removes the hull and also the caps at the free ends. What remains is 3 * 4
// = 12 quads on the same 24 points.
TEST_F(PolyWireTubesTest, HardJointsLeaveTheTubesOpen) {
    threeEdgeJoint(input());
    setParm(wire, "smooth", 0, 0);
    cook();
    EXPECT_EQ(out().pointCount(), 24);
    EXPECT_EQ(out().primitiveCount(), 12);
    for (int64_t prim = 0; prim < 12; ++prim) {
        EXPECT_EQ(primPoints(out(), prim).size(), 4u);
    }
}

// Floats are interpolated along the edge and integers take the nearer end's value. At 1/3, f is 1
// and n stays 5; at 2/3, f is 2 and n is already 7.
TEST_F(PolyWireTubesTest, SegmentRingsBlendTheirEnds) {
    polylines({{0, 0, 0}, {3, 0, 0}}, {{0, 1}});
    const double zero = 0;
    geo::Attribute* f =
        input().addAttribute(geo::AttributeOwner::Point, "f", geo::Storage::Float, 1, 0, &zero);
    geo::Attribute* n = input().addAttribute(geo::AttributeOwner::Point, "n", geo::Storage::Int, 1, 0, &zero);
    f->setFromDouble(1, 0, 3);
    n->setFromDouble(0, 0, 5);
    n->setFromDouble(1, 0, 7);
    // Three segments need four rings, so 16 points. The edge is 3 long, which makes each ring's x
    // equal to its index.
    setParm(wire, "segs", 0, 3);
    cook();
    ASSERT_EQ(out().pointCount(), 16);
    // Rings at 0, 1/3, 2/3 and 1 of the edge.
    const double expectedF[] = {0, 1, 2, 3};
    const double expectedN[] = {5, 5, 7, 7};
    for (int64_t ring = 0; ring < 4; ++ring) {
        for (int64_t l = 0; l < 4; ++l) {
            const int64_t p = 4 * ring + l;
            EXPECT_NEAR(position(out(), p).x, static_cast<double>(ring), 1e-6) << p;
            EXPECT_NEAR(sop_test::tupleOf(out(), geo::AttributeOwner::Point, "f", p)[0], expectedF[ring],
                        1e-6)
                << p;
            EXPECT_EQ(sop_test::tupleOf(out(), geo::AttributeOwner::Point, "n", p)[0], expectedN[ring]) << p;
        }
    }
}

TEST_F(PolyWireTubesTest, ChangingDivisionsAreZipped) {
    polylines({{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
    const double four = 4;
    geo::Attribute* div =
        input().addAttribute(geo::AttributeOwner::Point, "div", geo::Storage::Int, 1, 0, &four);
    // Point 0 keeps the default 4 divisions and point 1 gets 8. Quads can't pair unequal rings, so
    // the bridge is made of triangles, one per ring edge: 4 + 8 = 12, after the two caps.
    div->setFromDouble(1, 0, 8);
    setParm(wire, "usedivattrib", 0, 1);
    cook();
    ASSERT_EQ(out().pointCount(), 12);
    ASSERT_EQ(out().primitiveCount(), 2 + 12);
    EXPECT_EQ(primPoints(out(), 0).size(), 4u);
    EXPECT_EQ(primPoints(out(), 1).size(), 8u);
    for (int64_t prim = 2; prim < 14; ++prim) {
        EXPECT_EQ(primPoints(out(), prim).size(), 3u);
    }
    EXPECT_TRUE(sop_test::isClosedOrientedSurface(out()));
}

// An up vector parallel to the edge has no part across it and can't orient the ring. The default
// one is parallel to this edge, so enabling it must change nothing.
TEST_F(PolyWireTubesTest, UpVectorAlongTheEdgeFallsBackToTheAxisFrame) {
    polylines({{0, 0, 0}, {0, 2, 0}}, {{0, 1}});
    cook();
    // Keeps the first result in a separate detail, because the next cook rewrites the node's
    // output.
    geo::Detail plain(&strings);
    plain = out();
    setParm(wire, "upenable", 0, 1);
    cook();
    sop_test::expectSameGeometry(out(), plain, 0);
    // Gives the up vector an x component, which lies across the edge along y and so determines the
    // frame.
    setParm(wire, "upvector", 0, 1);
    cook();
    // An up vector across the edge turns the frame: v2 points away from it.
    sop_test::expectNear(position(out(), 0), {-0.1, 0, 0}, 1e-7);
}

// v of the vertices of the bridges along one edge, in polygon order.
struct VCase {
    const char* name;
    std::vector<int64_t> polyline;
    bool attribute;
    // v of vertex 1 and vertex 2 of the first quad of each bridge.
    std::vector<std::pair<float, float>> bridges;
};

class PolyWireTextureV : public PolyWireTubesTest, public testing::WithParamInterface<VCase> {};

TEST_P(PolyWireTextureV, RunsAlongTheEdge) {
    const VCase& c = GetParam();
    polylines({{0, 0, 0}, {1, 0, 0}}, {c.polyline});
    if (c.attribute) {
        const double zero = 0;
        geo::Attribute* arc =
            input().addAttribute(geo::AttributeOwner::Point, "arc", geo::Storage::Float, 1, 0, &zero);
        // The attribute is 0 at point 0 and 10 at point 1, so the ring between the two bridges
        // reads 5.
        arc->setFromDouble(1, 0, 10);
        setParm(wire, "usetextvattrib", 0, 1);
    }
    // One segment per expected bridge; two bridges share a middle ring.
    setParm(wire, "segs", 0, static_cast<double>(c.bridges.size()));
    cook();
    // Caps first, then four quads per bridge.
    for (size_t b = 0; b < c.bridges.size(); ++b) {
        // Primitives 0 and 1 are the caps, so bridge 0 starts at primitive 2 and bridge 1 at 6. A
        // quad's first vertex lies on the nearer ring and its second on the next one.
        const int64_t start = out().primitiveInfo(2 + 4 * static_cast<int64_t>(b)).start;
        EXPECT_FLOAT_EQ(uv(start)[1], c.bridges[b].first) << "bridge " << b;
        EXPECT_FLOAT_EQ(uv(start + 1)[1], c.bridges[b].second) << "bridge " << b;
    }
}

// The tube is built from point 0 to point 1 whichever way the polyline runs. Attribute values
// belong to the points, so reversing the polyline changes nothing; without an attribute v follows
// the polyline, so reversing it yields 1 to 0.
INSTANTIATE_TEST_SUITE_P(Cases, PolyWireTextureV,
                         testing::Values(VCase{"AttributeAlong", {0, 1}, true, {{0, 5}, {5, 10}}},
                                         VCase{"AttributeAgainst", {1, 0}, true, {{0, 5}, {5, 10}}},
                                         VCase{"ConstantAlong", {0, 1}, false, {{0, 0.5f}, {0.5f, 1}}},
                                         VCase{"ConstantAgainst", {1, 0}, false, {{1, 0.5f}, {0.5f, 0}}}),
                         [](const auto& info) { return info.param.name; });

// Puts a NaN or infinite point both at the end of an edge in a four-way joint and at the end of a
// separate polyline. The requirement is that the cook reports no failure and yields some
// primitives; positions are not checked.
TEST_F(PolyWireTubesTest, NonFinitePositionsStillCook) {
    const double nan = std::nan("");
    const double inf = INFINITY;
    for (const std::array<double, 3>& odd :
         {std::array<double, 3>{nan, 0, 0}, std::array<double, 3>{inf, 1, 0}}) {
        sop_test::setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, odd, {0, 0, 1}},
                               {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2, 3}});
        cook();
        EXPECT_GT(out().primitiveCount(), 0);
    }
}

// Covers the tie at exactly one half, where neither end is nearer: the integer takes the far end's
// 7, and the float the mean (1 + 4) / 2 = 2.5.
TEST_F(PolyWireTubesTest, HalfwayRingTakesTheFarEndsIntegersAndTheMean) {
    polylines({{0, 0, 0}, {2, 0, 0}}, {{0, 1}});
    const double zero = 0;
    geo::Attribute* f =
        input().addAttribute(geo::AttributeOwner::Point, "f", geo::Storage::Double, 1, 0, &zero);
    geo::Attribute* n =
        input().addAttribute(geo::AttributeOwner::Point, "n", geo::Storage::Int64, 1, 0, &zero);
    f->setFromDouble(0, 0, 1);
    f->setFromDouble(1, 0, 4);
    n->setFromDouble(0, 0, 5);
    n->setFromDouble(1, 0, 7);
    setParm(wire, "segs", 0, 2);
    cook();
    ASSERT_EQ(out().pointCount(), 12);
    // Two segments make three rings of four, so points 4 to 7 are the middle one.
    for (int64_t p = 4; p < 8; ++p) {
        EXPECT_EQ(sop_test::tupleOf(out(), geo::AttributeOwner::Point, "f", p)[0], 2.5) << p;
        EXPECT_EQ(sop_test::tupleOf(out(), geo::AttributeOwner::Point, "n", p)[0], 7) << p;
    }
}

}  // namespace
}  // namespace zv
