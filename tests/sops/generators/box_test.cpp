/*
 * Cooks a Box node under many parameter settings and checks the geometry it leaves: element
 * counts, positions, winding, vertex normals and how much a second cook rebuilds. Tests write
 * parameters through the fixture, call cook, and read the returned detail with the small vector
 * helpers defined ahead of it. Reuse between cooks is judged by comparing topology signatures and
 * attribute data ids, so a test has to save those values before it edits a parameter. Derived
 * fixtures add tables of cases, ways of replacing the output, and a connected input whose bounds
 * take over from the parameters.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/attribute.h"
#include "core/cook_error.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "nodes/params/type_codes.h"
#include "nodes/sop_node.h"
#include "sops/generators/box.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using V3 = std::array<double, 3>;

V3 sub(const V3& a, const V3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double dot(const V3& a, const V3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double norm(const V3& a) {
    return std::sqrt(dot(a, a));
}

using sop_test::cookFailure;
using sop_test::primPoints;

// Widens the stored floats to double, which is exact. Tests can therefore compare two results with
// ==, use them as map keys, or cast them back to float without losing a bit.
V3 position(const geo::Detail& d, int64_t point) {
    const math::Vec3<float> p = sop_test::position(d, point);
    return {p.x, p.y, p.z};
}

// The outward normal by this system's convention: the negated right-hand
// normal of the vertex loop (Newell's sum).
V3 outwardNormal(const geo::Detail& d, int64_t prim) {
    const std::vector<int64_t> points = primPoints(d, prim);
    // The sum has twice the polygon's area as its length, so it is not a unit vector, and a
    // polygon without area gives zero. Callers normalise it or compare against its norm.
    V3 n{0, 0, 0};
    for (size_t k = 0; k < points.size(); ++k) {
        const V3 a = position(d, points[k]);
        // The modulo closes the loop by pairing the last point with the first.
        const V3 b = position(d, points[(k + 1) % points.size()]);
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    // For the first default quad, points 0 1 5 4 on the +z face, the z sum is 1/3 * -1 + -1/3 *
    // -1/3 = -2/9. Negated it is 2/9, pointing along +z, twice the area of 1/9.
    return {-n[0], -n[1], -n[2]};
}

// Averages the corner points, each weighted by 1/n. The result lies inside a convex face, which is
// enough to tell which side of the box the face is on.
V3 centroid(const geo::Detail& d, int64_t prim) {
    const std::vector<int64_t> points = primPoints(d, prim);
    V3 c{0, 0, 0};
    for (int64_t p : points) {
        const V3 q = position(d, p);
        for (int k = 0; k < 3; ++k) {
            c[k] += q[k] / static_cast<double>(points.size());
        }
    }
    return c;
}

class BoxTest : public testing::Test {
protected:
    // The name must be a parameter of the node, since the lookup result is used without a null
    // check. The new value has no effect on the output until the next cook.
    void set(const char* name, int component, double value) {
        box.findParm(name)->setNumeric(component, value);
    }
    void setVec(const char* name, double x, double y, double z) {
        set(name, 0, x);
        set(name, 1, y);
        set(name, 2, z);
    }
    // A failed cook throws out of this helper. The reference belongs to the container the node
    // holds now, so a test that swaps the container must call this again instead of keeping the
    // old reference.
    geo::Detail& cook() {
        box.cook();
        return *box.outputGeo(0);
    }
    // The id stands for the contents of P: tests take an unchanged id to mean that the positions
    // were not rewritten.
    int64_t pDataId() { return box.outputGeo(0)->P()->dataId(); }
    // Gives null when normals are off. Look it up again after a cook, because the attribute can be
    // removed or rebuilt.
    geo::Attribute* vertexN() { return box.outputGeo(0)->findAttribute(geo::AttributeOwner::Vertex, "N"); }

    // Declared before the box, which keeps a pointer to it, so that the table is destroyed after
    // the box.
    StringsTable strings;
    Box box{1, TrackedString("box1"), &strings, 0};
};

// Divisions count points per axis, not cells. The default 4 per axis gives 4*4*4 - 2*2*2 = 56
// surface points, 6 * 3*3 = 54 quads and 54 * 4 = 216 vertices.
TEST_F(BoxTest, DefaultBoxIsFiftySixPointsOfQuadrilateralsAroundTheOrigin) {
    const geo::Detail& d = cook();
    EXPECT_EQ(d.pointCount(), 56);
    EXPECT_EQ(d.primitiveCount(), 54);
    EXPECT_EQ(d.vertexCount(), 216);
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        EXPECT_EQ(d.primitiveInfo(p).vertexCount, 4);
        // Vertices are packed in primitive order without gaps.
        EXPECT_EQ(d.primitiveInfo(p).start, 4 * p);
        EXPECT_TRUE(d.primitiveInfo(p).closed);
        EXPECT_EQ(d.primitiveKind(p), 0);
    }
    const math::BBox3<float> bounds = d.boundingBox();
    for (int a = 0; a < 3; ++a) {
        EXPECT_FLOAT_EQ(bounds.min[a], -0.5f);
        EXPECT_FLOAT_EQ(bounds.max[a], 0.5f);
    }
    EXPECT_EQ(d.findAttribute(geo::AttributeOwner::Vertex, "N"), nullptr);
    EXPECT_EQ(box.cookCount(), 1);

    // Face 0 (+z) comes first, its first row along decreasing x at y = -0.5.
    const V3 expected[] = {{0.5, -0.5, 0.5},
                           {1.0 / 6, -0.5, 0.5},
                           {-1.0 / 6, -0.5, 0.5},
                           {-0.5, -0.5, 0.5},
                           {0.5, -1.0 / 6, 0.5}};
    // The fifth point wraps to the next row: x returns to 0.5 while y rises by one step of 1/3,
    // from -1/2 to -1/6.
    for (int i = 0; i < 5; ++i) {
        const V3 p = position(d, i);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(p[k], expected[i][k], 1e-6) << "point " << i;
        }
    }
}

// One parameter setting with the totals it must give. Values outside the valid range are included:
// divisions below 2 act as 2, a surface type of -3 gives polylines along one direction, and 9
// gives triangles.
struct CountCase {
    int surfType;
    std::array<int, 3> divisions;
    bool consolidate;
    int64_t points;
    int64_t primitives;
    int64_t vertices;
    int verticesPerPrim;  // 0: mixed
    bool closed;
};

class BoxCountTest : public BoxTest, public testing::WithParamInterface<CountCase> {};

// Checks the totals first, then walks the primitives and vertices to show that those totals
// describe a consistent layout.
TEST_P(BoxCountTest, ElementCountsFollowDivisionsAndConnectivity) {
    const CountCase& c = GetParam();
    set("surftype", 0, c.surfType);
    setVec("divrate", c.divisions[0], c.divisions[1], c.divisions[2]);
    set("consolidatepts", 0, c.consolidate);
    const geo::Detail& d = cook();
    EXPECT_EQ(d.pointCount(), c.points);
    // Quads for (3, 4, 5) number 2 * (2*3 + 2*4 + 3*4) = 52, and the triangle types double that to
    // 104. Type 0 makes one polyline per row: 4 on each z face, 5 on each y face and 4 on each x
    // face, 26 in all.
    EXPECT_EQ(d.primitiveCount(), c.primitives);
    EXPECT_EQ(d.vertexCount(), c.vertices);
    // Running sum of vertex counts. Each primitive must start where the previous one ended, which
    // also covers the mixed case, where lengths differ from face to face.
    int64_t start = 0;
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        const geo::PrimitiveInfo info = d.primitiveInfo(p);
        EXPECT_EQ(info.start, start);
        start += info.vertexCount;
        if (c.verticesPerPrim) {
            EXPECT_EQ(info.vertexCount, c.verticesPerPrim);
        }
        EXPECT_EQ(info.closed, c.closed);
    }
    EXPECT_EQ(start, d.vertexCount());
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        // Stops at the first bad index, since one wrong reference usually means that thousands
        // follow.
        ASSERT_GE(d.vertexPoint.get(v, 0), 0);
        ASSERT_LT(d.vertexPoint.get(v, 0), d.pointCount());
    }
}

// (3, 4, 5): consolidated 60 - 1·2·3 = 54 points, 94 without; Q = 26.
INSTANTIATE_TEST_SUITE_P(Connectivities, BoxCountTest,
                         testing::Values(CountCase{4, {2, 2, 2}, true, 8, 6, 24, 4, true},
                                         CountCase{4, {2, 2, 2}, false, 24, 6, 24, 4, true},
                                         CountCase{4, {3, 4, 5}, true, 54, 52, 208, 4, true},
                                         CountCase{4, {3, 4, 5}, false, 94, 52, 208, 4, true},
                                         CountCase{3, {3, 4, 5}, true, 54, 104, 312, 3, true},
                                         CountCase{5, {3, 4, 5}, true, 54, 104, 312, 3, true},
                                         CountCase{6, {3, 4, 5}, true, 54, 104, 312, 3, true},
                                         CountCase{0, {4, 4, 4}, true, 56, 24, 96, 4, false},
                                         CountCase{1, {4, 4, 4}, true, 56, 24, 96, 4, false},
                                         CountCase{2, {4, 4, 4}, true, 56, 48, 192, 4, false},
                                         CountCase{
                                             0, {3, 4, 5}, false, 94, 2 * 4 + 2 * 5 + 2 * 4, 94, 0, false},
                                         CountCase{-3, {2, 2, 2}, true, 8, 12, 24, 2, false},
                                         CountCase{9, {2, 2, 2}, true, 8, 12, 36, 3, true},
                                         CountCase{4, {1, 0, -5}, true, 8, 6, 24, 4, true},
                                         CountCase{4, {60, 2, 2}, true, 240, 238, 952, 4, true}));

// Counts how many points sit at each position, with and without sharing. Without it a corner
// appears 3 times, an edge point twice and a face point once: 8*3 + 24*2 + 22 = 94 points at 54
// positions.
TEST_F(BoxTest, ConsolidationSharesEveryEdgeAndCornerPoint) {
    setVec("divrate", 3, 4, 5);
    for (const bool consolidate : {true, false}) {
        set("consolidatepts", 0, consolidate);
        const geo::Detail& d = cook();
        std::map<V3, int> uses;
        for (int64_t p = 0; p < d.pointCount(); ++p) {
            // The key compares exactly, so copies of a point made by different faces must agree to
            // the last bit. A rounding difference between two faces would show up as a 55th
            // position.
            ++uses[position(d, p)];
        }
        EXPECT_EQ(uses.size(), 54u);
        int corners = 0;
        for (const auto& [pos, count] : uses) {
            // Number of box faces the position lies on: 1 inside a face, 2 on an edge, 3 at a
            // corner. The box has its default size here, hence the half extent of 0.5.
            const int onFaces = (std::fabs(std::fabs(pos[0]) - 0.5) < 1e-6) +
                                (std::fabs(std::fabs(pos[1]) - 0.5) < 1e-6) +
                                (std::fabs(std::fabs(pos[2]) - 0.5) < 1e-6);
            EXPECT_EQ(count, consolidate ? 1 : onFaces);
            corners += onFaces == 3;
        }
        EXPECT_EQ(corners, 8);
    }
}

// Covers the three triangle patterns and the quads. Rotation, uneven size and scale are all set,
// so a winding that is right only for an axis-aligned cube would fail.
TEST_F(BoxTest, EveryPolygonPatternFacesOutwardUnderRotationAndScale) {
    setVec("divrate", 3, 4, 5);
    setVec("size", 1, 2, 3);
    setVec("r", 30, -45, 110);
    setVec("t", 1, 2, 3);
    set("scale", 0, 1.5);
    for (int surf = 3; surf <= 6; ++surf) {
        set("surftype", 0, surf);
        const geo::Detail& d = cook();
        SCOPED_TRACE(surf);
        for (int64_t p = 0; p < d.primitiveCount(); ++p) {
            const V3 n = outwardNormal(d, p);
            // The subtracted point is the box centre, the same values as the "t" parameter, so
            // this vector points from the centre towards the face.
            const V3 out = sub(centroid(d, p), {1, 2, 3});
            // Requires the cosine of the angle between the two vectors to exceed 0.001, whatever
            // their lengths. A primitive without area fails too, because 0 > 0 is false.
            EXPECT_GT(dot(n, out), 1e-3 * norm(n) * norm(out)) << "primitive " << p;
        }
    }
}

// Three points in x and two in y leave two cells on face 0, the smallest grid on which an
// alternating pattern differs from a uniform one.
TEST_F(BoxTest, TriangleDiagonalsFollowThePattern) {
    setVec("divrate", 3, 2, 2);
    struct Case {
        int surfType;
        // Point lists of the primitives on face 0. Type 3 cuts the cells along 0-4 and 1-5, type 6
        // along 1-3 and 2-4, and type 5 alternates with 0-4 and 2-4, so both of its cuts meet at
        // point 4.
        std::vector<std::vector<int64_t>> firstFace;
    };
    // Face 0 grid, rows along y: row 0 is points 0 1 2, row 1 is points 3 4 5.
    const std::vector<Case> cases = {
        {3, {{0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}}},
        {6, {{0, 1, 3}, {1, 4, 3}, {1, 2, 4}, {2, 5, 4}}},
        {5, {{0, 1, 4}, {0, 4, 3}, {1, 2, 4}, {2, 5, 4}}},
        {4, {{0, 1, 4, 3}, {1, 2, 5, 4}}},
    };
    for (const Case& c : cases) {
        set("surftype", 0, c.surfType);
        const geo::Detail& d = cook();
        for (size_t p = 0; p < c.firstFace.size(); ++p) {
            // Compares the order of the points as well as the set, so a loop that starts at
            // another corner fails even when its shape is the same.
            EXPECT_EQ(primPoints(d, static_cast<int64_t>(p)), c.firstFace[p]) << c.surfType << " prim " << p;
        }
    }
}

// With 4 points per axis on a unit box, each line has 4 points spaced 1/3 apart.
TEST_F(BoxTest, PolylinesRunStraightAlongOneAxis) {
    for (int surf = 0; surf <= 2; ++surf) {
        set("surftype", 0, surf);
        const geo::Detail& d = cook();
        for (int64_t p = 0; p < d.primitiveCount(); ++p) {
            const std::vector<int64_t> points = primPoints(d, p);
            ASSERT_EQ(points.size(), 4u);
            const V3 step = sub(position(d, points[1]), position(d, points[0]));
            EXPECT_NEAR(norm(step), 1.0 / 3, 1e-6);
            // Every segment must repeat the first step as a vector, which rules out bends,
            // reversals and a jump from the end of one row to the start of the next.
            for (size_t k = 1; k < points.size(); ++k) {
                const V3 s = sub(position(d, points[k]), position(d, points[k - 1]));
                for (int a = 0; a < 3; ++a) {
                    EXPECT_NEAR(s[a], step[a], 1e-6);
                }
            }
        }
    }
}

// Works in two parts: all points are taken back to box space and must lie on the surface, then one
// known corner is carried forward. The surface test alone would accept a box turned half way round
// one of its own axes; the corner settles the orientation.
TEST_F(BoxTest, PositionsAreScaledRotatedAboutXThenYThenZAndCentred) {
    setVec("divrate", 40, 30, 50);
    setVec("size", 1, 2, 3);
    setVec("r", 30, 45, 60);
    setVec("t", 1, -2, 3);
    set("scale", 0, 2);
    const geo::Detail& d = cook();
    // 40*30*50 - 38*28*48 = 8928 points, so the transform is checked on a large point set.
    ASSERT_GT(d.pointCount(), 2048);
    const double k = 3.14159265358979323846 / 180;
    const double ax = 30 * k, ay = 45 * k, az = 60 * k;
    auto rotate = [&](V3 v) {
        v = {v[0], std::cos(ax) * v[1] - std::sin(ax) * v[2], std::sin(ax) * v[1] + std::cos(ax) * v[2]};
        v = {std::cos(ay) * v[0] + std::sin(ay) * v[2], v[1], -std::sin(ay) * v[0] + std::cos(ay) * v[2]};
        return V3{std::cos(az) * v[0] - std::sin(az) * v[1], std::sin(az) * v[0] + std::cos(az) * v[1], v[2]};
    };
    // Size times the uniform scale of 2. The centre is not multiplied by the scale.
    const V3 size{2, 4, 6};
    const V3 center{1, -2, 3};
    // Undo centre and rotation: every point lies on the scaled box surface.
    const double kx = -30 * k, ky = -45 * k, kz = -60 * k;
    // The inverse undoes the turns in the opposite order, z then y then x, with negated angles.
    // Keeping the x, y, z order would not cancel the rotation.
    auto unrotate = [&](V3 v) {
        v = {std::cos(kz) * v[0] - std::sin(kz) * v[1], std::sin(kz) * v[0] + std::cos(kz) * v[1], v[2]};
        v = {std::cos(ky) * v[0] + std::sin(ky) * v[2], v[1], -std::sin(ky) * v[0] + std::cos(ky) * v[2]};
        return V3{v[0], std::cos(kx) * v[1] - std::sin(kx) * v[2], std::sin(kx) * v[1] + std::cos(kx) * v[2]};
    };
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const V3 local = unrotate(sub(position(d, p), center));
        int onSurface = 0;
        for (int a = 0; a < 3; ++a) {
            // No coordinate may leave the box, and below at least one must sit on a side; together
            // they place the point on the surface. The tolerance leaves room for float positions.
            ASSERT_LE(std::fabs(local[a]), size[a] / 2 + 1e-4);
            onSurface += std::fabs(std::fabs(local[a]) - size[a] / 2) < 1e-4;
        }
        ASSERT_GE(onSurface, 1) << "point " << p;
    }
    // Point 0 is the corner at +x, -y, +z, here (1, -2, 3) before rotation.
    const V3 corner = rotate({size[0] / 2, -size[1] / 2, size[2] / 2});
    const V3 p0 = position(d, 0);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(p0[a], center[a] + corner[a], 1e-5);
    }
}

// Compares each stored normal with one recomputed from the polygon's own points, so direction,
// length and the match between vertex and face are tested at once. Three different side lengths
// reveal a normal that was scaled along with the box.
TEST_F(BoxTest, VertexNormalsAreUnitOutwardAndPerpendicularForAnyShape) {
    set("vertexnormals", 0, 1);
    setVec("size", 1, 2, 5);
    setVec("r", 10, 70, -20);
    for (int surf : {3, 4, 5, 6}) {
        set("surftype", 0, surf);
        const geo::Detail& d = cook();
        const geo::Attribute* n = d.findAttribute(geo::AttributeOwner::Vertex, "N");
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->storage, geo::Storage::Float);
        EXPECT_EQ(n->tupleSize, 3);
        EXPECT_EQ(n->typeInfo, 4);
        for (int64_t p = 0; p < d.primitiveCount(); ++p) {
            V3 face = outwardNormal(d, p);
            // Dividing by this length needs polygons with area, which the nonzero sizes here
            // guarantee.
            const double l = norm(face);
            face = {face[0] / l, face[1] / l, face[2] / l};
            const geo::PrimitiveInfo info = d.primitiveInfo(p);
            for (int32_t k = 0; k < info.vertexCount; ++k) {
                const int64_t v = info.start + k;
                const V3 nv{n->getAsDouble(v, 0), n->getAsDouble(v, 1), n->getAsDouble(v, 2)};
                for (int a = 0; a < 3; ++a) {
                    ASSERT_NEAR(nv[a], face[a], 1e-5) << "surftype " << surf << " vertex " << v;
                }
            }
        }
    }
}

// With no height, the x and z faces collapse to lines and have no direction, while the two y faces
// coincide but still point opposite ways.
TEST_F(BoxTest, FlatBoxGivesZeroNormalsOnTheFacesAlongTheFlatAxis) {
    set("vertexnormals", 0, 1);
    setVec("size", 1, 0, 1);
    setVec("divrate", 2, 2, 2);
    const geo::Detail& d = cook();
    const geo::Attribute* n = d.findAttribute(geo::AttributeOwner::Vertex, "N");
    ASSERT_NE(n, nullptr);
    // Six quads, one per face in face order: +z, -z, +y, -y, +x, -x.
    const V3 expected[6] = {{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 0}, {0, 0, 0}};
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        for (int a = 0; a < 3; ++a) {
            // Two divisions per axis give one quad per face, so v / 4 is the face number. The
            // exact comparison also rejects NaN, the result of dividing a zero normal by its
            // length.
            EXPECT_EQ(n->getAsDouble(v, a), expected[v / 4][a]) << "vertex " << v;
        }
    }
}

// What one parameter edit after a cook with vertex normals on must redo.
struct StageCase {
    const char* name;
    const char* parm;
    int component;
    double value;
    // Expected outcome of comparing the signature and the data ids before and after the edit.
    // Where the edit turns normals off there is no id to compare, and normalsKept is not read.
    bool topologyKept;
    bool positionsKept;
    bool normalsKept;
};

class BoxStageTest : public BoxTest, public testing::WithParamInterface<StageCase> {};

// Checks an edit from two sides: what was left alone must keep its identity, and the whole output
// must match a fresh node with the same parameters. The second part catches a stage that was
// skipped although it was needed.
TEST_P(BoxStageTest, AnEditRedoesOnlyTheStagesItAffects) {
    const StageCase& c = GetParam();
    set("vertexnormals", 0, 1);
    // Starts away from the origin, so a centre edit has to start from the previous offset and
    // cannot assume zero.
    setVec("t", 0.25, 0, 0);
    // The reference is read again after the second cook, which works because the node updates the
    // same container in place.
    geo::Detail& d = cook();
    const geo::TopologySignature topology = d.topologySignature();
    const int64_t pId = pDataId();
    const int64_t nId = vertexN()->dataId();
    std::vector<V3> before;
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        before.push_back(position(d, p));
    }

    set(c.parm, c.component, c.value);
    cook();
    EXPECT_EQ(d.topologySignature() == topology, c.topologyKept);
    EXPECT_EQ(pDataId() == pId, c.positionsKept);
    geo::Attribute* n = vertexN();
    EXPECT_EQ(n != nullptr, box.findParm("vertexnormals")->values[0] != 0);
    if (n) {
        EXPECT_EQ(n->dataId() == nId, c.normalsKept);
    }
    // Point numbers mean the same thing only while the topology stands, so the old positions are
    // compared in that case alone.
    if (c.positionsKept && c.topologyKept) {
        for (int64_t p = 0; p < d.pointCount(); ++p) {
            ASSERT_EQ(position(d, p), before[static_cast<size_t>(p)]);
        }
    }
    // Both cooks count, even for the case that changes nothing.
    EXPECT_EQ(box.cookCount(), 2);

    // Whatever was redone, the result equals a box built from scratch.
    Box fresh(2, TrackedString("box2"), &strings, 0);
    // Copies every numeric component, so the table can name any numeric parameter without a change
    // here.
    for (int i = 0; i < box.parms().count(); ++i) {
        for (int k = 0; k < box.parms().parmAt(i)->size; ++k) {
            fresh.parms().parmAt(i)->setNumeric(k, box.parms().parmAt(i)->values[static_cast<size_t>(k)]);
        }
    }
    fresh.cook();
    const geo::Detail& f = *fresh.outputGeo(0);
    ASSERT_EQ(f.pointCount(), d.pointCount());
    ASSERT_EQ(f.vertexCount(), d.vertexCount());
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const V3 a = position(d, p);
        const V3 b = position(f, p);
        for (int k = 0; k < 3; ++k) {
            // Near, not equal: moving existing points by a difference can round differently from
            // placing them anew.
            ASSERT_NEAR(a[k], b[k], 1e-6);
        }
    }
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        ASSERT_EQ(d.vertexPoint.get(v, 0), f.vertexPoint.get(v, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, BoxStageTest,
    testing::Values(StageCase{"Nothing", "t", 0, 0.25, true, true, true},
                    StageCase{"Connectivity", "surftype", 0, 3, false, true, false},
                    StageCase{"Center", "t", 1, 2.5, true, false, true},
                    StageCase{"NormalsOff", "vertexnormals", 0, 0, true, true, true},
                    StageCase{"Size", "size", 2, 3, true, false, false},
                    StageCase{"Rotate", "r", 0, 45, true, false, false},
                    StageCase{"Scale", "scale", 0, 2, true, false, false},
                    StageCase{"Divisions", "divrate", 1, 6, false, false, false},
                    StageCase{"Consolidation", "consolidatepts", 0, 0, false, false, false},
                    StageCase{"UnusedType", "type", 0, 5, true, true, true}),
    [](const testing::TestParamInfo<StageCase>& info) { return std::string(info.param.name); });

// A centre edit adds the float difference of the old and new centres to the stored positions. The
// comparison is exact, so computing the positions again from the size would fail wherever the
// rounding differs.
TEST_F(BoxTest, CentreChangeMovesPointsByTheFloatDifference) {
    geo::Detail& d = cook();
    std::vector<V3> before;
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        before.push_back(position(d, p));
    }
    setVec("t", 0.1, -0.7, 3);
    cook();
    // New centre minus old centre, which is zero by default, taken in float as the node does.
    const float delta[3] = {0.1f - 0.0f, -0.7f, 3.0f};
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(static_cast<float>(position(d, p)[k]),
                      static_cast<float>(before[static_cast<size_t>(p)][k]) + delta[k]);
        }
    }
}

TEST_F(BoxTest, TurningNormalsOnAloneAddsThemWithoutTouchingTopologyOrPositions) {
    geo::Detail& d = cook();
    const geo::TopologySignature topology = d.topologySignature();
    const int64_t pId = pDataId();
    set("vertexnormals", 0, 1);
    cook();
    EXPECT_EQ(d.topologySignature(), topology);
    EXPECT_EQ(pDataId(), pId);
    ASSERT_NE(vertexN(), nullptr);
    // Vertex 0 belongs to the +z face, whose normal is (0, 0, 1).
    EXPECT_EQ(vertexN()->getAsDouble(0, 2), 1.0);
}

// NaN differs from itself, so comparing it with the remembered value reports a change each time.
// The cost must stay within the stage that uses the parameter.
TEST_F(BoxTest, ANanParameterRerunsItsStageOnEveryCook) {
    cook();
    box.findParm("size")->values[0] = std::numeric_limits<double>::quiet_NaN();
    cook();
    const int64_t first = pDataId();
    cook();
    // Nothing was edited between these two cooks, yet the positions were written again.
    EXPECT_NE(pDataId(), first);
    const geo::TopologySignature topology = box.outputGeo(0)->topologySignature();
    cook();
    // Size does not enter into connectivity, so the topology is kept.
    EXPECT_EQ(box.outputGeo(0)->topologySignature(), topology);
}

// Ways in which the output can stop being what the last cook built.
struct ReplacedCase {
    const char* name;
    // A plain function pointer; the lambdas in the table convert to it because they capture
    // nothing.
    void (*replace)(Box& box, StringsTable& strings);
};

class BoxReplacedOutputTest : public BoxTest, public testing::WithParamInterface<ReplacedCase> {};

// The parameters stay the same between the cooks, so the node has to notice the change by looking
// at its output, not at its parameters.
TEST_P(BoxReplacedOutputTest, RebuildsEverythingWhenTheOutputIsNotTheOneItBuilt) {
    set("vertexnormals", 0, 1);
    cook();
    GetParam().replace(box, strings);
    const geo::Detail& d = cook();
    EXPECT_EQ(d.pointCount(), 56);
    EXPECT_EQ(d.primitiveCount(), 54);
    EXPECT_EQ(d.vertexCount(), 216);
    // P is the one point attribute a box has. A "Cd" left over from the replaced output would make
    // this 2.
    EXPECT_EQ(d.attributes(geo::AttributeOwner::Point).live.size(), 1u);
    EXPECT_EQ(d.groupTables[0].live.size(), 0u);
    ASSERT_NE(d.findAttribute(geo::AttributeOwner::Vertex, "N"), nullptr);
    const math::BBox3<float> bounds = d.boundingBox();
    for (int a = 0; a < 3; ++a) {
        // Catches the overwritten positions: the counts are all still right there, but the upper x
        // bound would read 9.
        EXPECT_FLOAT_EQ(bounds.min[a], -0.5f);
        EXPECT_FLOAT_EQ(bounds.max[a], 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, BoxReplacedOutputTest,
    testing::Values(ReplacedCase{"ClearedInPlace",
                                 [](Box& box, StringsTable&) {
                                     box.output()->clear();
                                 }},
                    ReplacedCase{"NewContainer",
                                 [](Box& box, StringsTable& strings) {
                                     box.output() = std::make_shared<geo::Detail>(&strings);
                                 }},
                    ReplacedCase{"NoContainer",
                                 [](Box& box, StringsTable&) {
                                     // The next cook has to create a container, since the fixture
                                     // dereferences the output straight afterwards.
                                     box.output().reset();
                                 }},
                    ReplacedCase{"PositionsOverwritten",
                                 [](Box& box, StringsTable&) {
                                     for (int64_t p = 0; p < box.output()->pointCount(); ++p) {
                                         box.output()->P()->setFromDouble(p, 0, 9);
                                     }
                                 }},
                    ReplacedCase{"ForeignAttributeAndGroup",
                                 [](Box& box, StringsTable&) {
                                     box.output()->addAttribute(geo::AttributeOwner::Point, "Cd",
                                                                geo::Storage::Float, 3, 5, nullptr);
                                     box.output()->addGroup(geo::AttributeOwner::Point, "stale", false,
                                                            false);
                                 }},
                    ReplacedCase{"NormalsRemoved",
                                 [](Box& box, StringsTable&) {
                                     box.output()->attributes(geo::AttributeOwner::Vertex).remove("N");
                                 }}),
    [](const testing::TestParamInfo<ReplacedCase>& info) { return std::string(info.param.name); });

// Moving the box after its output was copied must reuse the topology and must leave the copy where
// it was: x of point 0 goes from 0.5 to 1.5 in the output and stays 0.5 in the copy.
TEST_F(BoxTest, ADownstreamCopyDoesNotForceARebuild) {
    geo::Detail& d = cook();
    geo::Detail copy(&strings);
    copy = d;
    const geo::TopologySignature topology = d.topologySignature();
    setVec("t", 1, 0, 0);
    cook();
    EXPECT_EQ(d.topologySignature(), topology);
    EXPECT_FLOAT_EQ(static_cast<float>(position(d, 0)[0]), 1.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(position(copy, 0)[0]), 0.5f);
}

// A box with a source on input 0. The parameters are set far from any input used here, so a result
// that still depends on them stands out.
class BoxInputTest : public BoxTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.connect(0, &source, 0));
        setVec("size", 5, 6, 7);
        setVec("r", 10, 20, 30);
        setVec("t", 9, 9, 9);
        set("scale", 0, 3);
    }
    // The source is a member of this class and is destroyed before the box in the base class, so
    // the link has to be cut while both exist.
    void TearDown() override { box.disconnect(0); }
    // Writes the points straight into the source's output, replacing the earlier count and
    // positions.
    void setInput(std::vector<V3> points) {
        geo::Detail& in = *source.outputGeo(0);
        in.setPointCount(static_cast<int64_t>(points.size()));
        for (size_t i = 0; i < points.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                in.P()->setFromDouble(static_cast<int64_t>(i), k, points[i][k]);
            }
        }
    }
    sop_test::SourceSop source{&strings};
};

TEST_F(BoxInputTest, SpansTheBoundingBoxOfTheInputWhateverTheParameters) {
    setInput({{0, 0, 0}, {2, 4, 6}, {1, -1, 3}});
    const geo::Detail& d = cook();
    const math::BBox3<float> bounds = d.boundingBox();
    // The lowest y comes from the third point and the other limits from the first two, so all
    // three points have to be taken into account.
    const V3 lo{0, -1, 0}, hi{2, 4, 6};
    for (int a = 0; a < 3; ++a) {
        EXPECT_FLOAT_EQ(bounds.min[a], static_cast<float>(lo[a]));
        EXPECT_FLOAT_EQ(bounds.max[a], static_cast<float>(hi[a]));
    }
    // Divisions still come from the parameters; the input replaces size and placement.
    EXPECT_EQ(d.pointCount(), 56);
}

TEST_F(BoxInputTest, MovingTheInputOnlyTranslates) {
    setInput({{0, 0, 0}, {2, 4, 6}});
    geo::Detail& d = cook();
    const geo::TopologySignature topology = d.topologySignature();
    // The same 2 x 4 x 6 extent moved by 1 in x, so the centre is all that differs.
    setInput({{1, 0, 0}, {3, 4, 6}});
    cook();
    EXPECT_EQ(d.topologySignature(), topology);
    EXPECT_FLOAT_EQ(d.boundingBox().min.x, 1.0f);
    EXPECT_FLOAT_EQ(d.boundingBox().max.x, 3.0f);
}

TEST_F(BoxInputTest, AnInputWithoutPointsLeavesTheParametersInForce) {
    const geo::Detail& d = cook();
    const math::BBox3<float> bounds = d.boundingBox();
    // The sides are 15, 18 and 21 after scaling. The x side alone spans 15 * cos 20 * cos 30,
    // about 12.2, once rotated, so 10 separates this from a unit box or an empty one.
    EXPECT_GT(bounds.max.x - bounds.min.x, 10.0f);
    box.disconnect(0);
    const geo::Detail& again = cook();
    EXPECT_GT(again.boundingBox().max.x - again.boundingBox().min.x, 10.0f);
}

// Two faces of 100000 x 100000 points need 2e10 points, past what 32 bits can count. After the
// failure a normal cook must work again, with nothing left over from the failed one.
TEST_F(BoxTest, TooManyElementsFailsAndLeavesTheOutputEmpty) {
    setVec("divrate", 100000, 100000, 2);
    EXPECT_EQ(cookFailure(box), "Too many elements.");
    EXPECT_EQ(box.outputGeo(0)->pointCount(), 0);
    EXPECT_EQ(box.outputGeo(0)->vertexCount(), 0);
    setVec("divrate", 4, 4, 4);
    EXPECT_EQ(cook().pointCount(), 56);
    EXPECT_EQ(box.outputGeo(0)->vertexCount(), 216);
}

// A huge value has to end in a CookError, and NaN counts as the minimum of 2 divisions, giving
// 2*4*4 = 32 points with none in the interior.
TEST_F(BoxTest, SaturatedDivisionsFailCleanly) {
    box.findParm("divrate")->values[0] = 1e300;
    EXPECT_THROW(box.cook(), CookError);
    box.findParm("divrate")->values[0] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(cook().pointCount(), 2 * 4 * 4);
}

}  // namespace
}  // namespace zv
