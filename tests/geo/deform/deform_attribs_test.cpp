/*
 * Checks two jobs of deformattribs: carrying vectors, normals, quaternions and matrices through
 * one 3x3 Jacobian per point, and rebuilding point normals around deformed points. Tests that need
 * a mesh build it first, then add attributes sized to its element counts, run the call and read
 * the values back as doubles. Hand-worked tables cover which attributes are carried, by which
 * rule, and which points get new normals. The last two tests compare bits instead: one thread
 * against many, and the transform against a geo::AttribXform record prepared per point. Jacobians
 * are nine floats per point in point order, also when the values sit on vertices.
 */
#include "geo/deform/deform_attribs.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <tbb/global_control.h>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/normals/normals.h"
#include "geo/normals/normals_test_geometry.h"
#include "geo/transform/attrib_xform.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using geo::Storage;
using Jacobian = std::array<float, 9>;

// Isolates the rounding to single precision: with this Jacobian, any change in a 64-bit value
// comes from the float arithmetic alone.
constexpr Jacobian kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// Tells the two main rules apart: a vector doubles under it, while a normal goes through the
// inverse transpose and halves.
constexpr Jacobian kScale2 = {2, 0, 0, 0, 2, 0, 0, 0, 2};
// Row k is the image of axis k: x goes to (1, 1, 0).
constexpr Jacobian kShear = {1, 1, 0, 0, 1, 0, 0, 0, 1};
// The determinant is -1, so this reaches the handling of mirrored normals and quaternions.
constexpr Jacobian kMirrorX = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
// The determinant is 0, so no inverse exists: normals and quaternions must keep their input, while
// a vector still loses its z.
constexpr Jacobian kFlatZ = {1, 0, 0, 0, 1, 0, 0, 0, 0};
// A quarter turn about z: x goes to y, y to -x.
constexpr Jacobian kTurnZ = {0, 1, 0, -1, 0, 0, 0, 0, 1};

// Which elements a group passed for the attribute's owner holds.
enum class Members { All, None, Second };

// Three points and one triangle whose vertices 0, 1, 2 use points 2, 0, 1.
void buildTriangle(geo::Detail& d) {
    // Each vertex index differs from the index of its point, so mixing up the two numberings picks
    // another element's data.
    normals_test::build(d, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{2, 0, 1}}});
}

// The number of values sets the tuple size, and each element of the owner gets the same tuple. The
// detail must already have its final element counts, because the loop fills only the elements that
// exist at the time of the call.
geo::Attribute* addValues(geo::Detail& d, AttributeOwner owner, const char* name, Storage storage,
                          int32_t typeInfo, const std::vector<double>& values) {
    geo::Attribute* a =
        d.addAttribute(owner, name, storage, static_cast<int64_t>(values.size()), typeInfo, nullptr);
    for (int64_t e = 0; e < d.attributes(owner).elementCount; ++e) {
        for (size_t c = 0; c < values.size(); ++c) {
            a->setFromDouble(e, static_cast<int64_t>(c), values[c]);
        }
    }
    return a;
}

// The attribute must exist, as the lookup result is used unchecked. Float storage widens to double
// without loss, so callers can compare the result exactly.
std::vector<double> valuesOf(const geo::Detail& d, AttributeOwner owner, const char* name, int64_t element) {
    const geo::Attribute* a = d.findAttribute(owner, name);
    std::vector<double> v;
    for (int64_t c = 0; c < a->tupleSize; ++c) {
        v.push_back(a->getAsDouble(element, c));
    }
    return v;
}

// One row of the transform table, filled by position. Members from pattern on have defaults, but a
// row that sets a later one must spell out those before it, which is why the group rows repeat "*"
// and false.
struct TransformCase {
    const char* label;
    AttributeOwner owner;
    Storage storage;
    int32_t typeInfo;
    // The length is also the tuple size of the attribute, so four values with vector type info
    // make a vector of 4, which is left untouched.
    std::vector<double> in;
    Jacobian jacobian;
    std::vector<double> out;  // for transformed elements; the others keep in
    const char* pattern = "*";
    // When set, a normal changes direction but keeps its input length: (1, 2, 3) under kScale2
    // stays (1, 2, 3) instead of being halved. A zero normal must stay zero.
    bool keepNormalLength = false;
    Members members = Members::All;
    // Zero demands exact equality, which holds for rows whose arithmetic is exact in float. Only
    // the turned quaternion, whose result involves a square root, needs slack.
    double tolerance = 0;
};

// Expected values follow the row convention, value times matrix. Under kShear the vector (1, 2, 3)
// gives y = 1*1 + 2*1 = 3, hence (1, 3, 3). The inverse of kShear has first row (1, -1, 0), so the
// normal (0, 1, 0) becomes (-1, 1, 0). A mirror also flips the sign of the normal: for (1, 2, 3)
// under kMirrorX the inverse transpose gives (-1, 2, 3), and the negative determinant turns that
// into (1, -2, -3).
std::vector<TransformCase> transformCases() {
    // A quarter turn about z is the quaternion (0, 0, sin 45°, cos 45°). The value is rounded to
    // float first because the attribute under test stores floats.
    const double sqrtHalf = static_cast<float>(std::sqrt(0.5));
    // A 4x4 matrix in rows. Only the first three columns are multiplied, so the 9 in the fourth
    // column survives. The last row goes through the linear part as well: under kShear (5, 6, 7,
    // 1) becomes (5, 5 + 6, 7, 1).
    const std::vector<double> id4 = {1, 0, 0, 9, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    // Quaternions are stored x, y, z, w. Under kMirrorX the identity becomes (1, 0, 0, 0), a half
    // turn about x: negating the mirror gives diag(1, -1, -1), which is a proper rotation. The
    // 64-bit rows expect float values such as 0.1f, since the arithmetic runs in single precision
    // even when the storage is double.
    return {
        {"colour untouched under *",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoColor,
         {1, 2, 3},
         kScale2,
         {1, 2, 3}},
        {"type none untouched",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoNone,
         {1, 2, 3},
         kScale2,
         {1, 2, 3}},
        {"vector by rows",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoVector,
         {1, 2, 3},
         kShear,
         {1, 3, 3}},
        {"vector doubled",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoVector,
         {1, 2, 3},
         kScale2,
         {2, 4, 6}},
        {"vertex vector",
         AttributeOwner::Vertex,
         Storage::Float,
         geo::kTypeInfoVector,
         {1, 2, 3},
         kShear,
         {1, 3, 3}},
        {"normal halved",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoNormal,
         {1, 2, 3},
         kScale2,
         {0.5, 1, 1.5}},
        {"normal keeps length",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoNormal,
         {1, 2, 3},
         kScale2,
         {1, 2, 3},
         "*",
         true},
        {"zero normal keeps length",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoNormal,
         {0, 0, 0},
         kScale2,
         {0, 0, 0},
         "*",
         true},
        {"normal by inverse transpose",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoNormal,
         {0, 1, 0},
         kShear,
         {-1, 1, 0}},
        {"64-bit normal through single precision",
         AttributeOwner::Point,
         Storage::Double,
         geo::kTypeInfoNormal,
         {0.1, 0.2, 0.3},
         kIdentity,
         {0.1f, 0.2f, 0.3f}},
        {"64-bit vector through single precision",
         AttributeOwner::Vertex,
         Storage::Double,
         geo::kTypeInfoVector,
         {0.1, 0.2, 0.3},
         kScale2,
         {0.2f, 0.4f, 0.6f}},
        {"mirrored normal",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoNormal,
         {1, 2, 3},
         kMirrorX,
         {1, -2, -3}},
        {"mirrored quaternion",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoQuaternion,
         {0, 0, 0, 1},
         kMirrorX,
         {1, 0, 0, 0}},
        {"turned quaternion",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoQuaternion,
         {0, 0, 0, 1},
         kTurnZ,
         {0, 0, sqrtHalf, sqrtHalf},
         "*",
         false,
         Members::All,
         1e-7},
        {"singular normal unchanged",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoNormal,
         {1, 2, 3},
         kFlatZ,
         {1, 2, 3}},
        {"singular quaternion unchanged",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoQuaternion,
         {0.6, 0, 0, 0.8},
         kFlatZ,
         {0.6f, 0, 0, 0.8f}},
        {"singular vector collapses",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoVector,
         {1, 2, 3},
         kFlatZ,
         {1, 2, 0}},
        {"matrix of 9 by rows",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoMatrix,
         {1, 2, 0, 0, 1, 0, 0, 0, 1},
         kShear,
         {1, 3, 0, 0, 1, 0, 0, 0, 1}},
        {"matrix3 of 16 as 4x4",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoMatrix3,
         id4,
         kShear,
         {1, 1, 0, 9, 0, 1, 0, 0, 0, 0, 1, 0, 5, 11, 7, 1}},
        {"vector of 4 untouched",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoVector,
         {1, 2, 3, 4},
         kScale2,
         {1, 2, 3, 4}},
        {"integer vector untouched",
         AttributeOwner::Point,
         Storage::Int,
         geo::kTypeInfoVector,
         {1, 2, 3},
         kScale2,
         {1, 2, 3}},
        {"primitive vector untouched",
         AttributeOwner::Primitive,
         Storage::Float,
         geo::kTypeInfoVector,
         {1, 2, 3},
         kScale2,
         {1, 2, 3}},
        {"pattern not matching",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoVector,
         {1, 2, 3},
         kScale2,
         {1, 2, 3},
         "other"},
        {"last pattern excludes",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoVector,
         {1, 2, 3},
         kScale2,
         {1, 2, 3},
         "* ^value"},
        {"comma separated",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoVector,
         {1, 2, 3},
         kScale2,
         {2, 4, 6},
         "other,value"},
        {"empty point group",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoVector,
         {1, 2, 3},
         kScale2,
         {1, 2, 3},
         "*",
         false,
         Members::None},
        {"point group member",
         AttributeOwner::Point,
         Storage::Float,
         geo::kTypeInfoVector,
         {1, 2, 3},
         kScale2,
         {2, 4, 6},
         "*",
         false,
         Members::Second},
        {"vertex group member",
         AttributeOwner::Vertex,
         Storage::Float,
         geo::kTypeInfoNormal,
         {1, 2, 3},
         kScale2,
         {0.5, 1, 1.5},
         "*",
         false,
         Members::Second},
    };
}

// Builds a fresh triangle for each row, so no attribute or group leaks from one case into the
// next. Elements outside the group are checked too and must still hold the input.
TEST(DeformAttribs, TransformsByKindOwnerPatternAndGroup) {
    for (const TransformCase& c : transformCases()) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        geo::Detail d(&strings);
        buildTriangle(d);
        addValues(d, c.owner, "value", c.storage, c.typeInfo, c.in);
        std::vector<float> jacobians;
        // The same Jacobian goes to all three points, so these rows do not depend on which point a
        // vertex uses; VertexValuesUseTheirPointsJacobian covers that mapping.
        for (int p = 0; p < 3; ++p) {
            jacobians.insert(jacobians.end(), c.jacobian.begin(), c.jacobian.end());
        }
        // The triangle has three points and three vertices, so both groups hold three bits. They
        // start empty, which is already the state that Members::None needs.
        geo::ElementGroup points(&strings, "", AttributeOwner::Point, 3, false, false);
        geo::ElementGroup vertices(&strings, "", AttributeOwner::Vertex, 3, false, false);
        if (c.members == Members::Second) {
            points.add(1);
            vertices.add(1);
        }
        // The other owner's group is always empty: the groups are independent.
        const bool vertexOwner = c.owner == AttributeOwner::Vertex;
        // A null group means every element, whereas an empty group means none; Members::All
        // therefore has to pass null.
        const bool all = c.members == Members::All;
        geo::ElementGroup empty(&strings, "", AttributeOwner::Point, 3, false, false);
        // The group of the attribute's own owner carries the case, and the other argument is
        // empty. If the transform consulted the wrong group, the rows that expect a change would
        // come back unchanged.
        deformattribs::transformAttributes(
            d, c.pattern, jacobians.data(), vertexOwner ? &empty : (all ? nullptr : &points),
            vertexOwner ? (all ? nullptr : &vertices) : &empty, c.keepNormalLength);
        for (int64_t e = 0; e < d.attributes(c.owner).elementCount; ++e) {
            // Element 1 is the only member in the Second case. Rows that must not be carried at
            // all, such as the primitive vector, have out equal to in, so they pass under All as
            // well.
            const bool transformed = all || (c.members == Members::Second && e == 1);
            const std::vector<double>& expected = transformed ? c.out : c.in;
            const std::vector<double> got = valuesOf(d, c.owner, "value", e);
            // Stops the test on a size mismatch, since the loop below indexes both vectors by the
            // same k.
            ASSERT_EQ(got.size(), expected.size());
            for (size_t k = 0; k < got.size(); ++k) {
                EXPECT_NEAR(got[k], expected[k], c.tolerance) << "element " << e << " component " << k;
            }
        }
    }
}

// Gives each point its own scale, so a vertex value transformed with another point's Jacobian
// shows up as a wrong factor.
TEST(DeformAttribs, VertexValuesUseTheirPointsJacobian) {
    StringsTable strings;
    geo::Detail d(&strings);
    buildTriangle(d);
    addValues(d, AttributeOwner::Vertex, "N", Storage::Float, geo::kTypeInfoNormal, {2, 4, 8});
    addValues(d, AttributeOwner::Vertex, "v", Storage::Float, geo::kTypeInfoVector, {1, 1, 1});
    // Point p scales uniformly by 2^p.
    std::vector<float> jacobians;
    for (int p = 0; p < 3; ++p) {
        // Powers of two keep the products and quotients exact in float, which lets the checks
        // below use plain equality.
        const float s = static_cast<float>(1 << p);
        jacobians.insert(jacobians.end(), {s, 0, 0, 0, s, 0, 0, 0, s});
    }
    deformattribs::transformAttributes(d, "*", jacobians.data(), nullptr, nullptr, false);
    // Repeats the vertex order of buildTriangle and must change along with it.
    const int64_t pointOfVertex[3] = {2, 0, 1};
    for (int64_t v = 0; v < 3; ++v) {
        // Vertex 0 uses point 2, so s is 4: its normal (2, 4, 8) becomes (0.5, 1, 2) and its
        // vector (1, 1, 1) becomes (4, 4, 4).
        const double s = static_cast<double>(1 << pointOfVertex[v]);
        EXPECT_EQ(valuesOf(d, AttributeOwner::Vertex, "N", v), (std::vector<double>{2 / s, 4 / s, 8 / s}))
            << v;
        EXPECT_EQ(valuesOf(d, AttributeOwner::Vertex, "v", v), (std::vector<double>{s, s, s})) << v;
    }
}

// Lets a caller find out beforehand whether the Jacobians would be used. The answer must agree
// with what transformAttributes carries: a matching name, float or double storage, point or vertex
// owner, and a tuple size that fits the type info.
TEST(DeformAttribs, NeedsJacobiansOnlyForCarriedAttributes) {
    struct Case {
        const char* label;
        AttributeOwner owner;
        Storage storage;
        int32_t typeInfo;
        int tupleSize;
        const char* pattern;
        bool needed;
    };
    // Both matrix type infos count with 9 or 16 components, but a quaternion needs exactly 4.
    // Color and hpoint are never carried, and an empty pattern matches nothing.
    const Case cases[] = {
        {"point vector", AttributeOwner::Point, Storage::Float, geo::kTypeInfoVector, 3, "*", true},
        {"vertex 64-bit normal", AttributeOwner::Vertex, Storage::Double, geo::kTypeInfoNormal, 3, "v*",
         true},
        {"quaternion", AttributeOwner::Point, Storage::Float, geo::kTypeInfoQuaternion, 4, "value", true},
        {"matrix of 16", AttributeOwner::Vertex, Storage::Float, geo::kTypeInfoMatrix, 16, "*", true},
        {"matrix3 of 9", AttributeOwner::Point, Storage::Float, geo::kTypeInfoMatrix3, 9, "*", true},
        {"colour", AttributeOwner::Point, Storage::Float, geo::kTypeInfoColor, 3, "*", false},
        {"hpoint", AttributeOwner::Point, Storage::Float, geo::kTypeInfoHPoint, 4, "*", false},
        {"quaternion of 3", AttributeOwner::Point, Storage::Float, geo::kTypeInfoQuaternion, 3, "*", false},
        {"integer normal", AttributeOwner::Point, Storage::Int64, geo::kTypeInfoNormal, 3, "*", false},
        {"primitive vector", AttributeOwner::Primitive, Storage::Float, geo::kTypeInfoVector, 3, "*", false},
        {"detail normal", AttributeOwner::Detail, Storage::Float, geo::kTypeInfoNormal, 3, "*", false},
        {"excluded", AttributeOwner::Point, Storage::Float, geo::kTypeInfoVector, 3, "* ^value", false},
        {"empty pattern", AttributeOwner::Point, Storage::Float, geo::kTypeInfoVector, 3, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        geo::Detail d(&strings);
        buildTriangle(d);
        // The positions match "*" but do not call for Jacobians on their own. Checking this before
        // the attribute is added ties a later true to that attribute.
        EXPECT_FALSE(deformattribs::needsJacobians(d, "*")) << "P alone";
        addValues(d, c.owner, "value", c.storage, c.typeInfo, std::vector<double>(c.tupleSize, 1.0));
        EXPECT_EQ(deformattribs::needsJacobians(d, c.pattern), c.needed);
    }
}

// Two quads side by side in z = 0 over points 0 to 5 and an open polyline
// over points 6 and 7.
void buildStrip(geo::Detail& d) {
    // Points 1 and 4 are the edge shared by the quads. The open polyline has no area and shares no
    // point with them, so its normals can be checked separately.
    normals_test::build(
        d, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0, 3, 0}, {1, 3, 0}},
        {{{0, 1, 4, 3}}, {{1, 2, 5, 4}}, {{6, 7}, false}});
}

// Checks which points are reported as affected, that exactly those get a new normal, and that a
// run which does not apply leaves both the attribute and the group as they were.
TEST(DeformAttribs, RecomputesNormalsAroundTheDeformedPoints) {
    struct Case {
        const char* label;
        const char* pattern;
        const char* name;
        Storage storage;
        int32_t typeInfo;
        std::vector<int64_t> deformed;
        // When set, a primitive counts only if it has both deformed and undeformed points. With 0,
        // 1, 3 and 4 deformed, the first quad lies wholly inside and is skipped, while the second
        // has 1 and 4 deformed but not 2 and 5, so its points 1, 2, 4, 5 are affected.
        bool boundaryOnly;
        // False when no point attribute N with normal type info matches the pattern. True with an
        // empty affected list is a different outcome: the group is still reset and sized, but no
        // normal is written.
        bool runs;
        std::vector<int64_t> affected;
    };
    // Deforming point 0 touches only the first quad and affects 0, 1, 3, 4. Deforming point 1
    // touches both quads and so affects all six of their points, including those that did not
    // move.
    const Case cases[] = {
        {"touching primitives",
         "*",
         "N",
         Storage::Float,
         geo::kTypeInfoNormal,
         {0},
         false,
         true,
         {0, 1, 3, 4}},
        {"shared edge",
         "N",
         "N",
         Storage::Double,
         geo::kTypeInfoNormal,
         {1},
         false,
         true,
         {0, 1, 2, 3, 4, 5}},
        {"inside left alone",
         "*",
         "N",
         Storage::Float,
         geo::kTypeInfoNormal,
         {0, 1, 3, 4},
         true,
         true,
         {1, 2, 4, 5}},
        {"all deformed on the boundary",
         "*",
         "N",
         Storage::Float,
         geo::kTypeInfoNormal,
         {0, 1, 2, 3, 4, 5, 6, 7},
         true,
         true,
         {}},
        {"open curve gets zero", "*", "N", Storage::Float, geo::kTypeInfoNormal, {6}, false, true, {6, 7}},
        {"nothing deformed", "*", "N", Storage::Float, geo::kTypeInfoNormal, {}, false, true, {}},
        {"pattern excludes N", "* ^N", "N", Storage::Float, geo::kTypeInfoNormal, {0}, false, false, {}},
        {"N not a normal", "*", "N", Storage::Float, geo::kTypeInfoVector, {0}, false, false, {}},
        {"no N", "*", "other", Storage::Float, geo::kTypeInfoNormal, {0}, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        geo::Detail d(&strings);
        buildStrip(d);
        // The value 9 cannot come out of a unit or zero normal, so it marks the points that were
        // not written.
        addValues(d, AttributeOwner::Point, c.name, c.storage, c.typeInfo, {9, 9, 9});
        geo::ElementGroup deformed(&strings, "", AttributeOwner::Point, 8, false, false);
        for (const int64_t p : c.deformed) {
            deformed.add(p);
        }
        // An earlier, ordered content that a run replaces and a skip keeps.
        geo::ElementGroup affected(&strings, "", AttributeOwner::Point, 2, true, false);
        // The group starts with two bits, ordered and with a member, unlike any result of a run
        // over eight points, so both a replacement and a skip can be recognised.
        affected.add(1);
        TrackedVector<float> normals;
        geo::normals::NormalScratch scratch;
        deformattribs::recomputeAffectedNormals(d, c.pattern, deformed, affected, normals, scratch,
                                                c.boundaryOnly);
        // After a skip, order, size and membership must all be the old ones, and normals is not
        // checked.
        if (!c.runs) {
            EXPECT_TRUE(affected.ordered);
            EXPECT_EQ(affected.bits.size(), 2);
            EXPECT_TRUE(affected.contains(1));
            for (int64_t p = 0; p < 8; ++p) {
                EXPECT_EQ(valuesOf(d, AttributeOwner::Point, c.name, p), (std::vector<double>{9, 9, 9})) << p;
            }
            continue;
        }
        EXPECT_FALSE(affected.ordered);
        ASSERT_EQ(affected.bits.size(), 8);
        // Three floats for each of the eight points, indexed by point number and not packed to the
        // affected points.
        ASSERT_EQ(normals.size(), 24u);
        std::vector<int64_t> members;
        for (int64_t p = 0; p < 8; ++p) {
            if (affected.contains(p)) {
                members.push_back(p);
            }
        }
        EXPECT_EQ(members, c.affected);
        for (int64_t p = 0; p < 8; ++p) {
            const std::vector<double> got = valuesOf(d, AttributeOwner::Point, "N", p);
            if (!affected.contains(p)) {
                EXPECT_EQ(got, (std::vector<double>{9, 9, 9})) << p;
                continue;
            }
            // The quads face one way in z; the polyline gives no normal.
            const double z = p < 6 ? std::abs(got[2]) : 0.0;
            // Only x and y are fixed here, because comparing got[2] with itself leaves the sign of
            // z open. The next check demands length 1 on the quads and 0 on the polyline, whose
            // old 9s must be overwritten.
            EXPECT_EQ(got, (std::vector<double>{0, 0, got[2]})) << p;
            EXPECT_EQ(z, p < 6 ? 1.0 : 0.0) << p;
            // The attribute must hold the same number as the buffer, also for double storage,
            // where the float is widened exactly.
            EXPECT_EQ(got[2], normals[static_cast<size_t>(3 * p + 2)]) << p;
        }
    }
}

// A grid of n x n points in quads with a point vector, normal and
// quaternion and a vertex normal, and a different Jacobian at every point.
void buildDeformGrid(geo::Detail& d, int n, std::vector<float>& jacobians) {
    std::vector<math::Vec3<float>> points;
    std::vector<normals_test::Prim> prims;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            // The small bumps in y tilt the quads differently, so the recomputed normals vary over
            // the grid.
            points.push_back(
                {static_cast<float>(c), 0.01f * static_cast<float>((r * c) % 7), static_cast<float>(r)});
            // The last row and column start no quad. For n = 120 the first quad is 0, 1, 121, 120,
            // in order around its border.
            if (r + 1 < n && c + 1 < n) {
                const int64_t p = int64_t{r} * n + c;
                prims.push_back({{p, p + 1, p + n + 1, p + n}});
            }
        }
    }
    normals_test::build(d, points, prims);
    // Mixes owners, storages and kinds so that one run passes through several transform paths. The
    // quaternion is not of unit length: its squares add up to 0.95.
    addValues(d, AttributeOwner::Point, "v", Storage::Float, geo::kTypeInfoVector, {1, 2, 3});
    addValues(d, AttributeOwner::Point, "N", Storage::Float, geo::kTypeInfoNormal, {0, 1, 0});
    addValues(d, AttributeOwner::Point, "orient", Storage::Double, geo::kTypeInfoQuaternion,
              {0.1, 0.2, 0.3, 0.9});
    addValues(d, AttributeOwner::Vertex, "vn", Storage::Float, geo::kTypeInfoNormal, {1, 0, 0});
    // The caller may reuse the vector for a second grid, as the thread test does, so old entries
    // must go first.
    jacobians.clear();
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        // The determinant is 1 - 2a² - 3a³. It is 0.125 at a = 0.5 and -0.368 at a = 0.6, so the
        // grid holds both ordinary and mirroring Jacobians.
        const float a = 0.001f * static_cast<float>(p % 997);
        jacobians.insert(jacobians.end(), {1 + a, a, 0, -a, 1, 2 * a, 0, a, 1 - a});
    }
}

// Every value of every point and vertex attribute, as bits.
std::vector<uint64_t> attributeBits(const geo::Detail& d) {
    // The order is owner, attribute, element, component, so two results are comparable only for
    // details built in the same way. Bits also tell 0 from -0 and let equal NaNs compare equal,
    // which comparing doubles would not.
    std::vector<uint64_t> bits;
    for (const AttributeOwner owner : {AttributeOwner::Point, AttributeOwner::Vertex}) {
        for (const auto& a : d.attributes(owner).live) {
            for (int64_t e = 0; e < d.attributes(owner).elementCount; ++e) {
                for (int64_t c = 0; c < a->tupleSize; ++c) {
                    const double v = a->getAsDouble(e, c);
                    uint64_t word = 0;
                    std::memcpy(&word, &v, sizeof word);
                    bits.push_back(word);
                }
            }
        }
    }
    return bits;
}

// Splitting the work over threads must not change a single bit, since differing rounding would
// make results depend on the machine.
TEST(DeformAttribs, SameBitsOnOneThreadAndOnAll) {
    std::vector<uint64_t> results[2];
    for (const size_t slot : {size_t{0}, size_t{1}}) {
        // Declared inside the loop so that the limit of one thread ends with the first pass; the
        // second pass then runs with the default parallelism.
        std::optional<tbb::global_control> limit;
        if (slot == 0) {
            limit.emplace(tbb::global_control::max_allowed_parallelism, 1);
        }
        StringsTable strings;
        geo::Detail d(&strings);
        std::vector<float> jacobians;
        buildDeformGrid(d, 120, jacobians);
        geo::ElementGroup deformed(&strings, "", AttributeOwner::Point, d.pointCount(), false, false);
        deformed.setRange(0, d.pointCount() / 2, true);
        // Leaves the point normal N out, because the next call rebuilds it from the surface around
        // the deformed half of the points.
        deformattribs::transformAttributes(d, "* ^N", jacobians.data(), nullptr, nullptr, true);
        geo::ElementGroup affected(&strings, "", AttributeOwner::Point, 0, false, false);
        TrackedVector<float> normals;
        geo::normals::NormalScratch scratch;
        deformattribs::recomputeAffectedNormals(d, "*", deformed, affected, normals, scratch, false);
        results[slot] = attributeBits(d);
        // Every attribute, the point normal included, on every point.
        geo::Detail all(&strings);
        buildDeformGrid(all, 120, jacobians);
        // The second detail takes the normal through the transform instead and lets lengths
        // change, which covers the path that the first detail skips.
        deformattribs::transformAttributes(all, "*", jacobians.data(), nullptr, nullptr, false);
        const std::vector<uint64_t> bits = attributeBits(all);
        results[slot].insert(results[slot].end(), bits.begin(), bits.end());
    }
    EXPECT_EQ(results[0], results[1]);
}

// Vectors and normals in either storage, on every point or on a group, with
// and without the kept normal length, land on the bits of the general
// transform record prepared from each point's Jacobian (a free normal: the
// record's normal matrix times the value).
TEST(DeformAttribs, MatchesTheTransformRecordBitForBit) {
    const struct {
        const char* label;
        Storage storage;
        int32_t typeInfo;
        geo::XformKind kind;
        bool grouped;
        bool keepLength;
    } cases[] = {
        {"float vector", Storage::Float, geo::kTypeInfoVector, geo::XformKind::Vector, false, true},
        {"double vector", Storage::Double, geo::kTypeInfoVector, geo::XformKind::Vector, false, true},
        {"float normal", Storage::Float, geo::kTypeInfoNormal, geo::XformKind::Normal, false, true},
        {"float normal, free length", Storage::Float, geo::kTypeInfoNormal, geo::XformKind::Normal, false,
         false},
        {"float normal on a group", Storage::Float, geo::kTypeInfoNormal, geo::XformKind::Normal, true, true},
        {"double normal", Storage::Double, geo::kTypeInfoNormal, geo::XformKind::Normal, false, true},
        {"double normal, free length", Storage::Double, geo::kTypeInfoNormal, geo::XformKind::Normal, false,
         false},
    };
    // The Jacobians are drawn once and shared by all cases, while the input values are drawn anew
    // for each. The fixed seed makes a failing point come back on the next run.
    constexpr int64_t kPoints = 5000;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-3.0f, 3.0f);
    std::vector<float> jacobians(9 * kPoints);
    for (float& j : jacobians) {
        j = value(random);
    }
    // A singular and a mirroring Jacobian among them.
    std::fill_n(jacobians.begin() + 9 * 70, 9, 0.0f);
    const float mirror[9] = {-1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(mirror, mirror + 9, jacobians.begin() + 9 * 71);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        geo::Detail d(&strings);
        ASSERT_TRUE(d.setPointCount(kPoints));
        geo::Attribute* a = d.addAttribute(AttributeOwner::Point, "value", c.storage, 3, c.typeInfo, nullptr);
        std::vector<float> in(3 * kPoints);
        for (int64_t p = 0; p < kPoints; ++p) {
            for (int k = 0; k < 3; ++k) {
                // Kept as a float and widened for storage, so the double attribute starts from
                // exactly the number that the record receives.
                in[3 * p + k] = value(random);
                a->setFromDouble(p, k, in[3 * p + k]);
            }
        }
        geo::ElementGroup group(&strings, "", AttributeOwner::Point, kPoints, false, false);
        // Every third point is a member. Points 70 and 71, the singular and the mirroring one,
        // leave remainders 1 and 2, so in the grouped case they are among those that must stay
        // unchanged.
        for (int64_t p = 0; p < kPoints; p += 3) {
            group.add(p);
        }
        deformattribs::transformAttributes(d, "*", jacobians.data(), c.grouped ? &group : nullptr, nullptr,
                                           c.keepLength);
        for (int64_t p = 0; p < kPoints; ++p) {
            // The nine Jacobian values are widened to double in the first places, and the last
            // three stay zero.
            double xform[12] = {};
            std::copy(jacobians.begin() + 9 * p, jacobians.begin() + 9 * p + 9, xform);
            geo::AttribXform<float> record;
            record.prepare(xform, 0, true, c.kind);
            const float* v = in.data() + 3 * p;
            // Starts as the input, which is already the expected result for points outside the
            // group.
            float expected[3] = {v[0], v[1], v[2]};
            if (c.grouped && p % 3 != 0) {
                // Outside the group: unchanged.
            } else if (c.kind == geo::XformKind::Normal && !c.keepLength) {
                const float* m = record.normalMatrix;
                for (int k = 0; k < 3; ++k) {
                    // Each component is the value times one row of the matrix. The terms must be
                    // added in this order, since float sums depend on it and the check is for
                    // equal bits.
                    expected[k] = v[0] * m[3 * k] + v[1] * m[3 * k + 1] + v[2] * m[3 * k + 2];
                }
            } else {
                // Taken by the vectors and by the normals that keep their length.
                record.apply(c.kind, true, v, expected);
            }
            for (int k = 0; k < 3; ++k) {
                // Double storage is narrowed before the comparison, because the record produces
                // floats.
                const float got = static_cast<float>(a->getAsDouble(p, k));
                ASSERT_EQ(std::memcmp(&got, &expected[k], sizeof(float)), 0)
                    << "point " << p << " component " << k << ": " << got << " vs " << expected[k];
            }
        }
    }
}

}  // namespace
}  // namespace zv
