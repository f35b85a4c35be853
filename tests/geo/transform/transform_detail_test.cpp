/*
 * Checks transformDetail, which applies a matrix to the attributes of a detail, and
 * selectXformPoints, which turns a group pattern into a set of points. Tests build a small shape,
 * call the fixture's run() with a matrix and options, and read the attributes back. Expected
 * values come from matrix arithmetic written out here, from geometric facts such as normals
 * staying perpendicular to their faces, or from the normals module run on the moved shape. Between
 * them they cover the rule for each type info, which elements a pattern reaches, when normals are
 * recomputed, and which pages stay shared with a copy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/math/mat3.h"
#include "core/math/mat4.h"
#include "core/math/quaternion.h"
#include "core/math/xform.h"
#include "core/strings_table.h"
#include "geo/merge/merge_test_geometry.h"
#include "geo/normals/normals.h"
#include "geo/transform/geo_transform.h"

namespace zv {
namespace {

using geo::AttributeOwner;
using geo::Storage;
using test::V3;

// Type info numbers as handed to addAttribute and addFloat. They decide how a tuple is
// transformed, whatever the attribute is called.
constexpr int32_t kPoint = 1, kHPoint = 2, kVector = 3, kNormal = 4, kColor = 5, kQuaternion = 6,
                  kMatrix3 = 7, kMatrix = 8, kSt = 9;

// A row vector times the upper-left 3x3 of m, plus the translation when
// asked: written out here independently of the engine's math.
V3 rowTimes(const V3& v, const math::Mat4& m, bool translate) {
    V3 r;
    for (int c = 0; c < 3; ++c) {
        r[c] = v[0] * m(0, c) + v[1] * m(1, c) + v[2] * m(2, c) + (translate ? m(3, c) : 0);
    }
    return r;
}

double dot(const V3& a, const V3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
V3 sub(const V3& a, const V3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double norm(const V3& a) {
    return std::sqrt(dot(a, a));
}

// Scale (2, 3, 0.5), then rotate, then translate (1, 2, 3).
math::Mat4 skewedMatrix() {
    math::XformParms p;
    p.scale = {2, 3, 0.5};
    p.rotate = {30, 45, 60};
    p.translate = {1, 2, 3};
    return math::buildXform(p);
}

class TransformTest : public testing::Test {
protected:
    // The defaults transform the whole detail and all attributes, with no recomputing of normals.
    // On failure the reason is left in error. The scratch objects live as long as the fixture, so
    // a second run in the same test reuses them.
    bool run(const math::Mat4& m, const char* group = "", int groupType = 0, const char* attribs = "*",
             bool update = false, bool affected = false, bool preserve = false) {
        XformTarget target;
        target.group = group;
        target.groupType = groupType;
        target.attribs = attribs;
        target.updateNormals = update;
        target.updateAffectedNormals = affected;
        target.preserveNormalLength = preserve;
        return transformDetail(detail, m, target, scratch, error, patterns);
    }
    geo::Attribute* attr(AttributeOwner owner, const char* name) { return detail.findAttribute(owner, name); }

    StringsTable strings;
    // Built from the address of strings, so it must stay declared after it.
    geo::Detail detail{&strings};
    XformScratch scratch;
    geo::PatternScratch patterns;
    TrackedString error;
};

struct RuleCase {
    const char* name;
    int32_t typeInfo;
    int tuple;
    Storage storage;
    // Values for point 0, one per component. The second point only gives the attribute another
    // element and is not checked.
    std::vector<double> value;
    // Expected value from the matrix, or empty when the value stays.
    std::vector<double> (*expected)(const std::vector<double>& v, const math::Mat4& m);
};

// Only the first three components change. A fourth one is carried over and is neither a weight nor
// a divisor: with (0.5, -1, 2, 7) the 7 stays and the translation is added once, not seven times.
std::vector<double> asPoint(const std::vector<double>& v, const math::Mat4& m) {
    const V3 r = rowTimes({v[0], v[1], v[2]}, m, true);
    std::vector<double> out(r.begin(), r.end());
    out.insert(out.end(), v.begin() + 3, v.end());
    return out;
}

// Directions have no position, so the translation is left out.
std::vector<double> asVector(const std::vector<double>& v, const math::Mat4& m) {
    const V3 r = rowTimes({v[0], v[1], v[2]}, m, false);
    return {r[0], r[1], r[2]};
}

// Each of the three rows is transformed like a vector, which equals the 3x3 product of the value
// and the upper-left part of m.
std::vector<double> asMatrix3(const std::vector<double>& v, const math::Mat4& m) {
    std::vector<double> out;
    for (int i = 0; i < 3; ++i) {
        const V3 r = rowTimes({v[3 * i], v[3 * i + 1], v[3 * i + 2]}, m, false);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// The full product value * m. Rows with a zero fourth entry get no translation, while a last row
// ending in 1 gets it once.
std::vector<double> asMatrix4(const std::vector<double>& v, const math::Mat4& m) {
    std::vector<double> out(16);
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 4; ++c) {
            for (int k = 0; k < 4; ++k) {
                out[4 * i + c] += v[4 * i + k] * m(k, c);
            }
        }
    }
    return out;
}

class TransformRuleTest : public TransformTest, public testing::WithParamInterface<RuleCase> {};

TEST_P(TransformRuleTest, EachTypeInfoFollowsItsRule) {
    const RuleCase& c = GetParam();
    test::addPoints(detail, {{0, 0, 0}, {1, 1, 1}});
    geo::Attribute* a =
        test::addFloat(detail, AttributeOwner::Point, "a", c.tuple, c.value, {}, c.storage, c.typeInfo);
    const math::Mat4 m = skewedMatrix();
    ASSERT_TRUE(run(m));
    // A null function stands for an attribute that must come through unchanged.
    const std::vector<double> expected = c.expected ? c.expected(c.value, m) : c.value;
    // Doubles are held to nearly full precision; float storage rounds both input and result, so it
    // gets a wider margin.
    const double tolerance = c.storage == Storage::Double ? 1e-12 : 1e-5;
    for (int k = 0; k < c.tuple; ++k) {
        EXPECT_NEAR(a->getAsDouble(0, k), expected[static_cast<size_t>(k)], tolerance) << "component " << k;
    }
}

const std::vector<double> kThree = {0.5, -1, 2};
const std::vector<double> kFour = {0.5, -1, 2, 7};
const std::vector<double> kNine = {1, 2, 3, 4, 5, 6, 7, 8, 10};
// The first three rows end in 0 and the last in 1, so the translation must reach the last row
// only.
const std::vector<double> kSixteen = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 10, 0, 1, 1, 1, 1};

// Type info alone is not enough: the tuple size must fit it and the storage must be floating
// point. Four components tagged as a point or vector, and integer points and vectors, therefore
// stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Rules, TransformRuleTest,
    testing::Values(RuleCase{"Point", kPoint, 3, Storage::Float, kThree, asPoint},
                    RuleCase{"PointDouble", kPoint, 3, Storage::Double, kThree, asPoint},
                    RuleCase{"HPoint", kHPoint, 4, Storage::Double, kFour, asPoint},
                    RuleCase{"Vector", kVector, 3, Storage::Float, kThree, asVector},
                    RuleCase{"Matrix3", kMatrix3, 9, Storage::Double, kNine, asMatrix3},
                    RuleCase{"Matrix", kMatrix, 16, Storage::Double, kSixteen, asMatrix4},
                    RuleCase{"Color", kColor, 3, Storage::Float, kThree, nullptr},
                    RuleCase{"TextureCoordinates", kSt, 3, Storage::Float, kThree, nullptr},
                    RuleCase{"NoTypeInfo", 0, 3, Storage::Float, kThree, nullptr},
                    RuleCase{"PointOfFourComponents", kPoint, 4, Storage::Float, kFour, nullptr},
                    RuleCase{"VectorOfFourComponents", kVector, 4, Storage::Double, kFour, nullptr},
                    RuleCase{"IntegerPoint", kPoint, 3, Storage::Int, {1, 2, 3}, nullptr},
                    RuleCase{"Int64Vector", kVector, 3, Storage::Int64, {1, 2, 3}, nullptr}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// Points of three components take an inline loop; homogeneous points of
// four, whose first three follow the same rule, take the general one.
TEST_F(TransformTest, ThreeComponentPointsMatchTheFirstThreeOfHomogeneousOnes) {
    math::XformParms mirror;
    mirror.scale = {-1, 1e-3, 7};
    mirror.rotate = {-10, 200, 5};
    mirror.translate = {1e5, -3, 0.25};
    const math::Mat4 matrices[] = {math::Mat4{}, skewedMatrix(), math::buildXform(mirror)};
    // Iterating by reference matters, because the check after run() tells the identity matrix
    // apart by its address.
    for (const math::Mat4& m : matrices) {
        // A new detail for each matrix, so results do not pile up. Attribute pointers must be
        // fetched again after this assignment.
        detail = geo::Detail(&strings);
        detail.setPointCount(3000);
        geo::Attribute* p3 = detail.findAttribute(AttributeOwner::Point, "P");
        geo::Attribute* p4 =
            detail.addAttribute(AttributeOwner::Point, "hp", Storage::Float, 4, kHPoint, nullptr);
        geo::Attribute* d3 =
            detail.addAttribute(AttributeOwner::Point, "pd", Storage::Double, 3, kPoint, nullptr);
        geo::Attribute* d4 =
            detail.addAttribute(AttributeOwner::Point, "hd", Storage::Double, 4, kHPoint, nullptr);
        for (int64_t i = 0; i < 3000; ++i) {
            for (int64_t c = 0; c < 3; ++c) {
                const double v =
                    std::sin(0.1 * static_cast<double>(i) + static_cast<double>(c)) * 100 + 0.3 * c;
                p3->setFromDouble(i, c, v);
                p4->setFromDouble(i, c, v);
                d3->setFromDouble(i, c, v);
                d4->setFromDouble(i, c, v);
            }
            // The fourth component is set to 1 to make an ordinary homogeneous point; only the
            // first three are compared.
            p4->setFromDouble(i, 3, 1);
            d4->setFromDouble(i, 3, 1);
        }
        const double before = p3->getAsDouble(5, 0);
        ASSERT_TRUE(run(m));
        // The value may stay the same only for the identity matrix. Without this check the
        // comparisons below would also pass if nothing had been transformed.
        EXPECT_EQ(p3->getAsDouble(5, 0) == before, &m == &matrices[0]);
        for (int64_t i = 0; i < 3000; ++i) {
            for (int64_t c = 0; c < 3; ++c) {
                // Exact equality is meant: both loops have to round the same way, in float and in
                // double storage.
                ASSERT_EQ(p3->getAsDouble(i, c), p4->getAsDouble(i, c)) << "point " << i;
                ASSERT_EQ(d3->getAsDouble(i, c), d4->getAsDouble(i, c)) << "point " << i;
            }
        }
    }
}

TEST_F(TransformTest, NormalsStayPerpendicularUnderNonUniformScaleAndMirror) {
    test::addCube(detail);
    // Face normals of the cube as point normals would not be perpendicular
    // to anything; put them on vertices, one face per four vertices.
    const V3 faceNormals[6] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
    geo::Attribute* n =
        test::addFloat(detail, AttributeOwner::Vertex, "N", 3, {}, {}, Storage::Double, kNormal);
    for (int64_t v = 0; v < 24; ++v) {
        for (int k = 0; k < 3; ++k) {
            // Vertices are numbered face by face, so v / 4 is the face: vertices 4 to 7 belong to
            // face 1 and get (0, 0, 1).
            n->setFromDouble(v, k, faceNormals[v / 4][k]);
        }
    }
    math::XformParms p;
    // The negative x scale mirrors the cube, and the unequal scales with the shear would tilt
    // normals off their faces if these were treated as plain vectors.
    p.scale = {-2, 1, 0.25};
    p.rotate = {10, 20, 30};
    p.shear = {0.5, 0, 0};
    ASSERT_TRUE(run(math::buildXform(p)));
    for (int64_t prim = 0; prim < 6; ++prim) {
        const geo::PrimitiveInfo info = detail.primitiveInfo(prim);
        V3 centre{0, 0, 0};
        for (int64_t v = info.start; v < info.start + 4; ++v) {
            for (int k = 0; k < 3; ++k) {
                // Adds a quarter of each corner, giving the average of the face's four points
                // after the transform.
                centre[k] += test::pointPosition(detail, detail.vertexPoint.get(v, 0))[k] / 4;
            }
        }
        V3 boxCentre{0, 0, 0};
        for (int64_t q = 0; q < 8; ++q) {
            for (int k = 0; k < 3; ++k) {
                boxCentre[k] += test::pointPosition(detail, q)[k] / 8;
            }
        }
        for (int64_t v = info.start; v < info.start + 4; ++v) {
            const V3 nv{n->getAsDouble(v, 0), n->getAsDouble(v, 1), n->getAsDouble(v, 2)};
            const V3 a = test::pointPosition(detail, detail.vertexPoint.get(v, 0));
            // The next corner of the same face, wrapping from the last back to the first: for
            // offset 3, (3 + 1) % 4 = 0.
            const V3 b =
                test::pointPosition(detail, detail.vertexPoint.get(info.start + (v - info.start + 1) % 4, 0));
            // Dividing by both lengths gives the cosine of the angle, so the tolerance does not
            // depend on how far the face was stretched.
            EXPECT_NEAR(dot(nv, sub(b, a)) / (norm(nv) * norm(sub(b, a))), 0, 1e-6) << "prim " << prim;
            // A flipped normal is still perpendicular to the edges. This second check compares it
            // with the direction from the cube's centre to the face's centre, which points
            // outward.
            EXPECT_GT(dot(nv, sub(centre, boxCentre)), 0) << "prim " << prim << " normal turned inward";
        }
    }
}

struct LengthCase {
    double scale;
    bool preserve;
    // Expected length of a normal that starts at length 1.
    double length;
};

class TransformNormalLengthTest : public TransformTest, public testing::WithParamInterface<LengthCase> {};

TEST_P(TransformNormalLengthTest, NormalLengthFollowsPreserveFlag) {
    const LengthCase& c = GetParam();
    test::addPoints(detail, {{0, 0, 0}});
    // (0, 0.6, 0.8) has length 1, so the length after the run is also the factor applied.
    geo::Attribute* n =
        test::addFloat(detail, AttributeOwner::Point, "N", 3, {0, 0.6, 0.8}, {}, Storage::Float, kNormal);
    math::XformParms p;
    p.uniformScale = c.scale;
    ASSERT_TRUE(run(math::buildXform(p), "", 0, "*", false, false, c.preserve));
    const V3 r{n->getAsDouble(0, 0), n->getAsDouble(0, 1), n->getAsDouble(0, 2)};
    EXPECT_NEAR(norm(r), c.length, 1e-6);
    // A zero normal has no direction, and dividing by its length would give NaN.
    if (c.length > 0) {
        EXPECT_NEAR(r[1] / norm(r), 0.6, 1e-6);
        EXPECT_NEAR(r[2] / norm(r), 0.8, 1e-6);
    }
}

// Without preserving, normals scale by the inverse: a scale of 2 gives 1 / 2 = 0.5 and 0.25 gives
// 4. A scale of 0 has no inverse, and the result must be a zero normal with either flag.
INSTANTIATE_TEST_SUITE_P(Lengths, TransformNormalLengthTest,
                         testing::Values(LengthCase{2, true, 1}, LengthCase{2, false, 0.5},
                                         LengthCase{0.25, false, 4}, LengthCase{0, true, 0},
                                         LengthCase{0, false, 0}));

TEST_F(TransformTest, QuaternionsTurnByTheRotationOfTheMatrix) {
    test::addPoints(detail, {{0, 0, 0}});
    // The last component is chosen so that the squares add up to 1: 0.04 + 0.16 + 0.01 + 0.79.
    const math::Quat q{0.2, -0.4, 0.1, std::sqrt(1 - 0.04 - 0.16 - 0.01)};
    geo::Attribute* a = test::addFloat(detail, AttributeOwner::Point, "orient", 4, {q.x, q.y, q.z, q.w}, {},
                                       Storage::Double, kQuaternion);
    math::XformParms p;
    p.rotate = {30, -50, 70};
    p.scale = {3, 3, 3};
    p.translate = {4, 5, 6};
    const math::Mat4 m = math::buildXform(p);
    ASSERT_TRUE(run(m));
    const math::Quat r{a->getAsDouble(0, 0), a->getAsDouble(0, 1), a->getAsDouble(0, 2),
                       a->getAsDouble(0, 3)};
    // Turning by the result equals turning by q, then by the matrix's rotation.
    const math::Mat3<double> turned = math::rotationOf(r);
    const math::Mat3<double> before = math::rotationOf(q);
    // Both sides are linear, so agreeing on the three axes means agreeing on every vector.
    for (const V3& v : {V3{1, 0, 0}, V3{0, 1, 0}, V3{0, 0, 1}}) {
        V3 viaQ;
        for (int c = 0; c < 3; ++c) {
            viaQ[c] = v[0] * before(0, c) + v[1] * before(1, c) + v[2] * before(2, c);
        }
        V3 expected = rowTimes(viaQ, m, false);
        for (int c = 0; c < 3; ++c) {
            // Takes out the uniform scale of 3 in m, leaving its rotation. The translation was
            // already left out by rowTimes.
            expected[c] /= 3;
        }
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(v[0] * turned(0, c) + v[1] * turned(1, c) + v[2] * turned(2, c), expected[c], 1e-9);
        }
    }
}

class TransformSelectionTest : public TransformTest {
protected:
    // A 3 by 3 grid has 9 points, 4 quads and 16 vertices. Each owner gets one attribute of its
    // own, so a test can tell which owners were transformed. Primitive 0 and point 8 are put in
    // named groups.
    void SetUp() override {
        test::addGrid(detail, 3, 3);
        test::addFloat(detail, AttributeOwner::Vertex, "dir", 3, {}, {1, 0, 0}, Storage::Float, kVector);
        test::addFloat(detail, AttributeOwner::Primitive, "up", 3, {}, {0, 1, 0}, Storage::Float, kVector);
        test::addFloat(detail, AttributeOwner::Detail, "centre", 3, {}, {0, 0, 0}, Storage::Float, kPoint);
        detail.addGroup(AttributeOwner::Primitive, "first", false, false)->add(0);
        detail.addGroup(AttributeOwner::Point, "corner", false, false)->add(8);
    }
    // Translation by (0, 0, 1) then the checks of what moved.
    void expectMoved(const std::vector<int64_t>& points, const std::vector<int64_t>& vertices,
                     const std::vector<int64_t>& prims, bool detailMoved) {
        for (int64_t p = 0; p < 9; ++p) {
            EXPECT_EQ(test::pointPosition(detail, p)[2],
                      std::count(points.begin(), points.end(), p) ? 1.0 : 0.0)
                << "point " << p;
        }
        const geo::Attribute* dir = attr(AttributeOwner::Vertex, "dir");
        for (int64_t v = 0; v < 16; ++v) {
            EXPECT_EQ(dir->getAsDouble(v, 0), std::count(vertices.begin(), vertices.end(), v) ? 2.0 : 1.0)
                << "vertex " << v;
        }
        const geo::Attribute* up = attr(AttributeOwner::Primitive, "up");
        for (int64_t q = 0; q < 4; ++q) {
            EXPECT_EQ(up->getAsDouble(q, 1), std::count(prims.begin(), prims.end(), q) ? 3.0 : 1.0)
                << "prim " << q;
        }
        EXPECT_EQ(attr(AttributeOwner::Detail, "centre")->getAsDouble(0, 2), detailMoved ? 1.0 : 0.0);
    }
    // Leaves a different mark on each owner: point z goes from 0 to 1, dir x from 1 to 2, up y
    // from 1 to 3, and the detail's centre z from 0 to 1. The translation does not touch the two
    // vectors.
    math::Mat4 moveAndStretch() {
        math::XformParms p;
        p.scale = {2, 3, 1};
        p.translate = {0, 0, 1};
        return math::buildXform(p);
    }
};

TEST_F(TransformSelectionTest, BlankPatternTransformsEveryOwner) {
    // Spaces and tabs alone count as no pattern, which selects everything, including the detail
    // attribute.
    ASSERT_TRUE(run(moveAndStretch(), "  \t"));
    expectMoved({0, 1, 2, 3, 4, 5, 6, 7, 8},
                std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {0, 1, 2, 3},
                true);
}

TEST_F(TransformSelectionTest, PointPatternTransformsOnlyPointAttributes) {
    // Naming all nine points is not the same as an empty pattern: vertex, primitive and detail
    // attributes stay untouched.
    ASSERT_TRUE(run(moveAndStretch(), "0-8", 3));
    expectMoved({0, 1, 2, 3, 4, 5, 6, 7, 8}, {}, {}, false);
}

TEST_F(TransformSelectionTest, PrimitivePatternTransformsItsVerticesPrimitivesAndTheDetail) {
    // Type 4 reads the pattern as primitives. Type 0 lets the pattern decide: a group name gives
    // the class of that group, and a bare number means a primitive.
    for (const auto& [pattern, type] : {std::pair{"0", 4}, std::pair{"first", 0}, std::pair{"0", 0}}) {
        SCOPED_TRACE(pattern);
        // Rebuilds the shape for each pattern; otherwise the second run would transform values
        // that had already moved.
        detail.clear();
        SetUp();
        ASSERT_TRUE(run(moveAndStretch(), pattern, type));
        // Primitive 0 is the quad (0, 3, 4, 1).
        expectMoved({0, 1, 3, 4}, {0, 1, 2, 3}, {0}, true);
    }
}

TEST_F(TransformSelectionTest, NamedPointGroupMovesOnlyItsPoints) {
    // The type is left at 0, so the class comes from the group itself, which holds points.
    ASSERT_TRUE(run(moveAndStretch(), "corner"));
    expectMoved({8}, {}, {}, false);
}

TEST_F(TransformSelectionTest, BreakpointsSelectNothing) {
    // Type 1 succeeds but selects no elements, even though the same pattern with type 3 covers all
    // points.
    ASSERT_TRUE(run(moveAndStretch(), "0-8", 1));
    expectMoved({}, {}, {}, false);
}

TEST_F(TransformSelectionTest, AnUnreadablePatternFailsWithoutChangingAnything) {
    // An unchanged data id shows that P was not even opened for writing, which comparing values
    // alone could not show.
    const int64_t before = detail.P()->dataId();
    EXPECT_FALSE(run(moveAndStretch(), "@Cd>1", 3));
    EXPECT_NE(error.find("Unsupported group pattern: "), TrackedString::npos);
    EXPECT_EQ(detail.P()->dataId(), before);
    expectMoved({}, {}, {}, false);
}

TEST_F(TransformTest, PagesWithoutSelectedPointsStayShared) {
    test::addPoints(detail, std::vector<V3>(3000, V3{1, 1, 1}));
    for (int64_t p = 0; p < 3000; ++p) {
        // These writes come before the copy is made, so from then on only run() can make the two
        // details stop sharing pages.
        detail.P()->setFromDouble(p, 0, static_cast<double>(p));
    }
    geo::Detail copy(&strings);
    copy = detail;
    math::XformParms p;
    p.translate = {0, 5, 0};
    // The selected range lies wholly within the page at slot 2.
    ASSERT_TRUE(run(math::buildXform(p), "2100-2200", 3));
    const auto& moved = std::get<geo::PageAttribute<float>>(detail.P()->values);
    const auto& original = std::get<geo::PageAttribute<float>>(copy.P()->values);
    // Equal words mean both details still refer to the same page. Slots 0 and 1 hold no selected
    // point, so they must not be duplicated.
    EXPECT_EQ(moved.slot(0).word, original.slot(0).word);
    EXPECT_EQ(moved.slot(1).word, original.slot(1).word);
    EXPECT_NE(moved.slot(2).word, original.slot(2).word);
    for (int64_t q = 0; q < 3000; ++q) {
        // Points sharing the copied page but outside the range keep y = 1; selected ones get 1 + 5
        // = 6.
        ASSERT_EQ(test::pointPosition(detail, q)[1], q >= 2100 && q <= 2200 ? 6 : 1) << q;
        ASSERT_EQ(test::pointPosition(copy, q)[1], 1) << q;
    }
}

TEST_F(TransformTest, RecomputeNormalsFollowsTheNewShapeEverywhere) {
    test::addGrid(detail, 3, 3);
    geo::Attribute* pn =
        test::addFloat(detail, AttributeOwner::Point, "N", 3, {}, {0, 0, 1}, Storage::Float, kNormal);
    // Tagged as a vector, not a normal, and still recomputed: for vertex normals the name is
    // enough. Point normals need the normal tag, as a later test shows.
    test::addFloat(detail, AttributeOwner::Vertex, "N", 3, {}, {0, 0, 1}, Storage::Double, kVector);
    math::XformParms p;
    p.rotate = {90, 0, 0};
    p.scale = {1, 2, 1};
    ASSERT_TRUE(run(math::buildXform(p), "", 0, "*", true));
    geo::normals::NormalScratch ns;
    TrackedVector<double> expected;
    // Run on the transformed detail, so it sees the new positions. The weighting has to match the
    // one used for recomputing, here the uniform one.
    geo::normals::computePointNormals(detail, geo::normals::kWeightUniform, expected, ns);
    const geo::Attribute* vn = attr(AttributeOwner::Vertex, "N");
    for (int64_t q = 0; q < 9; ++q) {
        for (int c = 0; c < 3; ++c) {
            // Point N is stored as float while the reference is in double, so both are narrowed
            // before comparing.
            EXPECT_FLOAT_EQ(static_cast<float>(pn->getAsDouble(q, c)),
                            static_cast<float>(expected[3 * q + c]));
        }
    }
    for (int64_t v = 0; v < 16; ++v) {
        for (int c = 0; c < 3; ++c) {
            // Each vertex takes the normal of its point. The storage is double here, so the values
            // must match exactly.
            EXPECT_EQ(vn->getAsDouble(v, c), expected[3 * detail.vertexPoint.get(v, 0) + c]);
        }
    }
    // The grid starts flat in z, and a quarter turn about x brings its normal onto the y axis.
    // Only the size is checked, so either sign passes.
    EXPECT_NEAR(std::fabs(pn->getAsDouble(4, 1)), 1, 1e-6);
}

struct AffectedCase {
    const char* name;
    bool pointN;  // false: vertex N
    const char* attribs;
    // Whether points on the bend should get new normals; if not, all keep (0, 0, 1).
    bool recomputed;
};

class TransformAffectedTest : public TransformTest, public testing::WithParamInterface<AffectedCase> {};

TEST_P(TransformAffectedTest, OnlyPointsOfStraddlingPolygonsGetFreshNormals) {
    const AffectedCase& c = GetParam();
    test::addGrid(detail, 6, 3);
    const AttributeOwner owner = c.pointN ? AttributeOwner::Point : AttributeOwner::Vertex;
    geo::Attribute* n = test::addFloat(detail, owner, "N", 3, {}, {0, 0, 1}, Storage::Float, kNormal);
    // Lift the right half (x >= 3): the polygons between x = 2 and x = 3 bend.
    geo::ElementGroup* right = detail.addGroup(AttributeOwner::Point, "right", false, false);
    for (int64_t q = 0; q < 18; ++q) {
        // Six points per row, so q % 6 is the column, and columns 3 to 5 go into the group.
        if (q % 6 >= 3) {
            right->add(q);
        }
    }
    math::XformParms p;
    // A pure translation leaves normals alone, so a changed normal can only come from recomputing.
    p.translate = {0, 0, 1};
    // Turns on the update of affected normals only, not of all normals, and preserves their
    // length.
    ASSERT_TRUE(run(math::buildXform(p), "right", 3, c.attribs, false, true, true));
    geo::normals::NormalScratch ns;
    TrackedVector<double> points;
    TrackedVector<float> vertices;
    // Both references use the angle weighting, unlike the uniform weighting of the full recompute.
    // The vertex version also takes an angle of 60 degrees; the bend here is 45 degrees, a rise of
    // 1 over a step of 1.
    geo::normals::computePointNormals(detail, geo::normals::kWeightAngle, points, ns);
    geo::normals::computeVertexNormals(detail, geo::normals::kWeightAngle, 60, vertices, ns);
    const int64_t count = c.pointN ? 18 : detail.vertexCount();
    for (int64_t e = 0; e < count; ++e) {
        const int64_t point = c.pointN ? e : detail.vertexPoint.get(e, 0);
        // Only polygons with both moved and unmoved points change shape, and these lie between
        // columns 2 and 3. Columns 4 and 5 moved as well, but together with all their polygons, so
        // their normals stay.
        const bool affected = c.recomputed && (point % 6 == 2 || point % 6 == 3);
        for (int k = 0; k < 3; ++k) {
            const double fresh = c.pointN ? points[3 * e + k] : vertices[3 * e + k];
            EXPECT_FLOAT_EQ(static_cast<float>(n->getAsDouble(e, k)),
                            static_cast<float>(affected ? fresh : (k == 2 ? 1 : 0)))
                << "element " << e << " component " << k;
        }
    }
}

// The attribute pattern decides for point normals only: leaving N out with "* ^N" keeps them,
// while vertex normals are recomputed although "P,dir" does not name them.
INSTANTIATE_TEST_SUITE_P(Cases, TransformAffectedTest,
                         testing::Values(AffectedCase{"PointNormals", true, "*", true},
                                         AffectedCase{"PointNormalsNotInAttribs", true, "* ^N", false},
                                         AffectedCase{"VertexNormals", false, "*", true},
                                         AffectedCase{"VertexNormalsNotInAttribs", false, "P,dir", true}),
                         [](const testing::TestParamInfo<AffectedCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TransformTest, PointNormalsTaggedAsVectorsAreTransformedNotRecomputed) {
    test::addGrid(detail, 2, 2);
    geo::Attribute* n =
        test::addFloat(detail, AttributeOwner::Point, "N", 3, {}, {1, 0, 0}, Storage::Float, kVector);
    math::XformParms p;
    p.scale = {3, 1, 1};
    // Both update flags are on, yet the vector tag on point N wins: it is scaled as a vector from
    // (1, 0, 0) to (3, 0, 0). Recomputed normals of this flat grid would point along z.
    ASSERT_TRUE(run(math::buildXform(p), "", 0, "*", true, true));
    for (int64_t q = 0; q < 4; ++q) {
        EXPECT_EQ(test::tupleOf(*n, q), (std::vector<double>{3, 0, 0}));
    }
}

TEST_F(TransformTest, AttributePatternLimitsTheTransformedAttributes) {
    test::addPoints(detail, {{1, 0, 0}});
    geo::Attribute* keep =
        test::addFloat(detail, AttributeOwner::Point, "rest", 3, {1, 0, 0}, {}, Storage::Float, kPoint);
    geo::Attribute* move =
        test::addFloat(detail, AttributeOwner::Point, "v", 3, {1, 0, 0}, {}, Storage::Float, kVector);
    math::XformParms p;
    p.scale = {2, 2, 2};
    // rest is tagged as a point and would double too, but the pattern does not name it.
    ASSERT_TRUE(run(math::buildXform(p), "", 0, "P,v"));
    EXPECT_EQ(test::pointPosition(detail, 0)[0], 2);
    EXPECT_EQ(keep->getAsDouble(0, 0), 1);
    EXPECT_EQ(move->getAsDouble(0, 0), 2);
}

TEST_F(TransformTest, SelectXformPointsReportsItsClass) {
    test::addGrid(detail, 3, 2);
    detail.addGroup(AttributeOwner::Primitive, "left", false, false)->add(0);
    detail.addGroup(AttributeOwner::Point, "pts", false, false)->add(5);
    // Starts with the wrong owner and no elements, so the checks on owner, order and size show
    // that the call sets these itself. It is reused for all cases, so members left from the case
    // before must also be cleared.
    geo::ElementGroup out(nullptr, {}, AttributeOwner::Vertex, 0, true, false);
    struct Case {
        const char* pattern;
        int type;
        bool all;
        bool byPrims;
        int64_t members;
    };
    // The grid has 6 points and 2 quads, so primitive 0 gives 4 points. Type 9 acts like type 0
    // for a bare number. An empty pattern reports all with no members, so a caller has to look at
    // that flag before the group. The p in "p0-1" makes it a point range.
    for (const Case& c :
         {Case{"", 4, true, false, 0}, Case{"left", 0, false, true, 4}, Case{"pts", 0, false, false, 1},
          Case{"0", 4, false, true, 4}, Case{"0", 3, false, false, 1}, Case{"0", 9, false, true, 4},
          Case{"0", 1, false, false, 0}, Case{"p0-1", 0, false, false, 2}}) {
        // Both flags start out opposite to what is expected, so a call that leaves one unwritten
        // fails.
        bool all = !c.all;
        bool byPrims = !c.byPrims;
        ASSERT_TRUE(
            selectXformPoints(detail, TrackedString(c.pattern), c.type, out, all, byPrims, error, patterns));
        EXPECT_EQ(all, c.all) << c.pattern << " " << c.type;
        EXPECT_EQ(byPrims, c.byPrims) << c.pattern << " " << c.type;
        EXPECT_EQ(out.memberCount(), c.members) << c.pattern << " " << c.type;
        EXPECT_EQ(out.owner, AttributeOwner::Point);
        EXPECT_FALSE(out.ordered);
        // One bit for each point of the detail, even when nothing or everything is selected.
        EXPECT_EQ(out.bits.size(), 6);
    }
}

}  // namespace
}  // namespace zv
