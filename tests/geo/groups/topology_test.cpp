/*
 * Checks the normals and edge tables that Topology derives from a detail. Each test fills the
 * fixture's detail, binds the topology to it, calls the build methods it needs and reads the
 * result from the public arrays. Binding comes after the geometry is in place and is repeated when
 * attributes change, since the arrays describe the detail as it was when built. The cases include
 * degenerate primitives, repeated points, curves and point normals taken from an attribute.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/groups/topology.h"
#include "geo/normals/normals_test_geometry.h"

namespace zv::geo::groups {
namespace {

class TopologyTest : public testing::Test {
public:
    // Returns the fixture's own t, so a reference from an earlier call also sees what is built
    // after binding again.
    Topology& bound() {
        t.bind(&d);
        return t;
    }
    void expectVec(const math::Vec3<double>& v, double x, double y, double z) {
        EXPECT_NEAR(v.x, x, 1e-12);
        EXPECT_NEAR(v.y, y, 1e-12);
        EXPECT_NEAR(v.z, z, 1e-12);
    }

    // Declared in order of dependence: d points to strings and t is bound to d, so each outlives
    // what refers to it.
    StringsTable strings;
    Detail d{&strings};
    Topology t;
};

TEST_F(TopologyTest, PrimitiveNormalsFollowTheWinding) {
    normals_test::build(d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}},
                        {{{0, 1, 2, 3}}, {{3, 2, 1, 0}}, {{0, 4, 5}}, {{}}});
    Topology& top = bound();
    top.buildPrimNormals();
    ASSERT_EQ(top.primNormals.size(), 4u);
    // A square that runs counterclockwise when seen from +z faces -z; the reversed order in the
    // next primitive flips it.
    expectVec(top.primNormals[0], 0, 0, -1);
    expectVec(top.primNormals[1], 0, 0, 1);
    // A primitive without area gets a zero vector, not the NaN that dividing by a zero length
    // would give.
    expectVec(top.primNormals[2], 0, 0, 0);  // collinear
    expectVec(top.primNormals[3], 0, 0, 0);  // no vertices
}

TEST_F(TopologyTest, EdgeRecordsOfAQuadStripAndARepeatedPoint) {
    normals_test::build(d, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                        {{{0, 1, 4, 3}}, {{1, 2, 5, 4}}, {{3, 3, 4}, false}});
    Topology& top = bound();
    top.buildEdges();
    struct Expected {
        long long a, b, prim0, prim1;
        int count;
    };
    // Edges are sorted by their lower and then their higher point, and prim1 is -1 for a single
    // use. Edge 3-4 counts quad 0 and primitive 2 once each: the 3-3 step makes no edge, and as
    // primitive 2 is open, no closing 4-3 is added.
    const std::vector<Expected> expected{{0, 1, 0, -1, 1}, {0, 3, 0, -1, 1}, {1, 2, 1, -1, 1},
                                         {1, 4, 0, 1, 2},  {2, 5, 1, -1, 1}, {3, 4, 0, 2, 2},
                                         {4, 5, 1, -1, 1}};
    ASSERT_EQ(top.edges.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(top.edges[i].a, expected[i].a) << i;
        EXPECT_EQ(top.edges[i].b, expected[i].b) << i;
        EXPECT_EQ(top.edges[i].prim0, expected[i].prim0) << i;
        EXPECT_EQ(top.edges[i].prim1, expected[i].prim1) << i;
        EXPECT_EQ(top.edges[i].count, expected[i].count) << i;
    }
    // The ends can be given in either order; 1-4 is the record at index 3.
    EXPECT_EQ(top.findEdge(4, 1), 3);
    EXPECT_EQ(top.findEdge(3, 3), -1);
    top.buildPointEdges();
    // Indices into the sorted edges: 1-4, 3-4 and 4-5 meet at point 4.
    EXPECT_EQ(top.pointEdges[4], (TrackedVector<int64_t>{3, 5, 6}));
}

TEST_F(TopologyTest, ManyEdgeUsesSortTheSameWay) {
    // Enough uses for the parallel sort: a strip of 300 quads.
    std::vector<math::Vec3<float>> points;
    std::vector<normals_test::Prim> prims;
    for (int i = 0; i <= 300; ++i) {
        points.push_back({static_cast<float>(i), 0, 0});
        points.push_back({static_cast<float>(i), 1, 0});
    }
    for (int64_t i = 0; i < 300; ++i) {
        prims.push_back({{2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1}});
    }
    normals_test::build(d, points, prims);
    Topology& top = bound();
    top.buildEdges();
    // 301 uprights and 2 * 300 rails. The quads have 1200 sides, and the 299 inner uprights are
    // each used twice: 1200 - 299 = 901.
    ASSERT_EQ(top.edges.size(), 901u);
    int shared = 0;
    for (std::size_t i = 0; i < top.edges.size(); ++i) {
        if (i > 0) {
            const auto& p = top.edges[i - 1];
            // Strictly ascending pairs also prove that no edge was recorded twice.
            EXPECT_TRUE(p.a < top.edges[i].a || (p.a == top.edges[i].a && p.b < top.edges[i].b));
        }
        if (top.edges[i].count == 2) {
            ++shared;
            // The lower primitive must come first, so the sort has to order the uses of an edge by
            // primitive as well.
            EXPECT_EQ(top.edges[i].prim1, top.edges[i].prim0 + 1);
        }
    }
    EXPECT_EQ(shared, 299);
}

TEST_F(TopologyTest, PointNormalsFromNOrComputed) {
    normals_test::buildCube(d);
    Topology& top = bound();
    top.buildPointNormals();
    const double s = 1 / std::sqrt(3.0);
    expectVec(top.pointNormals[0], -s, -s, -s);
    expectVec(top.pointNormals[6], s, s, s);

    Attribute* n = d.addAttribute(AttributeOwner::Point, "N", Storage::Float, 3, 0, nullptr);
    n->setFromDouble(0, 0, 0);
    n->setFromDouble(0, 1, 2);
    n->setFromDouble(0, 2, 0);
    bound().buildPointNormals();
    // The N of (0, 2, 0) is read and brought to unit length.
    expectVec(top.pointNormals[0], 0, 1, 0);
    // Point 6 has a zero N and keeps it: once a usable attribute exists, nothing is computed from
    // the faces.
    expectVec(top.pointNormals[6], 0, 0, 0);

    // An N with two components or of strings cannot serve as a normal, so the values computed from
    // the cube must return.
    for (const auto& [storage, size] : {std::pair{Storage::Float, 2}, std::pair{Storage::String, 1}}) {
        d.attributes(AttributeOwner::Point).remove("N");
        d.addAttribute(AttributeOwner::Point, "N", storage, size, 0, nullptr);
        bound().buildPointNormals();
        expectVec(top.pointNormals[6], s, s, s);
    }
}

TEST_F(TopologyTest, ClosedCurvesGetNormalsAndEdgesButNoPointNormals) {
    normals_test::setPositions(d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    d.setVertexAndPrimitiveCounts(4, 1);
    for (int v = 0; v < 4; ++v) {
        d.setVertexPoint(v, v);
    }
    const double knots[] = {0, 1, 2, 3, 4, 5, 6, 7};
    d.setPrimitive(0, 0, 4, true);
    d.setCurvePrimitive(0, 1, 0, 4, true, 4, knots, 8);
    Topology& top = bound();
    top.buildPointNormals();
    top.buildEdges();
    // buildPrimNormals was not called here, so buildPointNormals must have filled these as well.
    expectVec(top.primNormals[0], 0, 0, -1);
    // Four edges for four vertices: the closing edge from point 3 back to point 0 counts.
    EXPECT_EQ(top.edges.size(), 4u);
    for (const auto& normal : top.pointNormals) {
        expectVec(normal, 0, 0, 0);
    }
}

}  // namespace
}  // namespace zv::geo::groups
