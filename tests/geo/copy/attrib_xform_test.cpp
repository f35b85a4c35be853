/*
 * Puts one attribute value at a time through an AttribXform record, in float and in double, and
 * compares the result with components worked out by hand. A transform travels as twelve doubles,
 * the 3x3 linear part row by row and then the translation. The helper run prepares a record from
 * the second entry of a list of such transforms and applies it to a buffer filled with -99.
 * expectNear then checks the wanted components and that the rest of the buffer kept its -99. The
 * last two tests call prepare and xformKindOf directly.
 */
#include "geo/transform/attrib_xform.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/math/quaternion.h"
#include "core/math/xform.h"
#include "core/type_info.h"

namespace zv::geo {
namespace {

using Xform = std::array<double, 12>;

// Values are row vectors multiplied from the left, so the translation is row 3 of the matrix, and
// the fourth column is dropped because an affine transform has 0, 0, 0, 1 there.
Xform xformOf(const math::Mat4& m) {
    Xform x{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            x[3 * r + c] = m(r, c);
        }
        x[9 + r] = m(3, r);
    }
    return x;
}

Xform diagonal(double a, double b, double c, double tx = 0, double ty = 0, double tz = 0) {
    return {a, 0, 0, 0, b, 0, 0, 0, c, tx, ty, tz};
}

// Copy 1 of a list whose entry 0 is some other transform, so that prepare
// has to pick its entry by index.
template <class T>
std::vector<T> run(const Xform& x, XformKind kind, bool linearWanted, std::vector<T> in) {
    std::vector<double> list(24, 7.0);
    std::copy(x.begin(), x.end(), list.begin() + 12);
    AttribXform<T> rec;
    rec.prepare(list.data(), 1, linearWanted, kind);
    EXPECT_EQ(rec.index, 1);
    // Sixteen components hold the largest value, a 4x4 matrix. No expected result contains -99, so
    // a component that still has it was not written.
    std::vector<T> out(16, T(-99));
    rec.apply(kind, linearWanted, in.data(), out.data());
    return out;
}

// The wanted list may be shorter than the buffer. What lies beyond it must still be exactly -99,
// so an empty list asserts that nothing was written at all.
template <class T>
void expectNear(const std::vector<T>& got, const std::vector<double>& want, double eps) {
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], eps) << "component " << i;
    }
    for (size_t i = want.size(); i < got.size(); ++i) {
        EXPECT_EQ(got[i], T(-99)) << "component " << i << " written";
    }
}

template <class T>
class AttribXformTest : public ::testing::Test {
protected:
    // Float results carry rounding of about 1e-7 per operation, so they get the wider tolerance.
    // The tests reach it through this-> because the fixture is a base that depends on the type
    // parameter.
    static constexpr double eps = sizeof(T) == 4 ? 1e-5 : 1e-12;
};

using ValueTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(AttribXformTest, ValueTypes);

TYPED_TEST(AttribXformTest, PointsWithAndWithoutLinearPart) {
    using T = TypeParam;
    math::XformParms p;
    p.rotate = {0, 0, 90};
    p.translate = {1, 2, 3};
    const Xform x = xformOf(math::buildXform(p));
    // Without the linear part (1, 0, 0) is only moved by (1, 2, 3), to (2, 2, 3). With it the
    // quarter turn about z first takes the point to (0, 1, 0), and the move then gives (1, 3, 3).
    expectNear(run<T>(x, XformKind::Point, false, {1, 0, 0}), {2, 2, 3}, this->eps);
    expectNear(run<T>(x, XformKind::Point, true, {1, 0, 0}), {1, 3, 3}, this->eps);
}

TYPED_TEST(AttribXformTest, HomogeneousPoints) {
    using T = TypeParam;
    const Xform move = diagonal(1, 1, 1, 0, 5, 0);
    // The position is not stored multiplied by its weight. (1, 0, 0) with weight 2 becomes (2, 0,
    // 0) + 2 * (0, 5, 0) = (2, 10, 0), and dividing by 2 gives (1, 5, 0). The weight itself passes
    // through.
    expectNear(run<T>(move, XformKind::HPoint, true, {1, 0, 0, 2}), {1, 5, 0, 2}, this->eps);
    // Weight 0 is not divided: h = (0, 0, 0) * M + 0 * t.
    expectNear(run<T>(diagonal(2, 2, 2, 1, 1, 1), XformKind::HPoint, true, {1, 2, 3, 0}), {0, 0, 0, 0},
               this->eps);
}

TYPED_TEST(AttribXformTest, VectorsIgnoreTheTranslation) {
    using T = TypeParam;
    // The rows send x to y, y to -x and z to 2z, so (1, 2, 3) becomes (-2, 1, 6). A translation of
    // 5 on each axis would show in every component if it leaked in.
    const Xform x = {0, 1, 0, -1, 0, 0, 0, 0, 2, 5, 5, 5};
    expectNear(run<T>(x, XformKind::Vector, true, {1, 2, 3}), {-2, 1, 6}, this->eps);
}

TYPED_TEST(AttribXformTest, NormalsUseTheInverseTransposeAndKeepTheirLength) {
    using T = TypeParam;
    const double h = 1.0 / std::sqrt(2.0);
    // The inverse transpose of diag(2, 1, 1) is diag(0.5, 1, 1), which turns (h, h, 0) into (0.5h,
    // h, 0). Scaling back to the input length of 1 divides (0.5, 1, 0) by the square root of 1.25.
    const std::vector<T> n = run<T>(diagonal(2, 1, 1), XformKind::Normal, true, {T(h), T(h), 0});
    const double len = std::sqrt(0.25 + 1.0);
    expectNear(n, {0.5 / len, 1 / len, 0}, 1e-6);
    // The mirror diag(-1, 1, 1) gives the normal matrix diag(1, -1, -1).
    expectNear(run<T>(diagonal(-1, 1, 1), XformKind::Normal, true, {1, 0, 0}), {1, 0, 0}, this->eps);
    // The inverse transpose alone would leave y as it is. The flip comes from the sign of the
    // determinant, which is negative for a mirror.
    expectNear(run<T>(diagonal(-1, 1, 1), XformKind::Normal, true, {0, 1, 0}), {0, -1, 0}, this->eps);
    // A singular part gives the identity normal matrix; a normal mapped to
    // zero is not rescaled.
    expectNear(run<T>(diagonal(0, 0, 0), XformKind::Normal, true, {0, 3, 0}), {0, 3, 0}, this->eps);
    // Restoring the length would divide zero by zero here, and a NaN would fail the comparison.
    expectNear(run<T>(diagonal(1, 1, 1), XformKind::Normal, true, {0, 0, 0}), {0, 0, 0}, this->eps);
}

TYPED_TEST(AttribXformTest, QuaternionsComposeWithTheRotationPart) {
    using T = TypeParam;
    math::XformParms p;
    p.rotate = {0, 0, 90};
    p.uniformScale = 3;
    const Xform x = xformOf(math::buildXform(p));
    const std::vector<T> q = run<T>(x, XformKind::Quaternion, true, {0, 0, 0, 1});
    // The components are ordered x, y, z, w, so the input (0, 0, 0, 1) is the identity. The result
    // is compared as a matrix because q and -q stand for the same rotation.
    const math::Mat3<double> r = math::rotationOf({q[0], q[1], q[2], q[3]});
    const math::Mat4 quarter = math::rotate({0, 0, 90}, 0);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(r(i, j), quarter(i, j), 1e-5);
        }
    }
    // The uniform scale of 3 must not reach the quaternion, which keeps unit length.
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0, 1e-5);
    // Hamilton product r = q * v with v a quarter turn too: a half turn.
    const std::vector<T> twice = run<T>(x, XformKind::Quaternion, true, {q[0], q[1], q[2], q[3]});
    // A half turn about z is (0, 0, 1, 0) or its negative, hence the absolute value.
    EXPECT_NEAR(std::fabs(twice[2]), 1.0, 1e-5);
    EXPECT_NEAR(twice[3], 0.0, 1e-5);
    // The zero matrix leaves the value unchanged.
    expectNear(run<T>(diagonal(0, 0, 0), XformKind::Quaternion, true, {0.5, 0.5, 0.5, 0.5}),
               {0.5, 0.5, 0.5, 0.5}, this->eps);
    // A mirror keeps a proper rotation: the identity quaternion stays.
    const std::vector<T> m = run<T>(diagonal(-1, -1, -1), XformKind::Quaternion, true, {0, 0, 0, 1});
    // As above, the sign of the quaternion is left open: w may be 1 or -1.
    EXPECT_NEAR(std::fabs(m[3]), 1.0, this->eps);
}

TYPED_TEST(AttribXformTest, Matrices) {
    using T = TypeParam;
    const Xform x = {0, 1, 0, -1, 0, 0, 0, 0, 2, 4, 5, 6};
    // Each row of a 3x3 times the linear part.
    expectNear(run<T>(x, XformKind::Matrix3, true, {1, 0, 0, 0, 1, 0, 0, 0, 1}), {0, 1, 0, -1, 0, 0, 0, 0, 2},
               this->eps);
    // The identity 4x4 becomes the 4x4 form of the transform.
    const std::vector<T> id4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The rows of the linear part are padded with 0 and the translation with 1. The fallback to an
    // identity that normals and quaternions have for a singular transform does not apply to
    // matrices, as the next check shows.
    expectNear(run<T>(x, XformKind::Matrix4, true, id4), {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 2, 0, 4, 5, 6, 1},
               this->eps);
    // A zero matrix multiplies unchanged.
    expectNear(run<T>(diagonal(0, 0, 0), XformKind::Matrix3, true, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
               {0, 0, 0, 0, 0, 0, 0, 0, 0}, this->eps);
}

TYPED_TEST(AttribXformTest, WithoutTheLinearPartOnlyTranslationsApply) {
    using T = TypeParam;
    // The linear part is far from the identity, so using it by mistake would be visible: the
    // vector (1, 2, 3) would come out as (-2, 1, 6).
    const Xform x = {0, 1, 0, -1, 0, 0, 0, 0, 2, 4, 5, 6};
    expectNear(run<T>(x, XformKind::Vector, false, {1, 2, 3}), {1, 2, 3}, this->eps);
    expectNear(run<T>(x, XformKind::Normal, false, {1, 0, 0}), {1, 0, 0}, this->eps);
    expectNear(run<T>(x, XformKind::Quaternion, false, {0, 0, 1, 0}), {0, 0, 1, 0}, this->eps);
    expectNear(run<T>(x, XformKind::HPoint, false, {1, 0, 0, 2}), {5, 5, 6, 2}, this->eps);
    const std::vector<T> id4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Only the last row changes, since it is the one with a 1 in its fourth column: (0, 0, 0, 1)
    // becomes (4, 5, 6, 1).
    expectNear(run<T>(x, XformKind::Matrix4, false, id4), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1},
               this->eps);
}

TYPED_TEST(AttribXformTest, NoneAndUnknownKindsWriteNothing) {
    using T = TypeParam;
    const Xform x = diagonal(2, 2, 2, 1, 1, 1);
    expectNear(run<T>(x, XformKind::None, true, {1, 2, 3}), {}, 0);
    // The value 8 stands for a kind that apply has no case for. It has to fall through without
    // touching the output, just like None.
    expectNear(run<T>(x, static_cast<XformKind>(8), true, {1, 2, 3}), {}, 0);
}

TEST(AttribXformPrepare, KeepsTheLinearPartWhenNotWanted) {
    const Xform a = diagonal(2, 3, 4, 1, 1, 1);
    const Xform b = diagonal(5, 5, 5, 7, 8, 9);
    std::vector<double> list(a.begin(), a.end());
    list.insert(list.end(), b.begin(), b.end());
    AttribXform<double> rec;
    rec.prepare(list.data(), 0, true, XformKind::Normal);
    // The second call moves the record to entry 1 but takes only its index and translation. The
    // linear part stays at 2 instead of 5, and the normal matrix keeps 1/3 from the scale of 3 in
    // entry 0, so both are stale until prepare is called with the linear part wanted.
    rec.prepare(list.data(), 1, false, XformKind::Normal);
    EXPECT_EQ(rec.index, 1);
    EXPECT_EQ(rec.translate[0], 7);
    EXPECT_EQ(rec.linear[0], 2);
    EXPECT_DOUBLE_EQ(rec.normalMatrix[4], 1.0 / 3.0);
}

struct KindCase {
    Storage storage;
    int32_t typeInfo;
    int64_t tupleSize;
    XformKind kind;
};

// Type info alone does not decide: the tuple size has to fit it, and the storage has to be Float
// or Double. Both matrix type infos are told apart by size, 9 for Matrix3 and 16 for Matrix4, so
// 12 gives None.
TEST(XformKindOf, ByStorageTypeInfoAndSize) {
    const KindCase cases[] = {
        {Storage::Float, kTypeInfoPoint, 3, XformKind::Point},
        {Storage::Double, kTypeInfoPoint, 3, XformKind::Point},
        {Storage::Float, kTypeInfoPoint, 4, XformKind::None},
        {Storage::Float, kTypeInfoHPoint, 4, XformKind::HPoint},
        {Storage::Float, kTypeInfoHPoint, 3, XformKind::None},
        {Storage::Float, kTypeInfoVector, 3, XformKind::Vector},
        {Storage::Double, kTypeInfoNormal, 3, XformKind::Normal},
        {Storage::Float, kTypeInfoNormal, 4, XformKind::None},
        {Storage::Float, kTypeInfoQuaternion, 4, XformKind::Quaternion},
        {Storage::Float, kTypeInfoMatrix3, 9, XformKind::Matrix3},
        {Storage::Double, kTypeInfoMatrix, 9, XformKind::Matrix3},
        {Storage::Float, kTypeInfoMatrix3, 16, XformKind::Matrix4},
        {Storage::Double, kTypeInfoMatrix, 16, XformKind::Matrix4},
        {Storage::Float, kTypeInfoMatrix, 12, XformKind::None},
        {Storage::Float, kTypeInfoColor, 3, XformKind::None},
        {Storage::Float, kTypeInfoTexture, 3, XformKind::None},
        {Storage::Float, kTypeInfoNone, 3, XformKind::None},
        {Storage::Int, kTypeInfoPoint, 3, XformKind::None},
        {Storage::Int64, kTypeInfoNormal, 3, XformKind::None},
        {Storage::String, kTypeInfoVector, 3, XformKind::None},
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(xformKindOf(c.storage, c.typeInfo, c.tupleSize), c.kind)
            << "storage " << static_cast<int>(c.storage) << " type info " << c.typeInfo << " size "
            << c.tupleSize;
    }
}

}  // namespace
}  // namespace zv::geo
