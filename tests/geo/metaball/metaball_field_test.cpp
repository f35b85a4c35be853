/*
 * Tests the metaball field from the inside out: first the falloff kernels as functions of a
 * normalised radius, then readBall, which builds a Ball from point attributes, and last
 * Ball::field and Ball::radius. The field is the ball's weight times the kernel of the radius,
 * where the radius is measured after the inverse transform and is 1 at the rim. Derivatives and
 * gradients are checked against central differences of the values, so a change to a formula needs
 * matching changes on both sides. BallFixture supplies balls read from attributes, and skewedBall
 * supplies balls filled in directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/metaball/metaball_field.h"

namespace zv::metaball {
namespace {

using math::Vec3d;

constexpr Kernel kAllKernels[] = {Kernel::Wyvill, Kernel::Elendt, Kernel::Blinn,
                                  Kernel::Links,  Kernel::Prman,  Kernel::Hart};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Radii below 0 read as 0 and radii from 1 upwards give 0, so callers need not clamp. NaN counts
// as outside and gives 0, which keeps it from spreading into the field.
TEST(MetaballKernel, ValuesAtTheClampedEnds) {
    struct Case {
        double r, expected;
    };
    const Case cases[] = {{0, 1}, {1, 0}, {1.5, 0}, {-0.5, 1}, {kNaN, 0}};
    for (Kernel k : kAllKernels) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "kernel " << static_cast<int>(k) << " r " << c.r);
            EXPECT_NEAR(kernel(k, c.r), c.expected, 1e-15);
        }
        EXPECT_EQ(kernelDerivative(k, 1), 0);
        EXPECT_EQ(kernelDerivative(k, 1.5), 0);
        EXPECT_EQ(kernelDerivative(k, kNaN), 0);
        // The derivative is clamped like the value: below 0 it is the one at 0, even where that is
        // not zero.
        EXPECT_EQ(kernelDerivative(k, -0.5), kernelDerivative(k, 0));
    }
    // A value outside the enumeration falls back to Wyvill.
    EXPECT_EQ(kernel(static_cast<Kernel>(9), 0.4), kernel(Kernel::Wyvill, 0.4));
}

// The neighbouring doubles on both sides of 1/3 must agree with the value there, 2/3, so that the
// surface has no step where the formula changes.
TEST(MetaballKernel, LinksIsContinuousAtOneThird) {
    const double third = 1.0 / 3.0;
    EXPECT_NEAR(kernel(Kernel::Links, std::nextafter(third, 0.0)), 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(kernel(Kernel::Links, third), 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(kernel(Kernel::Links, std::nextafter(third, 1.0)), 2.0 / 3.0, 1e-15);
}

TEST(MetaballKernel, DerivativesMatchCentralDifferences) {
    const double h = 1e-6;
    for (Kernel k : kAllKernels) {
        // The samples stay more than h away from 0, 1/3 and 1, so both probes of a difference fall
        // in the same piece of the kernel. Rounding contributes roughly 1e-16 / 1e-6 = 1e-10, well
        // under the tolerance.
        for (double r : {0.05, 0.2, 0.45, 0.6, 0.8, 0.95}) {
            SCOPED_TRACE(testing::Message() << "kernel " << static_cast<int>(k) << " r " << r);
            const double numeric = (kernel(k, r + h) - kernel(k, r - h)) / (2 * h);
            EXPECT_NEAR(kernelDerivative(k, r), numeric, 1e-7);
        }
    }
}

// A name that does not match exactly gives Wyvill instead of an error, so "Blinn" with a capital
// and "hart " with a trailing space both end up there.
TEST(MetaballKernel, NamesAreExactAndCaseSensitive) {
    struct Case {
        const char* name;
        Kernel expected;
    };
    const Case cases[] = {{"wyvill", Kernel::Wyvill}, {"", Kernel::Wyvill},       {"Blinn", Kernel::Wyvill},
                          {"blinn", Kernel::Blinn},   {"elendt", Kernel::Elendt}, {"links", Kernel::Links},
                          {"prman", Kernel::Prman},   {"hart", Kernel::Hart},     {"hart ", Kernel::Wyvill}};
    for (const Case& c : cases) {
        EXPECT_EQ(kernelByName(c.name), c.expected) << '"' << c.name << '"';
    }
}

// A Detail with one point at centre and the given metaball attributes set up
// by the case.
struct BallFixture {
    // Without strings the detail gets a null table, which is the case tested by
    // WithoutAStringTableOnlyPositionIsRead.
    explicit BallFixture(bool withStrings = true) : detail(withStrings ? &strings : nullptr) {
        detail.setPointCount(1);
    }
    void setCenter(const Vec3d& c) {
        for (int k = 0; k < 3; ++k) {
            detail.P()->setFromDouble(0, k, c[k]);
        }
    }
    // Writes values to the components of point 0 in order. An empty list leaves the attribute as
    // it was created, which is enough when only its type matters.
    geo::Attribute* add(const char* name, geo::Storage storage, int64_t size,
                        const std::vector<double>& values) {
        geo::Attribute* a =
            detail.addAttribute(geo::AttributeOwner::Point, name, storage, size, geo::kTypeInfoNone, nullptr);
        for (size_t c = 0; c < values.size(); ++c) {
            a->setFromDouble(0, static_cast<int64_t>(c), values[c]);
        }
        return a;
    }
    // Declared before detail, so it is constructed first and destroyed last, and the address given
    // to detail stays valid for as long as detail exists.
    StringsTable strings;
    geo::Detail detail;
};

TEST(MetaballReadBall, OnlyPositionIsAUnitWyvillBall) {
    BallFixture f;
    f.setCenter({1, 2, 3});
    Ball ball;
    ASSERT_TRUE(readBall(f.detail, 0, ball));
    EXPECT_EQ(ball.center, (Vec3d{1, 2, 3}));
    EXPECT_EQ(ball.weight, 1);
    EXPECT_EQ(ball.kernel, Kernel::Wyvill);
    EXPECT_FALSE(ball.superquadric);
    EXPECT_EQ(ball.field({1, 2, 3}, nullptr), 1);
    // With no transform the radius is the plain distance, here 0.5, and the Wyvill kernel is
    // exactly 0.5 at that radius.
    EXPECT_EQ(ball.field({1.5, 2, 3}, nullptr), 0.5);
    EXPECT_EQ(ball.field({1, 2, 2.5}, nullptr), 0.5);
}

// Each case adds attributes to a point at (1, 4, 5), then states what readBall returns and what
// the ball holds. Attributes of an unsuitable type or size are skipped and the default stays, and
// only a singular transform makes readBall return false.
TEST(MetaballReadBall, AttributeCases) {
    struct Case {
        const char* name;
        std::function<void(BallFixture&)> setUp;
        bool result;
        std::function<void(const Ball&)> check;
    };
    const math::Mat3<double> identity;
    const Case cases[] = {
        {"eight transform components are ignored",
         [](BallFixture& f) {
             f.add("metatransform", geo::Storage::Float, 8, {2, 0, 0, 0, 2, 0, 0, 0});
         },
         true,
         [&](const Ball& b) {
             EXPECT_EQ(b.inverseTransform, identity);
             // Centre plus 1 on each axis is the unit ball. Using the eight numbers would have
             // given 3 for x.
             EXPECT_EQ(b.boundsMax, (Vec3d{2, 5, 6}));
         }},
        {"a string transform is ignored",
         [](BallFixture& f) { f.add("metatransform", geo::Storage::String, 9, {}); }, true,
         [&](const Ball& b) {
             EXPECT_EQ(b.inverseTransform, identity);
         }},
        {"a zero row is singular",
         [](BallFixture& f) {
             f.add("metatransform", geo::Storage::Double, 9, {1, 0, 0, 0, 0, 0, 0, 0, 1});
         },
         false,
         [](const Ball& b) {
             EXPECT_EQ(b.inverseTransform, math::Mat3<double>::zero());
             // The box is inverted, with its minimum at plus infinity and its maximum at minus
             // infinity, so no position lies inside it and merging it into another box changes
             // nothing.
             EXPECT_EQ(b.boundsMin.x, std::numeric_limits<double>::infinity());
             EXPECT_EQ(b.boundsMax.z, -std::numeric_limits<double>::infinity());
         }},
        {"exponents 0 and -2 read as 1",
         [](BallFixture& f) {
             // Exponents that are not positive are replaced by 1. With both at 1 the ball is an
             // ordinary ellipsoid and the superquadric flag stays off.
             f.add("metaexpxy", geo::Storage::Float, 1, {0});
             f.add("metaexpz", geo::Storage::Int, 1, {-2});
         },
         true,
         [](const Ball& b) {
             EXPECT_EQ(b.expXY, 1);
             EXPECT_EQ(b.expZ, 1);
             EXPECT_FALSE(b.superquadric);
         }},
        {"a NaN exponent reads as 1, another makes a superquadric",
         [](BallFixture& f) {
             f.add("metaexpxy", geo::Storage::Double, 1, {kNaN});
             // One exponent other than 1 is enough to turn the flag on.
             f.add("metaexpz", geo::Storage::Double, 1, {2.5});
         },
         true,
         [](const Ball& b) {
             EXPECT_EQ(b.expXY, 1);
             EXPECT_EQ(b.expZ, 2.5);
             EXPECT_TRUE(b.superquadric);
         }},
        {"diag(2, 1, 1)",
         [](BallFixture& f) {
             f.add("metatransform", geo::Storage::Float, 9, {2, 0, 0, 0, 1, 0, 0, 0, 1});
         },
         true,
         [](const Ball& b) {
             // The box is the centre plus and minus the scaled radius: 1 - 2 = -1 to 1 + 2 = 3 on
             // x, and one unit each way on y and z.
             EXPECT_EQ(b.boundsMin, (Vec3d{-1, 3, 4}));
             EXPECT_EQ(b.boundsMax, (Vec3d{3, 5, 6}));
             // The point is one unit from the centre along the axis scaled by 2, so its radius is
             // 1 / 2.
             EXPECT_EQ(b.radius({2, 4, 5}, nullptr), 0.5);
         }},
        {"weight, kernel and 64-bit storage",
         [](BallFixture& f) {
             // Negative weights are kept as they are, so a ball can subtract from the field.
             f.add("metaweight", geo::Storage::Int64, 1, {-3});
             geo::Attribute* k = f.add("metakernel", geo::Storage::String, 1, {});
             // A string attribute stores ids, so the text is registered first and its id is
             // written as the value.
             k->setFromDouble(0, 0, k->addString("prman"));
         },
         true,
         [](const Ball& b) {
             EXPECT_EQ(b.weight, -3);
             EXPECT_EQ(b.kernel, Kernel::Prman);
         }},
        {"a string weight and a numeric kernel are ignored",
         [](BallFixture& f) {
             f.add("metaweight", geo::Storage::String, 1, {});
             f.add("metakernel", geo::Storage::Int, 1, {2});
         },
         true,
         [](const Ball& b) {
             EXPECT_EQ(b.weight, 1);
             EXPECT_EQ(b.kernel, Kernel::Wyvill);
         }},
        {"a kernel id that names no string",
         [](BallFixture& f) {
             geo::Attribute* k = f.add("metakernel", geo::Storage::String, 1, {});
             // An id without a string behind it is treated like an unknown name.
             k->setFromDouble(0, 0, 123456);
         },
         true,
         [](const Ball& b) {
             EXPECT_EQ(b.kernel, Kernel::Wyvill);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BallFixture f;
        f.setCenter({1, 4, 5});
        c.setUp(f);
        Ball ball;
        EXPECT_EQ(readBall(f.detail, 0, ball), c.result);
        c.check(ball);
    }
}

// The attributes exist and have valid types, yet the result is still a unit ball of weight 1.
TEST(MetaballReadBall, WithoutAStringTableOnlyPositionIsRead) {
    BallFixture f(false);
    f.setCenter({0, 1, 0});
    f.add("metaweight", geo::Storage::Float, 1, {4});
    f.add("metatransform", geo::Storage::Float, 9, {3, 0, 0, 0, 3, 0, 0, 0, 3});
    Ball ball;
    ASSERT_TRUE(readBall(f.detail, 0, ball));
    EXPECT_EQ(ball.center, (Vec3d{0, 1, 0}));
    EXPECT_EQ(ball.weight, 1);
    EXPECT_EQ(ball.inverseTransform, math::Mat3<double>());
}

// Builds a ball whose transform has off-diagonal terms, so that a gradient using the wrong row
// order or a missing transpose would not pass. The matrix has a determinant of about 1.6 and can
// be inverted.
Ball skewedBall(Kernel k, double expXY, double expZ) {
    Ball b;
    b.center = {0.5, -1, 2};
    const math::Mat3<double> m{{1.2, 0.3, 0, -0.2, 0.9, 0.1, 0.1, 0, 1.4}};
    b.inverseTransform = math::inverse(m);
    b.weight = 1.7;
    b.kernel = k;
    b.expXY = expXY;
    b.expZ = expZ;
    // Follows the rule that readBall shows: the flag is set as soon as one exponent differs from
    // 1.
    b.superquadric = expXY != 1 || expZ != 1;
    // The box is far larger than the ball, so it never cuts off a probe and the kernel alone
    // decides the values.
    b.boundsMin = {-10, -10, -10};
    b.boundsMax = {10, 10, 10};
    return b;
}

// Compares the gradient from field with central differences of its value at four points near the
// centre of skewedBall. The points are fixed, so a ball placed elsewhere would need others.
void expectGradientMatchesDifferences(const Ball& b, double tolerance) {
    const Vec3d points[] = {{0.9, -0.8, 2.3}, {0.1, -1.2, 1.6}, {0.6, -0.4, 2.1}, {0.3, -1.1, 2.6}};
    const double h = 1e-6;
    for (const Vec3d& p : points) {
        Vec3d g;
        const double value = b.field(p, &g);
        // Asking for the gradient must not change the value.
        EXPECT_DOUBLE_EQ(value, b.weight * kernel(b.kernel, b.radius(p, nullptr)));
        // From about this radius on the gradient is returned as zero, as the rim test shows, so a
        // sample there could not match the differences.
        ASSERT_LT(b.radius(p, nullptr), 0.9985);
        for (int axis = 0; axis < 3; ++axis) {
            Vec3d up = p;
            Vec3d down = p;
            up[axis] += h;
            down[axis] -= h;
            const double numeric = (b.field(up, nullptr) - b.field(down, nullptr)) / (2 * h);
            EXPECT_NEAR(g[axis], numeric, tolerance) << "axis " << axis;
        }
    }
}

TEST(MetaballBallField, GradientsMatchCentralDifferences) {
    // Prman and Hart are left out because their gradients differ from the true slope and have
    // their own test.
    for (Kernel k : {Kernel::Wyvill, Kernel::Elendt, Kernel::Blinn, Kernel::Links}) {
        SCOPED_TRACE(testing::Message() << "kernel " << static_cast<int>(k));
        expectGradientMatchesDifferences(skewedBall(k, 1, 1), 1e-6);
    }
    SCOPED_TRACE("superquadric");
    // Superquadric gradients are held to 1e-4, a hundred times looser than the others.
    expectGradientMatchesDifferences(skewedBall(Kernel::Elendt, 0.6, 1.8), 1e-4);
}

// The Prman and Hart gradients carry an extra factor r.
TEST(MetaballBallField, PrmanAndHartGradientsAreScaledByTheRadius) {
    // kernelDerivative matches the slope for these two kernels as well, so the factor r enters
    // where field builds the gradient. As r is below 1 inside the ball, the result points the
    // right way but is shorter than the true gradient.
    const double h = 1e-6;
    for (Kernel k : {Kernel::Prman, Kernel::Hart}) {
        const Ball b = skewedBall(k, 1, 1);
        const Vec3d p{0.9, -0.8, 2.3};
        const double r = b.radius(p, nullptr);
        Vec3d g;
        b.field(p, &g);
        for (int axis = 0; axis < 3; ++axis) {
            Vec3d up = p;
            Vec3d down = p;
            up[axis] += h;
            down[axis] -= h;
            const double numeric = (b.field(up, nullptr) - b.field(down, nullptr)) / (2 * h);
            EXPECT_NEAR(g[axis], numeric * r, 1e-6);
        }
    }
}

TEST(MetaballBallField, GradientIsZeroAtTheCentreAndNearTheRim) {
    for (Kernel k : kAllKernels) {
        Ball b = skewedBall(k, 1, 1);
        // The 9s show whether field really writes the zero vector or leaves the argument
        // untouched.
        Vec3d g{9, 9, 9};
        EXPECT_EQ(b.field(b.center, &g), b.weight);
        EXPECT_EQ(g, (Vec3d{0, 0, 0}));
        b.inverseTransform = math::Mat3<double>();
        g = {9, 9, 9};
        // With the identity as transform this point has radius 0.999. The value still follows the
        // kernel there, although the gradient is already cut to zero.
        const Vec3d rim = b.center + Vec3d{0.999, 0, 0};
        EXPECT_EQ(b.field(rim, &g), b.weight * kernel(k, b.radius(rim, nullptr)));
        EXPECT_GT(b.radius(rim, nullptr), 0.9985);
        EXPECT_EQ(g, (Vec3d{0, 0, 0}));
    }
}

TEST(MetaballBallField, OutsideTheBoxTheFieldIsZero) {
    Ball b;
    b.center = {0, 0, 0};
    b.inverseTransform = math::Mat3<double>();
    b.weight = 1;
    // The box is narrower than the unit ball on the negative x side, so at x = -0.6 the kernel is
    // positive while the point is outside the box. That separates the two tests.
    b.boundsMin = {-0.5, -1, -1};
    b.boundsMax = {1, 1, 1};
    EXPECT_EQ(b.field({-0.6, 0, 0}, nullptr), 0);
    EXPECT_GT(b.field({-0.4, 0, 0}, nullptr), 0);
    Vec3d g;
    // The box is only consulted when no gradient is asked for, so the same point gives 0 without g
    // and a positive value with it.
    EXPECT_GT(b.field({-0.6, 0, 0}, &g), 0);
}

// With both exponents at 1 the superquadric formula describes the same shape as the plain one, so
// forcing the flag compares the two code paths directly. The second point lies well outside the
// ball, where radius must still give a usable number and vector.
TEST(MetaballBallField, SuperquadricStepFollowsTheRadius) {
    Ball b = skewedBall(Kernel::Wyvill, 1, 1);
    b.superquadric = true;
    const Ball sphere = skewedBall(Kernel::Wyvill, 1, 1);
    for (const Vec3d& p : {Vec3d{0.8, -0.9, 2.2}, Vec3d{3, 2, -1}}) {
        Vec3d g;
        Vec3d expected;
        EXPECT_NEAR(b.radius(p, &g), sphere.radius(p, &expected), 1e-12);
        for (int axis = 0; axis < 3; ++axis) {
            // The vector is allowed a larger difference than the radius, 1e-6 against 1e-12.
            EXPECT_NEAR(g[axis], expected[axis], 1e-6);
        }
    }
}

}  // namespace
}  // namespace zv::metaball
