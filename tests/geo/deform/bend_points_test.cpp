/*
 * Checks bendPoint, the deformation of a single point, against positions worked out by hand and
 * against numerical derivatives. Positions are written in the local axes of a capture frame, taken
 * to world space by toWorld, bent, and compared there, so one table serves several frames.
 * BendConstants is built from the settings, which therefore have to be complete before it is made.
 * The Jacobian tests put the matrix that bendPoint stores beside central differences of its own
 * positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "core/math/mat3.h"
#include "core/math/vec3.h"
#include "geo/deform/bend_points.h"

namespace zv::geo::deform {
namespace {

using Vec3f = math::Vec3<float>;
using Vec3d = math::Vec3<double>;

constexpr double kPi = std::numbers::pi;

// A capture frame with its origin: the default one, or skewed.
struct Frame {
    const char* name;
    Vec3f origin;
    Vec3f dir;
    int64_t upControl;
    float upAngle;
};

const Frame kFrames[] = {
    {"default", {0, 0, 0}, {0, 0, 1}, 3, 0},
    {"skewed, x axis up", {1, 2, 3}, {1, 1, 0}, 0, 30},
    {"skewed, y axis up", {1, 2, 3}, {1, 1, 0}, 1, 30},
    {"skewed, z axis up", {1, 2, 3}, {1, 1, 0}, 2, 30},
    {"skewed, custom up", {1, 2, 3}, {1, 1, 0}, 3, 30},
};

// Sets the frame and its transpose together, since the two have to describe the same rotation. The
// deformations stay at their defaults for the caller to switch on.
BendSettings settingsIn(const Frame& f, float length) {
    BendSettings s;
    s.origin = f.origin;
    s.length = length;
    s.frame = captureFrame(f.dir, f.upControl, {0, 1, 0}, f.upAngle);
    s.frameTransposed = math::transposed(s.frame);
    return s;
}

// The rows of the frame are the local axes in world space, with the capture direction in row 2, so
// the result is origin + x * row 0 + y * row 1 + z * row 2.
Vec3d toWorld(const BendSettings& s, const Vec3d& local) {
    Vec3d w{s.origin.x, s.origin.y, s.origin.z};
    for (int k = 0; k < 3; ++k) {
        const Vec3f row = s.frame.row(k);
        w += Vec3d{row.x, row.y, row.z} * local[k];
    }
    return w;
}

Vec3f toFloat(const Vec3d& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

BendPointValues at(const Vec3f& p) {
    BendPointValues v;
    v.position = p;
    v.rest = p;
    return v;
}

struct Move {
    Vec3d from;
    Vec3d to;
};

struct EdgeCase {
    const char* what;
    float length;
    std::function<void(BendSettings&)> set;
    std::vector<Move> moves;
};

// Radius is arc length over angle: 2 / (pi / 2) = 1.273.
const double kR2 = 4 / kPi;  // the radius of a 90 degree bend of length 2
const double kHalf = std::sqrt(0.5);

void bendBy(BendSettings& s, float degrees) {
    s.bend.angle = degrees;
}

void taperBy(BendSettings& s, float taper) {
    s.taper.enabled = true;
    s.taper.taper = taper;
}

// With length 1 the point at z = 0.5 turns by 45 degrees. With continuous off the point at z =
// -0.5 turns the same way, to y = -0.707; with it on the sense reverses behind the origin and y
// becomes +0.707.
void twistSymmetric(BendSettings& s, bool continuous) {
    s.symmetric = true;
    s.twist.enabled = true;
    s.twist.angle = 90;
    s.twist.continuous = continuous;
}

// Doubling the length thins the cross section by 1 / sqrt(2) = 0.707 per axis. With limit off, z =
// 3 goes to 6 and stays thin; with it on, only the first unit is stretched, so z = 3 goes to 2 +
// (3 - 1) = 4 and the width is back to 1.
void lengthScaleKeepingVolume(BendSettings& s, bool limit) {
    s.limit = limit;
    s.lengthScale.enabled = true;
    s.lengthScale.scale = 2;
    s.lengthScale.preserveVolume = true;
}

// The bend rows follow the arc: z = 1 is 45 degrees round, at R * (1 - cos 45) and R * sin 45, and
// z = 3 leaves the end along the tangent, one unit further in y. Points behind the origin stay put
// unless the settings are symmetric. Linear taper grows as 1 + (2 - 1) * z, so z = 0.5 gives 1.5.
const EdgeCase kEdgeCases[] = {
    {"bend 90 one-sided",
     2,
     [](BendSettings& s) { bendBy(s, 90); },
     {{{0, 0, 2}, {0, kR2, kR2}},
      {{0, 0, 1}, {0, kR2 * (1 - kHalf), kR2* kHalf}},
      {{0, 0, 3}, {0, kR2 + 1, kR2}},
      {{0, 0, -1}, {0, 0, -1}}}},
    {"bend 90 symmetric",
     2,
     [](BendSettings& s) {
         bendBy(s, 90);
         s.symmetric = true;
     },
     {{{0, 0, -2}, {0, kR2, -kR2}}, {{0, 0, -3}, {0, kR2 + 1, -kR2}}, {{0, 0, 3}, {0, kR2 + 1, kR2}}}},
    {"bend below a hundredth of a degree",
     2,
     [](BendSettings& s) { bendBy(s, 0.009f); },
     {{{0, 0, 2}, {0, 0, 2}}}},
    {"twist, continuous off",
     1,
     [](BendSettings& s) { twistSymmetric(s, false); },
     {{{1, 0, 0.5}, {kHalf, -kHalf, 0.5}},
      {{1, 0, -0.5}, {kHalf, -kHalf, -0.5}},
      {{1, 0, 2}, {0, -1, 2}},
      {{1, 0, -2}, {0, -1, -2}}}},
    {"twist, continuous on",
     1,
     [](BendSettings& s) { twistSymmetric(s, true); },
     {{{1, 0, 0.5}, {kHalf, -kHalf, 0.5}}, {{1, 0, -0.5}, {kHalf, kHalf, -0.5}}, {{1, 0, -2}, {0, 1, -2}}}},
    {"linear taper",
     1,
     [](BendSettings& s) { taperBy(s, 2); },
     {{{1, 1, 0.5}, {1.5, 1.5, 0.5}},
      {{1, 1, 1}, {2, 2, 1}},
      {{1, 1, 3}, {2, 2, 3}},
      {{1, 1, -0.5}, {1, 1, -0.5}}}},
    {"linear taper along x only",
     1,
     [](BendSettings& s) {
         taperBy(s, 2);
         s.taper.axes = 1;
     },
     {{{1, 1, 0.5}, {1.5, 1, 0.5}}}},
    {"smooth taper",
     1,
     [](BendSettings& s) {
         taperBy(s, 2);
         // The eased weight halfway is 0.4375 instead of 0.5, hence 1 + (2 - 1) * 0.4375 = 1.4375;
         // at both ends it agrees with the linear taper.
         s.taper.smooth = true;
     },
     {{{1, 1, 0.5}, {1.4375, 1.4375, 0.5}}, {{1, 1, 1}, {2, 2, 1}}, {{1, 1, 0}, {1, 1, 0}}}},
    {"symmetric linear taper",
     1,
     [](BendSettings& s) {
         taperBy(s, 2);
         s.symmetric = true;
     },
     {{{1, 1, -0.5}, {1.5, 1.5, -0.5}}, {{1, 1, -3}, {2, 2, -3}}}},
    {"squish",
     1,
     [](BendSettings& s) {
         s.taper.enabled = true;
         s.taper.squish = 2;
     },
     {{{1, 0, 0.5}, {2, 0, 0.5}},
      {{1, 0, 0.25}, {1.4375, 0, 0.25}},
      {{1, 0, 0}, {1, 0, 0}},
      {{1, 0, 1}, {1, 0, 1}},
      {{1, 0, 2}, {1, 0, 2}}}},
    {"length scale keeping volume, limit off",
     1,
     [](BendSettings& s) { lengthScaleKeepingVolume(s, false); },
     {{{1, 0, 0.5}, {kHalf, 0, 1}}, {{1, 0, 3}, {kHalf, 0, 6}}, {{1, 0, -0.5}, {1, 0, -0.5}}}},
    {"length scale keeping volume, limit on",
     1,
     [](BendSettings& s) { lengthScaleKeepingVolume(s, true); },
     {{{1, 0, 0.5}, {kHalf, 0, 1}},
      {{1, 0, 0.25}, {kHalf + (1 - kHalf) * 0.5625, 0, 0.5}},
      {{1, 0, 3}, {1, 0, 4}},
      {{1, 0, -0.5}, {1, 0, -0.5}}}},
    {"taper ramp",
     1,
     [](BendSettings& s) {
         s.taper.enabled = true;
         s.taper.rampEnabled = true;
         s.taper.lookup = [](double x) {
             return 1 - 0.5 * x;
         };
         s.taper.derivative = [](double) {
             return -0.5;
         };
     },
     {{{1, 1, 0.5}, {0.75, 0.75, 0.5}}, {{1, 1, 2}, {0.5, 0.5, 2}}, {{1, 1, -0.5}, {1, 1, -0.5}}}},
    {"goal direction equal to the capture direction",
     2,
     [](BendSettings& s) {
         s.bend.angleMode = false;
         s.bend.goal = s.frame.row(2);
     },
     {{{0, 0, 2}, {0, 0, 2}}}},
    {"goal direction opposite",
     2,
     [](BendSettings& s) {
         s.bend.angleMode = false;
         // A half turn over length 2 has radius 2 / pi, so the end lands a diameter away, at y = 4
         // / pi = kR2 and z = 0. An opposite goal names no side to bend towards, and the expected
         // side is the up axis.
         s.bend.goal = -s.frame.row(2);
     },
     {{{0, 0, 2}, {0, kR2, 0}}}},
    {"goal direction along the side",
     2,
     [](BendSettings& s) {
         s.bend.angleMode = false;
         s.bend.goal = s.frame.row(0);
     },
     {{{0, 0, 2}, {kR2, 0, kR2}}}},
    {"goal direction against the up vector",
     2,
     [](BendSettings& s) {
         s.bend.angleMode = false;
         s.bend.goal = -s.frame.row(1);
     },
     {{{0, 0, 2}, {0, -kR2, kR2}}, {{0.5, 0, 1}, {0.5, -kR2 * (1 - kHalf), kR2* kHalf}}}},
};

TEST(BendPoints, EdgeCasesInLocalCoordinates) {
    for (const Frame& f : kFrames) {
        for (const EdgeCase& c : kEdgeCases) {
            SCOPED_TRACE(std::string(f.name) + ": " + c.what);
            BendSettings s = settingsIn(f, c.length);
            c.set(s);
            const BendConstants k(s);
            for (const Move& m : c.moves) {
                const BendPointResult r = bendPoint(s, k, at(toFloat(toWorld(s, m.from))), nullptr);
                const Vec3d want = toWorld(s, m.to);
                // A 0.009 degree bend that was carried out would lift z = 2 by about 1.6e-4, well
                // above this tolerance, so the row for tiny angles does tell a skipped bend from a
                // small one.
                EXPECT_NEAR(r.position.x, want.x, 2e-5) << m.from.z;
                EXPECT_NEAR(r.position.y, want.y, 2e-5) << m.from.z;
                EXPECT_NEAR(r.position.z, want.z, 2e-5) << m.from.z;
            }
        }
    }
}

TEST(BendPoints, CaptureValues) {
    const struct {
        const char* what;
        bool limit, symmetric;
        double z, capture;
    } cases[] = {
        {"behind, limited", true, false, -0.5, 0},
        {"inside", true, false, 0.5, 0.25},
        {"beyond", true, false, 3, 1},
        {"behind, symmetric", true, true, -3, -1},
        {"unlimited", false, true, -3, -1.5},
        {"unlimited one-sided", false, false, -3, 0},
        {"unlimited beyond", false, false, 5, 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BendSettings s = settingsIn(kFrames[1], 2);
        s.limit = c.limit;
        s.symmetric = c.symmetric;
        const BendConstants k(s);
        EXPECT_NEAR(bendPoint(s, k, at(toFloat(toWorld(s, {0.5, 0.25, c.z}))), nullptr).capture, c.capture,
                    1e-6);
    }
}

TEST(BendPoints, RestPositionsPlaceThePointsInTheRegion) {
    BendSettings s = settingsIn(kFrames[0], 2);
    bendBy(s, 90);
    const BendConstants k(s);
    BendPointValues v = at({0, 0, 5});
    // The position lies beyond the region and the rest point behind it. Rest decides the
    // placement, so the point must stay exactly where it was.
    v.rest = {0, 0, -1};
    const BendPointResult behind = bendPoint(s, k, v, nullptr);
    EXPECT_EQ(behind.position, (Vec3f{0, 0, 5}));
    EXPECT_EQ(behind.capture, 0);
}

// A zero direction gives no frame to bend in, so the position, capture 0 and an identity Jacobian
// have to come back exactly, even with a bend and a taper switched on.
TEST(BendPoints, ZeroDirectionMovesNothing) {
    BendSettings s = settingsIn({"zero", {1, 2, 3}, {0, 0, 0}, 3, 0}, 2);
    bendBy(s, 90);
    taperBy(s, 2);
    const BendConstants k(s);
    float jacobian[9];
    const BendPointResult r = bendPoint(s, k, at({4, 5, 6}), jacobian);
    EXPECT_EQ(r.position, (Vec3f{4, 5, 6}));
    EXPECT_EQ(r.capture, 0);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(jacobian[i], i % 4 == 0 ? 1 : 0) << i;
    }
}

// The up axis equals the direction, so their cross product is zero and cannot give a side axis.
// Which side is chosen is left open; the test asks for unit rows, with row 0 square to both
// others.
TEST(BendPoints, UpVectorAlongTheDirectionFallsBackToAFrame) {
    const math::Mat3<float> f = captureFrame({0, 1, 0}, 1, {0, 1, 0}, 0);
    EXPECT_EQ(f.row(2), (Vec3f{0, 1, 0}));
    EXPECT_NEAR(math::dot(f.row(0), f.row(1)), 0, 1e-6);
    EXPECT_NEAR(math::length(f.row(0)), 1, 1e-6);
    EXPECT_NEAR(math::length(f.row(1)), 1, 1e-6);
    EXPECT_NEAR(math::dot(f.row(0), f.row(2)), 0, 1e-6);
}

// Jacobians against central differences of the deformation.
struct JacobianCase {
    const char* what;
    std::function<void(BendSettings&, BendPointValues&)> set;
};

void allStages(BendSettings& s) {
    bendBy(s, 60);
    s.twist.enabled = true;
    s.twist.angle = 70;
    taperBy(s, 1.6f);
    s.taper.squish = 1.4f;
    s.taper.squishPivot = 0.4f;
    s.lengthScale.enabled = true;
    s.lengthScale.scale = 1.3f;
    s.lengthScale.preserveVolume = true;
}

const JacobianCase kJacobianCases[] = {
    {"bend",
     [](BendSettings& s, BendPointValues&) {
         bendBy(s, 60);
     }},
    {"twist",
     [](BendSettings& s, BendPointValues&) {
         s.twist.enabled = true;
         s.twist.angle = 70;
     }},
    {"linear taper",
     [](BendSettings& s, BendPointValues&) {
         taperBy(s, 1.7f);
     }},
    {"smooth taper",
     [](BendSettings& s, BendPointValues&) {
         taperBy(s, 0.6f);
         s.taper.smooth = true;
     }},
    {"squish",
     [](BendSettings& s, BendPointValues&) {
         s.taper.enabled = true;
         s.taper.squish = 1.8f;
         s.taper.axes = 2;
     }},
    {"taper ramp",
     [](BendSettings& s, BendPointValues&) {
         taperBy(s, 1.5f);
         s.taper.rampEnabled = true;
         // Flat past its last key, as a ramp is.
         s.taper.lookup = [](double x) {
             return 1 + 0.5 * std::min(x, 1.0) * std::min(x, 1.0);
         };
         // Has to be the derivative of lookup, or the stored Jacobian and the differences would
         // disagree: 0.5 * x * x gives x, and the flat part gives 0.
         s.taper.derivative = [](double x) {
             return x < 1 ? x : 0;
         };
     }},
    {"length scale",
     [](BendSettings& s, BendPointValues&) {
         s.lengthScale.enabled = true;
         s.lengthScale.scale = 1.5f;
     }},
    {"length scale keeping volume",
     [](BendSettings& s, BendPointValues&) {
         s.lengthScale.enabled = true;
         s.lengthScale.scale = 0.7f;
         s.lengthScale.preserveVolume = true;
     }},
    {"all stages",
     [](BendSettings& s, BendPointValues&) {
         allStages(s);
     }},
    {"direction mode",
     [](BendSettings& s, BendPointValues&) {
         allStages(s);
         s.bend.angleMode = false;
         s.bend.goal = {0.3f, -0.5f, 0.8f};
     }},
    {"attribute scales",
     [](BendSettings& s, BendPointValues& v) {
         allStages(s);
         s.twist.byAttrib = s.taper.taperByAttrib = s.taper.squishByAttrib = true;
         s.lengthScale.byAttrib = s.bend.byAttrib = true;
         v.twist = 0.5;
         v.taper = 0.3;
         v.squish = 1.5;
         v.lengthScale = 0.8;
         v.bend = 0.7;
     }},
    {"mask 0.5",
     [](BendSettings& s, BendPointValues& v) {
         allStages(s);
         s.mask.on = true;
         v.mask = 0.5;
     }},
};

// Rows k: the central difference of the world result along axis k.
math::Mat3<double> differences(const BendSettings& s, const BendConstants& k, const BendPointValues& v) {
    const double h = 1e-3;
    math::Mat3<double> j;
    for (int axis = 0; axis < 3; ++axis) {
        BendPointValues plus = v;
        BendPointValues minus = v;
        plus.position[axis] += static_cast<float>(h);
        minus.position[axis] -= static_cast<float>(h);
        // Rest moves with the position, otherwise the difference would miss how the deformation
        // changes along the region.
        plus.rest = plus.position;
        minus.rest = minus.position;
        // Adding h to a float rounds: just above 2 the spacing is 2.4e-7, an error of around 1e-4
        // relative to h. Dividing by the distance really stepped keeps that out of the quotient.
        const double step = static_cast<double>(plus.position[axis]) - minus.position[axis];
        const Vec3f a = bendPoint(s, k, plus, nullptr).position;
        const Vec3f b = bendPoint(s, k, minus, nullptr).position;
        for (int c = 0; c < 3; ++c) {
            j(axis, c) = (static_cast<double>(a[c]) - b[c]) / step;
        }
    }
    return j;
}

void expectJacobian(const BendSettings& s, const BendPointValues& v, double sign) {
    const BendConstants k(s);
    float stored[9];
    bendPoint(s, k, v, stored);
    const math::Mat3<double> fd = differences(s, k, v);
    double scale = 1;
    for (const double e : fd.m) {
        scale = std::max(scale, std::fabs(e));
    }
    // bendPoint stores the matrix negated where the deformation mirrors space. Negating a 3x3
    // matrix flips the sign of its determinant, so the sign of the difference matrix tells which
    // of the two to expect.
    const double fdSign = math::determinant(fd) < 0 ? -1 : 1;
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(stored[i], sign * fdSign * fd.m[i], 1e-3 * scale) << "entry " << i;
    }
}

TEST(BendPoints, JacobiansMatchDifferences) {
    const Frame& frame = kFrames[4];
    const struct {
        bool limit, symmetric;
    } regions[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    // Local positions as fractions of the length, away from region boundaries.
    const Vec3d oneSided[] = {{0.3, 0.2, 0.35}, {-0.4, 0.1, 0.7}, {0.2, -0.3, 1.6}, {0.1, 0.3, -0.5}};
    const Vec3d symmetric[] = {{0.3, 0.2, 0.35}, {0.1, 0.3, -0.45}, {-0.2, 0.1, -0.8}, {0.2, -0.3, -1.6}};
    for (const JacobianCase& c : kJacobianCases) {
        for (const auto& region : regions) {
            SCOPED_TRACE(std::string(c.what) + (region.limit ? ", limited" : ", unlimited") +
                         (region.symmetric ? ", symmetric" : ", one-sided"));
            for (const Vec3d& local : region.symmetric ? symmetric : oneSided) {
                SCOPED_TRACE(local.z);
                BendSettings s = settingsIn(frame, 2);
                s.limit = region.limit;
                s.symmetric = region.symmetric;
                BendPointValues v;
                c.set(s, v);
                // Only z is scaled by the length of 2: 0.35 becomes 0.7, inside the region, and
                // 1.6 becomes 3.2, beyond its end. x and y are used as they stand.
                const Vec3d scaled{local.x, local.y, local.z * 2};
                v.position = v.rest = toFloat(toWorld(s, scaled));
                expectJacobian(s, v, 1);
            }
        }
    }
}

// Lengths along the bend scale by 1 - y / R. With R = 0.637 and y = 1 that is 1 - 1.571 = -0.571,
// so stepping forward moves the point backward and the true determinant is negative. The stored
// matrix is the negated one, with a positive determinant.
TEST(BendPoints, BeyondTheBendCentreTheJacobianIsNegated) {
    BendSettings s = settingsIn(kFrames[2], 1);
    bendBy(s, 90);
    const BendConstants k(s);
    // The radius is 2 / pi; Y = 1 lies beyond the centre.
    const BendPointValues v = at(toFloat(toWorld(s, {0.1, 1, 0.5})));
    float stored[9];
    bendPoint(s, k, v, stored);
    math::Mat3<double> j;
    for (int i = 0; i < 9; ++i) {
        j.m[i] = stored[i];
    }
    EXPECT_GT(math::determinant(j), 0);
    EXPECT_LT(math::determinant(differences(s, k, v)), 0);
    expectJacobian(s, v, 1);
}

}  // namespace
}  // namespace zv::geo::deform
