/*
 * Checks how a transform record becomes a matrix and how a matrix is taken apart into a record
 * again. The expected points come from a reference that moves a point step by step with sines,
 * cosines and additions, so it shares no matrix code with buildXform(). The parameterised tests
 * run over the 36 pairs of transform and rotate order. Further tables fix which of several
 * equivalent angle sets explodeXform() picks, and the last tests cover matrices with zero scales.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/math/mat4.h"
#include "core/math/xform.h"
#include "math_expect.h"

namespace zv::math {
namespace {

using testing::near;

// Single-axis rotation of a row vector, straight from the definition: a point
// on the next axis turns towards the one after it.
Vec3<double> turn(int axis, double deg, const Vec3<double>& p) {
    // For axis 2 the pair is a = 0, b = 1, so 90 degrees takes (1, 0, 0) to (0, 1, 0).
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    const double c = std::cos(deg * kDegToRad), s = std::sin(deg * kDegToRad);
    Vec3<double> r = p;
    r[a] = p[a] * c - p[b] * s;
    r[b] = p[a] * s + p[b] * c;
    return r;
}

// Row n lists the axes in the order they are applied for rotate order n; it must match the names
// in orderName().
const int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
const char* const kXformOrders[6] = {"srt", "str", "rst", "rts", "tsr", "trs"};

Vec3<double> rotatePoint(const Vec3<double>& angles, int order, Vec3<double> p) {
    // The angles are indexed by axis, not by position in the order, so angles.y is always the turn
    // about y.
    for (int axis : kAxes[order]) {
        p = turn(axis, angles[axis], p);
    }
    return p;
}

Vec3<double> unrotatePoint(const Vec3<double>& angles, int order, Vec3<double> p) {
    // The inverse undoes the last turn first with the negated angle. For xyz it undoes z, then y,
    // then x; the forward order would give a different rotation.
    for (int n = 2; n >= 0; --n) {
        p = turn(kAxes[order][n], -angles[kAxes[order][n]], p);
    }
    return p;
}

// The transform applied to a point step by step, without matrices.
Vec3<double> referenceTransform(const XformParms& x, Vec3<double> p) {
    // Moves into the pivot's frame: the pivot becomes the origin and its rotation is undone. The
    // last line of the function reverses both steps. Pivot angles use order 0 whatever the
    // record's rotate order is.
    p = unrotatePoint(x.pivotRotate, 0, p - x.pivot);
    for (const char* c = kXformOrders[x.transformOrder]; *c; ++c) {
        if (*c == 's') {
            p = {p.x * x.scale.x * x.uniformScale, p.y * x.scale.y * x.uniformScale,
                 p.z * x.scale.z * x.uniformScale};
            // Shear belongs to the scale step and follows it. The right side is evaluated before p
            // changes, so the x line uses the unsheared p.y.
            p = {p.x + x.shear.x * p.y + x.shear.y * p.z, p.y + x.shear.z * p.z, p.z};
        } else if (*c == 'r') {
            p = rotatePoint(x.rotate, x.rotateOrder, p);
        } else {
            p = p + x.translate;
        }
    }
    return rotatePoint(x.pivotRotate, 0, p) + x.pivot;
}

XformParms sample(int transformOrder, int rotateOrder) {
    XformParms x;
    x.transformOrder = transformOrder;
    x.rotateOrder = rotateOrder;
    // The values differ per axis so that a swapped axis shows up. The z scale is the largest and
    // the angles stay within 90 degrees; the explode test relies on that.
    x.translate = {1.5, -2.0, 3.25};
    x.rotate = {25, -40, 65};
    x.scale = {1.2, 0.7, 2.5};
    x.shear = {0.3, -0.2, 0.15};
    x.pivot = {0.5, 1.0, -0.75};
    x.pivotRotate = {10, 20, -30};
    x.uniformScale = 1.6;
    return x;
}

struct OrderPair {
    int transformOrder;
    int rotateOrder;
};

// Six transform orders times six rotate orders, 36 pairs.
std::vector<OrderPair> allOrders() {
    std::vector<OrderPair> v;
    for (int t = 0; t < 6; ++t) {
        for (int r = 0; r < 6; ++r) {
            v.push_back({t, r});
        }
    }
    return v;
}

std::string orderName(const ::testing::TestParamInfo<OrderPair>& info) {
    static const char* const rot[6] = {"xyz", "xzy", "yxz", "yzx", "zxy", "zyx"};
    // Gives names such as "srt_xyz".
    return std::string(kXformOrders[info.param.transformOrder]) + "_" + rot[info.param.rotateOrder];
}

class XformOrderTest : public ::testing::TestWithParam<OrderPair> {};

TEST_P(XformOrderTest, BuildMatchesStepwiseTransform) {
    const XformParms x = sample(GetParam().transformOrder, GetParam().rotateOrder);
    const Mat4 m = buildXform(x);
    // The origin and the three unit points fix an affine map; the fifth point is an extra check on
    // their combination.
    for (const Vec3<double>& p : {Vec3<double>{0, 0, 0}, Vec3<double>{1, 0, 0}, Vec3<double>{0, 1, 0},
                                  Vec3<double>{0, 0, 1}, Vec3<double>{-2, 3, 0.5}}) {
        EXPECT_TRUE(near(p * m, referenceTransform(x, p), 1e-12));
    }
    // Elements 3, 7, 11 and 15 form the last column, which must be exactly (0, 0, 0, 1) for an
    // affine transform of row vectors.
    EXPECT_EQ(m.m[3], 0.0);
    EXPECT_EQ(m.m[7], 0.0);
    EXPECT_EQ(m.m[11], 0.0);
    EXPECT_EQ(m.m[15], 1.0);
}

TEST_P(XformOrderTest, ExplodeRecoversParametersNearOldAngles) {
    const XformParms x = sample(GetParam().transformOrder, GetParam().rotateOrder);
    const Mat4 m = buildXform(x);
    // The copy keeps the orders, shear and pivot, which the matrix alone cannot give back. The old
    // angles stay too, as the target for the nearest solution. The values to be recovered are
    // overwritten first, so leftovers cannot pass the checks.
    XformParms e = x;
    e.translate = {};
    e.scale = {9, 9, 9};
    e.uniformScale = 9;
    explodeXform(m, e, true);

    EXPECT_TRUE(near(e.rotate, x.rotate, 1e-9));
    EXPECT_TRUE(near(e.translate, x.translate, 1e-9));
    EXPECT_TRUE(near(e.scale * e.uniformScale, x.scale * x.uniformScale, 1e-9));
    // The largest scale moves into the uniform scale: 2.5 * 1.6 = 4, which leaves scales of (0.48,
    // 0.28, 1).
    EXPECT_NEAR(e.uniformScale, 2.5 * 1.6, 1e-9);
    EXPECT_EQ(e.scale.z, 1.0);
    EXPECT_TRUE(near(buildXform(e), m, 1e-9));
}

TEST_P(XformOrderTest, ExplodeWithoutKeepNearGivesEquivalentRotation) {
    XformParms x = sample(GetParam().transformOrder, GetParam().rotateOrder);
    // The middle angle lies past 90 and the last below -180, so other angles may come back; the
    // rebuilt matrix is what has to agree.
    x.rotate = {170, 95, -200};
    const Mat4 m = buildXform(x);
    XformParms e = x;
    // Far-off old angles, which must have no influence when keepNear is false.
    e.rotate = {1000, -1000, 3};
    explodeXform(m, e, false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(e.rotate[i], -180.0);
        EXPECT_LE(e.rotate[i], 180.0);
    }
    EXPECT_TRUE(near(buildXform(e), m, 1e-9));
}

TEST_P(XformOrderTest, MirroredMatrixComesOutWithNegativeXScale) {
    for (int axis = 0; axis < 3; ++axis) {
        // The record keeps its shear, which a mirror on another axis would
        // change, so the mirrored transforms here are unsheared.
        XformParms x = sample(GetParam().transformOrder, GetParam().rotateOrder);
        x.shear = {};
        // Flipping one axis makes the determinant negative. A mirror on y or z can be written as
        // one on x plus a half turn, so the rebuilt matrix still has to match.
        x.scale[axis] = -x.scale[axis];
        const Mat4 m = buildXform(x);
        XformParms e = x;
        explodeXform(m, e, true);
        EXPECT_LT(e.scale.x, 0.0) << "mirrored axis " << axis;
        EXPECT_GT(e.scale.y, 0.0) << "mirrored axis " << axis;
        EXPECT_GT(e.scale.z, 0.0) << "mirrored axis " << axis;
        EXPECT_TRUE(near(buildXform(e), m, 1e-9)) << "mirrored axis " << axis;
    }
}

TEST_P(XformOrderTest, ExplodeLeavesOtherFieldsAlone) {
    const XformParms x = sample(GetParam().transformOrder, GetParam().rotateOrder);
    XformParms e = x;
    // The matrix has nothing to do with the record, so any field that explodeXform() touches by
    // mistake would change visibly.
    explodeXform(rotate({5, 6, 7}, 3) * scale({3, -4, 2}) * translate({1, 1, 1}), e, false);
    EXPECT_EQ(e.transformOrder, x.transformOrder);
    EXPECT_EQ(e.rotateOrder, x.rotateOrder);
    EXPECT_EQ(e.shear, x.shear);
    EXPECT_EQ(e.pivot, x.pivot);
    EXPECT_EQ(e.pivotRotate, x.pivotRotate);
    // The sign is ignored because a mirrored axis may hold the largest scale.
    const double largest =
        std::fmax(std::fabs(e.scale.x), std::fmax(std::fabs(e.scale.y), std::fabs(e.scale.z)));
    EXPECT_EQ(largest, 1.0);
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, XformOrderTest, ::testing::ValuesIn(allOrders()), orderName);

TEST(RotateTest, ComposesAxisRotationsInOrder) {
    const Vec3<double> angles{30, 40, 50};
    const Mat4 rx = rotate({30, 0, 0}, kXyz), ry = rotate({0, 40, 0}, kXyz), rz = rotate({0, 0, 50}, kXyz);
    // The leftmost factor acts first on a row vector, so the product reads in the same order as
    // the name.
    EXPECT_TRUE(near(rotate(angles, kXyz), rx * ry * rz, 1e-15));
    EXPECT_TRUE(near(rotate(angles, kZyx), rz * ry * rx, 1e-15));
    EXPECT_TRUE(near(rotate(angles, kYzx), ry * rz * rx, 1e-15));
    // Codes outside 0 to 5 fall back to kXyz, with exact equality.
    EXPECT_TRUE(rotate(angles, -1) == rotate(angles, kXyz));
    EXPECT_TRUE(rotate(angles, 6) == rotate(angles, kXyz));
}

TEST(RotateTest, PointOnAxisTurnsTowardsNextAxis) {
    EXPECT_TRUE(near(Vec3<double>{0, 1, 0} * rotate({90, 0, 0}, kXyz), Vec3<double>{0, 0, 1}, 1e-15));
    EXPECT_TRUE(near(Vec3<double>{0, 0, 1} * rotate({0, 90, 0}, kXyz), Vec3<double>{1, 0, 0}, 1e-15));
    EXPECT_TRUE(near(Vec3<double>{1, 0, 0} * rotate({0, 0, 90}, kXyz), Vec3<double>{0, 1, 0}, 1e-15));
}

TEST(BuildXformTest, OutOfRangeOrdersActAsZero) {
    XformParms a = sample(0, 0);
    // One below, one above and two further out of the valid range 0 to 5.
    for (int code : {-1, 6, 7, 1000}) {
        XformParms b = a;
        b.transformOrder = code;
        b.rotateOrder = code;
        EXPECT_TRUE(buildXform(b) == buildXform(a)) << code;
        EXPECT_STREQ(transformOrderText(code), "srt");
    }
}

TEST(BuildXformTest, DefaultRecordIsIdentity) {
    EXPECT_TRUE(buildXform(XformParms{}) == Mat4{});
}

// One matrix made from the built angles, the angles the record holds before the call, and the
// angles expected after it.
struct ExplodeAnglesCase {
    const char* name;
    Vec3<double> built;
    Vec3<double> old;
    bool keepNear;
    Vec3<double> expected;
};

class ExplodeAnglesTest : public ::testing::TestWithParam<ExplodeAnglesCase> {};

TEST_P(ExplodeAnglesTest, ChoosesSolution) {
    const ExplodeAnglesCase& c = GetParam();
    XformParms x;
    x.rotate = c.built;
    const Mat4 m = buildXform(x);
    XformParms e;
    e.rotate = c.old;
    explodeXform(m, e, c.keepNear);
    EXPECT_TRUE(near(e.rotate, c.expected, 1e-9));
}

// Angles (x, y, z) and (x + 180, 180 - y, z + 180) give the same rotation. So {30, 40, 50} is also
// {210, 140, 230}, which lies closer to {180, 180, 180}. {10, 20, 100} turns into {190, 160, 280},
// reduced to {-170, 160, -80}. With the middle angle at 90 only the difference of the outer two
// counts: 30 - 40 = -10 goes to x and z becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Xyz, ExplodeAnglesTest,
    ::testing::Values(
        ExplodeAnglesCase{"StaysNearWoundAngles", {30, 40, 50}, {390, 400, 410}, true, {390, 400, 410}},
        ExplodeAnglesCase{"SecondSolutionIsNearer", {30, 40, 50}, {180, 180, 180}, true, {210, 140, 230}},
        ExplodeAnglesCase{"ReducedSecondSolution", {10, 20, 100}, {0, 0, 0}, false, {-170, 160, -80}},
        ExplodeAnglesCase{"ReducedFirstSolution", {10, 20, 30}, {500, 500, 500}, false, {10, 20, 30}},
        ExplodeAnglesCase{"GimbalLock", {30, 90, 40}, {0, 0, 0}, false, {-10, 90, 0}},
        ExplodeAnglesCase{"GimbalLockNear", {30, 90, 40}, {0, 0, 0}, true, {-10, 90, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExplodeXformTest, ZeroMatrixGivesZeroScalesAndUnitUniformScale) {
    XformParms e;
    explodeXform(Mat4{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, e, true);
    EXPECT_EQ(e.scale, (Vec3<double>{0, 0, 0}));
    // The largest scale is 0 here and dividing by it would give NaN, so the uniform scale stays 1.
    EXPECT_EQ(e.uniformScale, 1.0);
    EXPECT_EQ(e.translate, (Vec3<double>{0, 0, 0}));
}

TEST(ExplodeXformTest, ZeroScaleAxisKeepsOtherParameters) {
    XformParms x;
    x.translate = {1, 2, 3};
    x.rotate = {0, 0, 30};
    x.scale = {2, 0, 4};
    XformParms e;
    // The zero y scale wipes out one row of the matrix, and the old angles start at the true ones.
    e.rotate = x.rotate;
    explodeXform(buildXform(x), e, true);
    // The scales may be split differently, for example (0.5, 0, 1) times 4, so the products are
    // compared.
    EXPECT_TRUE(near(e.scale * e.uniformScale, x.scale, 1e-12));
    EXPECT_TRUE(near(e.translate, x.translate, 1e-12));
    EXPECT_TRUE(near(buildXform(e), buildXform(x), 1e-12));
}

}  // namespace
}  // namespace zv::math
