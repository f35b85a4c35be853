/*
 * Turns transform parameters into a 4x4 matrix and recovers parameters from one. buildXform
 * multiplies the steps in the chosen order and wraps them in the pivot's translation and rotation;
 * explodeXform takes that wrapping off, splits the 3x3 part and solves the rotation for Euler
 * angles. explodeXform reads both orders and the pivot values from the struct it writes into, so
 * they must be set beforehand, and with keepNear the old angles too.
 */
#include "core/math/xform.h"

#include <cmath>
#include <cstdint>

#include "core/math/xform_split.h"

namespace zv::math {

namespace {

constexpr double kPi = 3.141592653589793;

constexpr const char* kTransformOrders[6] = {"srt", "str", "rst", "rts", "tsr", "trs"};
// Axis numbers in the order in which their rotations are applied.
constexpr int kRotateAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

const int* rotateAxes(int32_t order) {
    // The unsigned cast turns a negative order into a large number, so -1 and 6 both fall back to
    // entry 0.
    return kRotateAxes[static_cast<uint32_t>(order) > 5u ? 0 : order];
}

// Rotation about one axis: a point on the next axis turns towards the one after.
Mat4 axisRotation(int axis, double radians) {
    const int a = (axis + 1) % 3;
    const int b = (axis + 2) % 3;
    const double s = std::sin(radians);
    const double c = std::cos(radians);
    Mat4 r;
    r(a, a) = c;
    r(a, b) = s;
    r(b, a) = -s;
    r(b, b) = c;
    return r;
}

// Two angle triples for one rotation: adding 180 degrees to the first and last angles and
// replacing the middle one by 180 degrees minus itself gives the same matrix.
struct EulerSolutions {
    Vec3<double> first;  // degrees, indexed by axis
    Vec3<double> second;
    bool preferSecond;  // the choice without keepNear
};

EulerSolutions eulerSolutions(const Mat3<double>& q, int32_t rotateOrder) {
    const int* ax = rotateAxes(rotateOrder);
    const int i = ax[0], j = ax[1], k = ax[2];
    // Row i of the matrix holds the middle angle's cosine times the cosine and sine of the last
    // angle, so this root is the magnitude of the middle cosine.
    const double cy = std::sqrt(q(i, i) * q(i, i) + q(i, j) * q(i, j));
    double ai, aj, ak, ak2;
    if (cy > 1e-12) {
        ai = std::atan2(q(j, k), q(k, k));
        aj = std::atan2(-q(i, k), cy);
        ak = std::atan2(q(i, j), q(i, i));
        ak2 = ak + kPi;
    } else {
        // With the middle angle at 90 degrees either way, the first and last axes line up and only
        // their combined turn is known. The last angle is set to 0 and the first takes the whole
        // turn.
        ai = std::atan2(-q(k, j), q(j, j));
        aj = std::atan2(-q(i, k), cy);
        ak = 0.0;
        ak2 = kPi;
    }
    // The orders xyz, yzx and zxy run cyclically; in the other three every angle changes sign.
    const double sigma = (j == (i + 1) % 3) ? 1.0 : -1.0;
    EulerSolutions out;
    out.first[i] = sigma * ai / kDegToRad;
    out.first[j] = sigma * aj / kDegToRad;
    out.first[k] = sigma * ak / kDegToRad;
    out.second[i] = sigma * (ai + kPi) / kDegToRad;
    out.second[j] = sigma * (kPi - aj) / kDegToRad;
    out.second[k] = sigma * ak2 / kDegToRad;
    // A negative q(i, i) means that the first triple's last angle is beyond 90 degrees; the second
    // triple brings it back within 90.
    out.preferSecond = cy > 1e-12 && q(i, i) < 0.0;
    return out;
}

// Moves each angle to within 180 degrees of old; returns the summed distance.
double nearTo(Vec3<double>& angles, const Vec3<double>& old) {
    double cost = 0.0;
    for (int a = 0; a < 3; ++a) {
        // Whole turns are added to suit the old angle: old 350 and new 10 differ by -340, the
        // remainder is 20 and the result 370.
        angles[a] = old[a] + std::remainder(angles[a] - old[a], 360.0);
        cost += std::fabs(angles[a] - old[a]);
    }
    return cost;
}

}  // namespace

const char* transformOrderText(int32_t order) {
    return kTransformOrders[static_cast<uint32_t>(order) > 5u ? 0 : order];
}

Mat4 rotate(const Vec3<double>& anglesDeg, int32_t rotateOrder) {
    const int* ax = rotateAxes(rotateOrder);
    Mat4 r;
    for (int n = 0; n < 3; ++n) {
        r = r * axisRotation(ax[n], anglesDeg[ax[n]] * kDegToRad);
    }
    return r;
}

Mat4 shearMatrix(const Vec3<double>& shear) {
    Mat4 h;
    h(1, 0) = shear.x;
    h(2, 0) = shear.y;
    h(2, 1) = shear.z;
    return h;
}

Mat4 buildXform(const XformParms& p) {
    const Mat4 s = scale(p.scale * p.uniformScale);
    const Mat4 m = xform_split::stepProduct(transformOrderText(p.transformOrder), s * shearMatrix(p.shear),
                                            rotate(p.rotate, p.rotateOrder), translate(p.translate));
    const Mat4 pr = rotate(p.pivotRotate, kXyz);
    return translate(-p.pivot) * inverted(pr) * m * pr * translate(p.pivot);
}

void explodeXform(const Mat4& m, XformParms& p, bool keepNear) {
    const char* order = transformOrderText(p.transformOrder);
    const Mat4 pr = rotate(p.pivotRotate, kXyz);
    // Multiplies by the inverses of buildXform's outer factors, which leaves the product of the
    // steps alone.
    const Mat4 l = pr * translate(p.pivot) * m * translate(-p.pivot) * inverted(pr);
    const Mat3<double> a = linear3(l);
    const xform_split::LinearSplit split = xform_split::splitLinear(a, xform_split::scaleFirst(order));

    EulerSolutions sol = eulerSolutions(split.q, p.rotateOrder);
    bool second;
    if (keepNear) {
        const double cost1 = nearTo(sol.first, p.rotate);
        const double cost2 = nearTo(sol.second, p.rotate);
        // The margin lets the first triple win a tie, so rounding noise does not decide.
        second = cost1 - 1e-9 > cost2;
    } else {
        second = sol.preferSecond;
        for (int i = 0; i < 3; ++i) {
            sol.first[i] = std::remainder(sol.first[i], 360.0);
            sol.second[i] = std::remainder(sol.second[i], 360.0);
        }
    }
    // Assigned only now because both nearTo calls measure against the old angles.
    p.rotate = second ? sol.second : sol.first;

    p.translate = xform_split::translationOf({l(3, 0), l(3, 1), l(3, 2)}, a, split.q, order);

    const Vec3<double>& s = split.scale;
    // The largest magnitude becomes the uniform scale and the signs stay in scale: (2, -4, 1)
    // gives 4 and (0.5, -1, 0.25). An all-zero scale keeps a uniform scale of 1 to avoid dividing
    // by 0.
    const double u = std::fmax(std::fabs(s.x), std::fmax(std::fabs(s.y), std::fabs(s.z)));
    if (u > 0.0) {
        p.uniformScale = u;
        p.scale = s / u;
    } else {
        p.uniformScale = 1.0;
        p.scale = s;
    }
}

}  // namespace zv::math
