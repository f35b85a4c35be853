/*
 * Checks how a finished bevel plan becomes output geometry: attributes, groups, primitive kinds
 * and curve bases. Each test fills the scratch tables by hand, points first and polygons after
 * them, and calls assemble, which runs prepareOutput and then assembleOutput on the fixture's
 * small input. The expectations read the output detail and compare it with values known from that
 * input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/bevel/bevel_output.h"
#include "geo/bevel/bevel_scratch.h"
#include "geo/bevel/bevel_test_mesh.h"
#include "geo/curve/basis_of.h"

namespace zv::geo::bevel {
namespace {

// A hand-made plan over an input of one quad, an open polyline and a NURBS
// curve: it exercises the transfer rules without the stages before it.
class BevelOutputTest : public testing::Test {
protected:
    BevelOutputTest() {
        // Vertices are numbered through the primitives in order: 0 to 3 belong to the quad, 4 and
        // 5 to the polyline, 6 to 9 to the curve. The vertex sources in the tests use these
        // numbers, so a primitive inserted earlier would shift them.
        curve_test::build(in, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}},
                          {test::polygon({0, 1, 2, 3}),
                           {0, false, {1, 4}},
                           {1, false, {0, 1, 2, 4}, 4, {0, 0, 0, 0, 1, 1, 1, 1}}});
        const double zero = 0;
        Attribute* id = in.addAttribute(AttributeOwner::Vertex, "id", Storage::Int, 1, 0, &zero);
        Attribute* f = in.addAttribute(AttributeOwner::Vertex, "f", Storage::Float, 1, 0, &zero);
        // Quad vertex v gets id 10 (v + 1) and f v + 1, so vertex 2 holds 30 and 3, and a result
        // tells which source it came from.
        for (int64_t v = 0; v < 4; ++v) {
            id->setFromDouble(v, 0, static_cast<double>(10 * (v + 1)));
            f->setFromDouble(v, 0, static_cast<double>(v + 1));
        }
        ElementGroup* corner = in.addGroup(AttributeOwner::Vertex, "corner", false, false);
        corner->add(0);
        corner->add(1);
        in.addGroup(AttributeOwner::Point, "first", false, false)->add(0);
        ElementGroup* ordered = in.addGroup(AttributeOwner::Point, "ordered", true, false);
        ordered->add(2);
        ordered->add(0);
    }

    void addPoint(int32_t source, uint8_t noGroups) {
        s.pointSource.push_back(source);
        // x is the point's own output number, taken before the push. It can differ from the source
        // point's x, which shows which of the two reached P.
        s.pointPosition.push_back({static_cast<float>(s.pointPosition.size()), 0, 0});
        s.pointMoved.push_back(1);
        s.pointNoGroups.push_back(noGroups);
    }

    void addPolygon(int32_t sourcePrim, uint8_t kind, const std::vector<VertexSource>& vertices) {
        s.outputPolygons.push_back({sourcePrim, static_cast<int32_t>(s.vertexPoint.size()),
                                    static_cast<int32_t>(vertices.size()), kind});
        for (const VertexSource& v : vertices) {
            // Corners walk through the planned points by running vertex number and wrap: with five
            // points, vertex 6 uses point 1. A point must be planned first, or the modulo divides
            // by zero.
            s.vertexPoint.push_back(static_cast<int32_t>(s.vertexPoint.size() % s.pointSource.size()));
            s.vertexSources.push_back(v);
        }
    }

    void assemble() {
        s.needVertexSources = true;
        prepareOutput(out, in, s);
        assembleOutput(out, in, s, {}, false);
    }

    StringsTable strings;
    Detail in{&strings};
    Detail out{&strings};
    BevelScratch s;
};

TEST_F(BevelOutputTest, VertexSourcesBlendFloatsAndPickIntegers) {
    for (int32_t p = 0; p < 4; ++p) {
        addPoint(p, 0);
    }
    addPolygon(0, kEdgeFillet,
               {{0, 1, 0.5f, kFilletVertex},
                {0, 1, 0.75f, kFilletVertex},
                {0, 1, 0.25f, kFilletVertex},
                {-1, -1, 0, kPatchVertex}});
    addPolygon(0, kCornerPatch,
               {{2, -1, 0, kPatchVertex}, {2, 3, 0, kPatchVertex}, {1, 2, 0.5f, kPatchVertex}});
    assemble();
    const Attribute* id = out.findAttribute(AttributeOwner::Vertex, "id");
    const Attribute* f = out.findAttribute(AttributeOwner::Vertex, "f");
    ASSERT_NE(id, nullptr);
    ASSERT_NE(f, nullptr);
    // At weight 0.5 the integer comes from the first source, so {0, 1, 0.5} gives 10 while the
    // float blends to 1.5; at 0.75 the integer is the second source's 20. Sources of -1 and -1
    // give zero.
    const double ids[] = {10, 20, 10, 0, 30, 30, 20};
    const double floats[] = {1.5, 1.75, 1.25, 0, 3, 3, 2.5};
    for (int64_t v = 0; v < 7; ++v) {
        EXPECT_EQ(id->getAsDouble(v, 0), ids[v]) << "vertex " << v;
        EXPECT_FLOAT_EQ(static_cast<float>(f->getAsDouble(v, 0)), static_cast<float>(floats[v]))
            << "vertex " << v;
    }
    const ElementGroup* corner = out.groupTables[static_cast<size_t>(AttributeOwner::Vertex)].find("corner");
    ASSERT_NE(corner, nullptr);
    // Output vertices 0 to 2 lie between two members. Vertex 6 takes its id from input vertex 1, a
    // member, yet is no member itself, so membership does not follow the integer pick.
    const bool members[] = {true, true, true, false, false, false, false};
    for (int64_t v = 0; v < 7; ++v) {
        EXPECT_EQ(corner->contains(v), members[v]) << "vertex " << v;
    }
}

TEST_F(BevelOutputTest, PointsTakeAttributesButNotAlwaysGroups) {
    addPoint(0, 0);
    // Same source as points 0 and 3, but flagged to take no groups, so only those two may join.
    addPoint(0, 1);
    addPoint(2, 0);
    addPoint(0, 0);
    addPoint(1, 0);
    addPolygon(0, kRebuilt,
               {{0, -1, 0, kCopiedCorner}, {1, -1, 0, kCopiedCorner}, {2, -1, 0, kCopiedCorner}});
    assemble();
    const auto& points = out.groupTables[static_cast<size_t>(AttributeOwner::Point)];
    const ElementGroup* first = points.find("first");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->contains(0));
    EXPECT_FALSE(first->contains(1));
    EXPECT_TRUE(first->contains(3));
    const ElementGroup* ordered = points.find("ordered");
    ASSERT_NE(ordered, nullptr);
    std::vector<int64_t> order;
    for (const int64_t e : ordered->order) {
        if (e >= 0) {
            order.push_back(e);
        }
    }
    // The input order 2, 0 becomes output point 2, followed by the two grouped copies of point 0
    // in ascending order.
    EXPECT_EQ(order, (std::vector<int64_t>{2, 0, 3}));
    for (int64_t p = 0; p < 5; ++p) {
        EXPECT_EQ(out.P()->getAsDouble(p, 0), static_cast<double>(p)) << "point " << p;
    }
}

TEST_F(BevelOutputTest, CopiedCurvesKeepKindOrderKnotsAndOpenFlag) {
    for (int32_t p = 0; p < 5; ++p) {
        addPoint(p, 0);
    }
    addPolygon(0, kRebuilt,
               {{0, -1, 0, kCopiedCorner}, {1, -1, 0, kCopiedCorner}, {2, -1, 0, kCopiedCorner}});
    addPolygon(1, kCopied, {{4, -1, 0, kCopiedCorner}, {5, -1, 0, kCopiedCorner}});
    // The curve keeps all four of its vertices, because eight knots fit order 4 only with 8 - 4 =
    // 4 of them.
    addPolygon(2, kCopied,
               {{6, -1, 0, kCopiedCorner},
                {7, -1, 0, kCopiedCorner},
                {8, -1, 0, kCopiedCorner},
                {9, -1, 0, kCopiedCorner}});
    assemble();
    ASSERT_EQ(out.primitiveCount(), 3);
    EXPECT_TRUE(out.primitiveInfo(0).closed);
    EXPECT_EQ(out.primitiveKind(0), 0);
    EXPECT_FALSE(out.primitiveInfo(1).closed);
    EXPECT_EQ(out.primitiveKind(1), 0);
    EXPECT_FALSE(out.primitiveInfo(2).closed);
    EXPECT_EQ(out.primitiveKind(2), 1);
    curve::Basis expected;
    curve::Basis copied;
    ASSERT_TRUE(curve::basisOf(in, 2, expected));
    ASSERT_TRUE(curve::basisOf(out, 2, copied));
    EXPECT_EQ(copied.order, expected.order);
    EXPECT_EQ(copied.knots, expected.knots);
}

TEST_F(BevelOutputTest, AttributesAndGroupsTheInputLacksAreDropped) {
    const double zero = 0;
    // These exist in the output before assembly and have no counterpart in the input. The vertex
    // attribute id is the opposite case: absent here, it must be present afterwards.
    out.addAttribute(AttributeOwner::Point, "stale", Storage::Float, 1, 0, &zero);
    out.addGroup(AttributeOwner::Primitive, "stale", false, false);
    out.edgeGroups.create("seam", false);
    addPoint(0, 0);
    addPolygon(0, kRebuilt, {{0, -1, 0, kCopiedCorner}});
    assemble();
    EXPECT_EQ(out.findAttribute(AttributeOwner::Point, "stale"), nullptr);
    EXPECT_EQ(out.groupTables[static_cast<size_t>(AttributeOwner::Primitive)].find("stale"), nullptr);
    EXPECT_EQ(out.edgeGroups.find("seam"), nullptr);
    EXPECT_NE(out.findAttribute(AttributeOwner::Vertex, "id"), nullptr);
}

}  // namespace
}  // namespace zv::geo::bevel
