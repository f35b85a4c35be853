/*
 * Cooks PolyExtrude on small shapes and compares the normals it writes with normals worked out
 * from the output positions. The fixture connects a source, loads the unit square and turns both
 * seam cusps off; each test then changes parameters or input attributes, cooks and checks. Since
 * the usual result is a cube around (0.5, 0.5, -0.5), the direction from that centre to a corner
 * or a face centre is the expected normal, whatever the winding. The last test swaps the square
 * for an open line, where those cube helpers do not apply.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/memory_tracker.h"
#include "core/type_info.h"
#include "sops/polygons/poly_extrude.h"
#include "sops/polygons/poly_extrude_fixture.h"
#include "sops/sop_test_support.h"

namespace zv::sop_test {
namespace {

using Vec = math::Vec3<double>;

// Divides by the length without a zero check, so callers must pass a non-zero vector. The cube
// helpers do: a corner or a face centre lies at least 0.5 from the cube's centre.
Vec unit(Vec v) {
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

// The unit square (normal -z) extruded by 1 with its back face kept: the
// closed unit cube [0, 1]^2 x [-1, 0], back face 0, front face 1, walls 2 to 5.
class PolyExtrudeNormalsTest : public polyextrude_test::PolyExtrudeFixture {
public:
    void SetUp() override {
        ASSERT_TRUE(node.connect(0, &source, 0));
        setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, true);
        set("dist", 1);
        set("outputback", 1);
        set("cuspfront", 0);
        set("cuspback", 0);
    }

    // Goes from vertex to point, so vertices of different faces that share a corner give the same
    // position.
    Vec pointOf(int64_t vertex) const {
        const math::Vec3<float> p = position(out(), out().vertexPoint.get(vertex, 0));
        return {p.x, p.y, p.z};
    }
    // Outward from the cube's centre: the smoothed normal of a corner point.
    Vec cornerNormal(int64_t vertex) const {
        // The cube spans z from -1 to 0, so its centre has z = -0.5 and subtracting it adds 0.5.
        // Corner (1, 1, 0) gives (0.5, 0.5, 0.5), or about 0.577 on each axis, the even mean of
        // the three faces that meet there.
        const Vec p = pointOf(vertex);
        return unit({p.x - 0.5, p.y - 0.5, p.z + 0.5});
    }
    // Averages the face's corners and points from the cube's centre to that mean. The front face
    // averages to (0.5, 0.5, -1), which leaves (0, 0, -0.5) and so (0, 0, -1).
    Vec faceNormal(int64_t prim) const {
        const geo::PrimitiveInfo info = out().primitiveInfo(prim);
        Vec c;
        for (int32_t k = 0; k < info.vertexCount; ++k) {
            const Vec p = pointOf(info.start + k);
            c = {c.x + p.x / info.vertexCount, c.y + p.y / info.vertexCount, c.z + p.z / info.vertexCount};
        }
        return unit({c.x - 0.5, c.y - 0.5, c.z + 0.5});
    }
    // expected(prim, vertex) against vertex "N" of every output vertex.
    template <class Expected>
    void expectVertexNormals(Expected&& expected) const {
        const geo::Attribute* n = out().findAttribute(geo::AttributeOwner::Vertex, "N");
        // A fatal assertion here leaves only this helper, which protects the reads of n below; the
        // calling test carries on.
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->storage, geo::Storage::Float);
        EXPECT_EQ(n->tupleSize, 3);
        EXPECT_EQ(n->typeInfo, geo::kTypeInfoNormal);
        // Walks the vertices through their primitives because expected needs both numbers: a flat
        // normal depends on the face, a smooth one on the corner.
        for (int64_t prim = 0; prim < out().primitiveCount(); ++prim) {
            const geo::PrimitiveInfo info = out().primitiveInfo(prim);
            for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                SCOPED_TRACE(testing::Message() << "primitive " << prim << " vertex " << v);
                const Vec e = expected(prim, v);
                const std::vector<double> got = tupleOf(out(), geo::AttributeOwner::Vertex, "N", v);
                EXPECT_NEAR(got[0], e.x, 1e-6);
                EXPECT_NEAR(got[1], e.y, 1e-6);
                EXPECT_NEAR(got[2], e.z, 1e-6);
            }
        }
    }
};

TEST_F(PolyExtrudeNormalsTest, NoVertexNormalsUnlessAskedOrPresent) {
    cook();
    EXPECT_EQ(out().findAttribute(geo::AttributeOwner::Vertex, "N"), nullptr);
    EXPECT_EQ(out().findAttribute(geo::AttributeOwner::Point, "N"), nullptr);
}

TEST_F(PolyExtrudeNormalsTest, CuspAngleAndSeamCusps) {
    struct Case {
        const char* what;
        bool add, cuspFront, cuspBack, sourceN;
        double angle;
        bool smooth;
    };
    // The cube's faces meet at 90 degrees, so angle 0 must keep every edge hard and 180 must
    // smooth every corner; -10 and 200 must behave like these two ends. The last row leaves the
    // add parameter off and gives the source its own N instead: normals are still computed, and
    // the cusp settings must not split them.
    const Case cases[] = {
        {"angle 0", true, false, false, false, 0, false},
        {"negative angle as 0", true, false, false, false, -10, false},
        {"angle 180", true, false, false, false, 180, true},
        {"angle above 180 as 180", true, false, false, false, 200, true},
        {"source vertex N: no seam cusps", false, true, true, true, 180, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, true);
        if (c.sourceN) {
            input().addAttribute(geo::AttributeOwner::Vertex, "N", geo::Storage::Float, 3, 0, nullptr);
        }
        set("addvertexnomrals", c.add);
        set("cuspfront", c.cuspFront);
        set("cuspback", c.cuspBack);
        set("cuspangle", c.angle);
        cook();
        expectVertexNormals(
            [&](int64_t prim, int64_t v) { return c.smooth ? cornerNormal(v) : faceNormal(prim); });
    }
}

// At 180 degrees the angle splits nothing, so only the front seam can. Primitive 1, the front,
// stays flat, and wall vertices at z = -1 lose its share: corner (1, 1, -1) averages two walls to
// about (0.707, 0.707, 0). At z = 0 the back seam is not cusped, so all three faces still blend.
TEST_F(PolyExtrudeNormalsTest, FrontCuspsSeparateTheCapFromTheWallsOnly) {
    set("addvertexnomrals", 1);
    set("cuspfront", 1);
    set("cuspangle", 180);
    cook();
    expectVertexNormals([&](int64_t prim, int64_t v) {
        if (prim == 1) {
            return faceNormal(prim);
        }
        const Vec p = pointOf(v);
        // The exact comparison holds because the square lies at z = 0 and the distance is 1, both
        // exact in floating point.
        return p.z == -1 ? unit({p.x - 0.5, p.y - 0.5, 0}) : cornerNormal(v);
    });
}

// Only the back face is left, so the cusp settings have no front seam to work on and the cook must
// cope with that. The source square faces -z and the back face is turned to look out of the cube,
// hence +z.
TEST_F(PolyExtrudeNormalsTest, FrontCuspsWithoutFrontPoints) {
    set("outputfront", 0);
    set("outputside", 0);
    set("addvertexnomrals", 1);
    set("cuspfront", 1);
    set("cuspback", 1);
    cook();
    ASSERT_EQ(out().primitiveCount(), 1);
    expectVertexNormals([](int64_t, int64_t) { return Vec{0, 0, 1}; });
}

TEST_F(PolyExtrudeNormalsTest, PointNormalsKeepTheirStorageOrAreLeftAlone) {
    geo::Attribute* n =
        input().addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Double, 3, 0, nullptr);
    cook();
    // Looks N up again on the output, since the pointer above belongs to the input's attribute.
    n = out().findAttribute(geo::AttributeOwner::Point, "N");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->storage, geo::Storage::Double);
    ASSERT_EQ(out().pointCount(), 8);
    // Four back and four front points are shared between cap and walls, so each one takes the
    // smoothed corner normal.
    for (int64_t p = 0; p < 8; ++p) {
        const math::Vec3<float> at = position(out(), p);
        const Vec e = unit({at.x - 0.5, at.y - 0.5, at.z + 0.5});
        const std::vector<double> got = tupleOf(out(), geo::AttributeOwner::Point, "N", p);
        EXPECT_NEAR(got[0], e.x, 1e-6) << p;
        EXPECT_NEAR(got[1], e.y, 1e-6) << p;
        EXPECT_NEAR(got[2], e.z, 1e-6) << p;
    }

    // Four components do not make a normal, so this N must come through with its values untouched,
    // on the extruded points too. The old N is removed first to free the name for another shape.
    input().attributes(geo::AttributeOwner::Point).remove("N");
    const double sevens[] = {7, 7, 7, 7};
    input().addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 4, 0, sevens);
    cook();
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        EXPECT_EQ(tupleOf(out(), geo::AttributeOwner::Point, "N", p), (std::vector<double>{7, 7, 7, 7})) << p;
    }
}

// An integer pair cannot hold a normal. Without the request it passes through in its own type and
// size; with it, expectVertexNormals demands three floats. The angle stays at its default, under
// which the cube's 90 degree edges come out flat.
TEST_F(PolyExtrudeNormalsTest, AnUnusableVertexNormalIsConvertedOnlyOnRequest) {
    input().addAttribute(geo::AttributeOwner::Vertex, "N", geo::Storage::Int, 2, 0, nullptr);
    cook();
    const geo::Attribute* n = out().findAttribute(geo::AttributeOwner::Vertex, "N");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->storage, geo::Storage::Int);
    EXPECT_EQ(n->tupleSize, 2);
    set("addvertexnomrals", 1);
    cook();
    expectVertexNormals([&](int64_t prim, int64_t) { return faceNormal(prim); });
}

// The fixture's outputback setting keeps the curve as primitive 0 with vertices 0 to 2, and the
// two quads follow with vertices 3 to 10.
TEST_F(PolyExtrudeNormalsTest, CurveStripsWithSeamCusps) {
    // A line along x extrudes towards +y into a flat strip of two quads after
    // the kept curve's three vertices, which have no normal.
    setPolylines(input(), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}});
    input().addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3, 0, nullptr);
    set("addvertexnomrals", 1);
    set("cuspfront", 1);
    set("cuspback", 1);
    set("cuspangle", 0);
    cook();
    ASSERT_EQ(out().primitiveCount(), 3);
    // Vertex 3 is the first of the strip and serves as the reference. Only the size of its z is
    // checked, so either side of the flat strip is accepted; the other strip vertices and all
    // points must then match it exactly.
    const std::vector<double> first = tupleOf(out(), geo::AttributeOwner::Vertex, "N", 3);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_NEAR(std::abs(first[2]), 1, 1e-6);
    for (int64_t v = 0; v < 3; ++v) {
        EXPECT_EQ(tupleOf(out(), geo::AttributeOwner::Vertex, "N", v), (std::vector<double>{0, 0, 0})) << v;
    }
    for (int64_t v = 4; v < out().vertexCount(); ++v) {
        EXPECT_EQ(tupleOf(out(), geo::AttributeOwner::Vertex, "N", v), first) << v;
    }
    for (int64_t p = 0; p < out().pointCount(); ++p) {
        EXPECT_EQ(tupleOf(out(), geo::AttributeOwner::Point, "N", p), first) << p;
    }
}

}  // namespace
}  // namespace zv::sop_test
