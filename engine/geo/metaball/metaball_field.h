#pragma once

// The field of one metaball: the kernels of the normalised radius, the ball
// as read from a metaball point, and its radius, field and gradients. A ball
// is the unit ball of its local frame (or a superquadric of the same extent)
// mapped by a 3x3 transform whose rows are its local axes in world space.

#include <cstdint>
#include <limits>
#include <string_view>

#include "core/detail.h"
#include "core/math/mat3.h"
#include "core/math/vec3.h"

namespace zv::metaball {

enum class Kernel : int32_t { Wyvill = 0, Elendt = 1, Blinn = 2, Links = 3, Prman = 4, Hart = 5 };

// Exact, case-sensitive; every unknown text, the empty one included, is Wyvill.
Kernel kernelByName(std::string_view name);

// The kernel at normalised radius r: 1 at 0, 0 from 1 on and for NaN; a
// negative r counts as 0. Enumerators outside 1..5 evaluate as Wyvill.
double kernel(Kernel k, double r);
// dk/dr with the same clamps.
double kernelDerivative(Kernel k, double r);

struct Ball {
    math::Vec3d center{0, 0, 0};
    math::Mat3<double> inverseTransform = math::Mat3<double>::zero();
    double weight = 0;
    Kernel kernel = Kernel::Wyvill;
    double expXY = 1;
    double expZ = 1;
    bool superquadric = false;
    // The world box that holds the support (r < 1).
    math::Vec3d boundsMin{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::infinity()};
    math::Vec3d boundsMax{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};

    // The normalised radius of p; gradient, when given, gets its world gradient.
    double radius(const math::Vec3d& p, math::Vec3d* gradient) const;
    // weight * kernel(radius(p)); gradient, when given, gets the world
    // gradient of the field (zero from r = 0.9985 on). Without a gradient,
    // points outside the box give 0 at once.
    double field(const math::Vec3d& p, math::Vec3d* gradient) const;
};

// Fills ball from the metaball attributes of point; unusable attributes take
// their defaults. False for a singular transform: the inverse is then zero
// and the box is left as it was.
bool readBall(const geo::Detail& detail, long long point, Ball& ball);

}  // namespace zv::metaball
