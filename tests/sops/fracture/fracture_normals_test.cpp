/*
 * Checks the computation of vertex normals on a unit cube, where the right answers are known.
 * computeVertexNormals writes a vertex attribute "N" for the faces picked by a group pattern, and
 * returns false with a message on failure. takeNormals brings such a result from a copy back to
 * the geometry it was copied from. Results are compared with normals worked out by hand, with a
 * direct run on the full geometry, and with the cooked output of the Normal operator.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/fracture/fracture_normals.h"
#include "sops/measure/normal.h"
#include "sops/sop_test_support.h"
#include "support/detail_digest.h"

namespace zv::sop_test {
namespace {

// The outward normal of each face of setUnitCube.
constexpr std::array<double, 3> kFaceNormals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0},
                                                   {1, 0, 0},  {0, 1, 0}, {-1, 0, 0}};

// Reads one vertex normal as doubles. The attribute pointer is used unchecked, so a test must
// first make sure that the detail has a vertex "N".
std::array<double, 3> vertexNormal(const geo::Detail& d, int64_t v) {
    const geo::Attribute* n = d.findAttribute(geo::AttributeOwner::Vertex, "N");
    return {n->getAsDouble(v, 0), n->getAsDouble(v, 1), n->getAsDouble(v, 2)};
}

// Neighbouring cube faces have normals 90 degrees apart. A cusp of 60 is below that, so the edges
// stay sharp and a corner gets a separate normal on each of its three faces. A cusp of 180 is
// above it, so the three merge into one corner normal.
TEST(FractureNormals, CuspAngleAndGroupReachTheNormals) {
    struct Case {
        const char* what;
        const char* group;
        double cusp;
        bool smooth;  // corner normals instead of face normals
    };
    const Case cases[] = {
        {"sharp cube", nullptr, 60, false},
        {"smooth cube", nullptr, 180, true},
        {"first face only", "0", 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StringsTable strings;
        geo::Detail cube(&strings);
        setUnitCube(cube);
        TrackedString message;
        ASSERT_TRUE(geo::fracture::computeVertexNormals(cube, c.group, c.cusp, message));
        EXPECT_TRUE(message.empty());
        ASSERT_NE(cube.findAttribute(geo::AttributeOwner::Vertex, "N"), nullptr);
        const int64_t faces = c.group ? 1 : 6;
        for (int64_t f = 0; f < faces; ++f) {
            const geo::PrimitiveInfo info = cube.primitiveInfo(f);
            for (int32_t i = 0; i < info.vertexCount; ++i) {
                const int64_t v = info.start + i;
                const std::array<double, 3> n = vertexNormal(cube, v);
                for (int k = 0; k < 3; ++k) {
                    // Cube points have coordinates 0 or 1, which this maps to -1 or 1, the
                    // direction from the cube's centre. The point (1, 0, 1) gives (1, -1, 1), and
                    // dividing by its length, the root of 3, gives about (0.577, -0.577, 0.577).
                    const double corner = cube.P()->getAsDouble(cube.vertexPoint.get(v, 0), k) * 2 - 1;
                    const double expected = c.smooth ? corner / std::sqrt(3.0) : kFaceNormals[f][k];
                    EXPECT_NEAR(n[k], expected, 1e-6) << "vertex " << v << " component " << k;
                }
            }
        }
        if (c.group) {
            // Vertices outside the group get no computed normal.
            const geo::PrimitiveInfo other = cube.primitiveInfo(1);
            const std::array<double, 3> n = vertexNormal(cube, other.start);
            EXPECT_NE(n, kFaceNormals[1]);
        }
    }
}

// A rejected group pattern must leave nothing half done: no "N" is added, the six faces remain,
// and the message quotes the pattern.
TEST(FractureNormals, AFailureLeavesTheGeometryAndGivesTheText) {
    StringsTable strings;
    geo::Detail cube(&strings);
    setUnitCube(cube);
    TrackedString message;
    EXPECT_FALSE(geo::fracture::computeVertexNormals(cube, "2a", 60, message));
    EXPECT_EQ(std::string(message.c_str()), "Unsupported group pattern: 2a");
    EXPECT_EQ(cube.findAttribute(geo::AttributeOwner::Vertex, "N"), nullptr);
    EXPECT_EQ(cube.primitiveCount(), 6);
}

// Names of the live attributes of one owner, in order.
std::string attributeNames(const geo::Detail& d, geo::AttributeOwner owner) {
    std::string names;
    for (const auto& a : d.attributes(owner).live) {
        std::string name;
        d.strings()->get(a->nameId, name);
        names += name + " ";
    }
    return names;
}

// Compares two routes to the same result: computing on a copy and taking the normals over, or
// computing directly on the full geometry. Attribute order, the type of "N" and the exact values
// must agree.
TEST(FractureNormals, TakenNormalsMatchNormalsOnTheGeometry) {
    struct Case {
        const char* what;
        geo::AttributeOwner owner;  // of the "N" present before, if any
        geo::Storage storage;
        int64_t tupleSize;
    };
    // A tuple size of 0 means that no "N" is added, so the owner in that row is not used. The
    // other rows differ from a three-component float vertex "N" in one respect each: owner,
    // storage or size.
    const Case cases[] = {
        {"no N", geo::AttributeOwner::Detail, geo::Storage::Float, 0},
        {"point N", geo::AttributeOwner::Point, geo::Storage::Float, 3},
        {"primitive N", geo::AttributeOwner::Primitive, geo::Storage::Float, 3},
        {"double vertex N", geo::AttributeOwner::Vertex, geo::Storage::Double, 3},
        {"vertex N of two", geo::AttributeOwner::Vertex, geo::Storage::Float, 2},
    };
    const geo::AttributeOwner owners[] = {geo::AttributeOwner::Point, geo::AttributeOwner::Vertex,
                                          geo::AttributeOwner::Primitive, geo::AttributeOwner::Detail};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StringsTable strings;
        geo::Detail cube(&strings);
        setUnitCube(cube);
        if (c.tupleSize > 0) {
            geo::Attribute* n = cube.addAttribute(c.owner, "N", c.storage, c.tupleSize, 0, nullptr);
            n->setFromDouble(0, 0, 0.5);
        }
        geo::Detail normals(&strings);
        normals = cube;
        // Added only after the copy was made, so the copy has no "name". The attribute lists
        // compared below thus also show that taking normals leaves the target's own attributes in
        // place.
        cube.addAttribute(geo::AttributeOwner::Primitive, "name", geo::Storage::String, 1, 0, nullptr);
        geo::Detail direct(&strings);
        direct = cube;
        TrackedString message;
        ASSERT_TRUE(geo::fracture::computeVertexNormals(direct, "0 2", 60, message));
        ASSERT_TRUE(geo::fracture::computeVertexNormals(normals, "0 2", 60, message));
        geo::fracture::takeNormals(cube, normals);
        for (const geo::AttributeOwner owner : owners) {
            EXPECT_EQ(attributeNames(cube, owner), attributeNames(direct, owner));
        }
        const geo::Attribute* taken = cube.findAttribute(geo::AttributeOwner::Vertex, "N");
        const geo::Attribute* expected = direct.findAttribute(geo::AttributeOwner::Vertex, "N");
        ASSERT_NE(taken, nullptr);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(taken->storage, expected->storage);
        EXPECT_EQ(taken->tupleSize, expected->tupleSize);
        EXPECT_EQ(taken->typeInfo, expected->typeInfo);
        for (int64_t v = 0; v < cube.vertexCount(); ++v) {
            EXPECT_EQ(vertexNormal(cube, v), vertexNormal(direct, v)) << "vertex " << v;
        }
    }
}

// The same bits as a Normal operator at that cusp angle, keeping no
// original normal, on the primitives of the group.
TEST(FractureNormals, MatchTheNormalOperator) {
    struct Case {
        const char* what;
        const char* group;
        double cusp;
        bool pointN;
    };
    const Case cases[] = {
        {"all, sharp", nullptr, 15, false},
        {"all, smooth, point N before", nullptr, 150, true},
        {"group", "0 2-3", 60, false},
        {"empty group, point N before", "__none", 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StringsTable strings;
        SourceSop source(&strings);
        setUnitCube(*source.output());
        geo::Detail& cube = *source.output();
        // Left without members, so the last case selects no face. It has to exist before the cook
        // and before the copy below, because both sides look it up by name.
        cube.addGroup(geo::AttributeOwner::Primitive, "__none", false, false);
        if (c.pointN) {
            geo::Attribute* n =
                cube.addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3, 0, nullptr);
            n->setFromDouble(1, 2, 0.5);
        }
        Normal node(4, TrackedString("normal"), &strings, 0);
        ASSERT_TRUE(node.connect(0, &source, 0));
        // The cast to float loses nothing, since 15, 150, 60 and 40 are exact in float; both sides
        // work with the same angle.
        setParm(node, "cuspangle", 0, static_cast<float>(c.cusp));
        setParm(node, "origifzero", 0, 0);
        if (c.group) {
            setText(node, "group", c.group);
            setParm(node, "grouptype", 0, 4);
        }
        ASSERT_EQ(cookFailure(node), "no failure");
        geo::Detail direct(&strings);
        direct = cube;
        TrackedString message;
        ASSERT_TRUE(geo::fracture::computeVertexNormals(direct, c.group, c.cusp, message));
        EXPECT_EQ(test::digestOf(direct), test::digestOf(*node.outputGeo(0)));
    }
}

}  // namespace
}  // namespace zv::sop_test
