/*
 * Evaluates a single metaball: its falloff, its distance measure and its weighted field at a
 * point. readBall turns a point's attributes into a Ball with an inverted transform and a bounding
 * box; field then maps a position through that inverse into a local space where the ball ends at
 * radius 1, and feeds the radius to the kernel. The kernels fall from 1 at the centre to 0 at
 * radius 1, so weight 2 with the Wyvill kernel gives a field of 1 at radius 0.5. A Ball is usable
 * only if readBall returned true, since its bounds are set last.
 */
#include "geo/metaball/metaball_field.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/attribute.h"

namespace zv::metaball {

namespace {

constexpr double kBlinnFloor = 0.00012340980408667956;  // exp(-9)
constexpr double kBlinnSpan = 0.9998765901959134;       // 1 - exp(-9)
constexpr double kOneThird = 1.0 / 3.0;
// From this radius on the gradient is taken as zero.
constexpr double kFlatRadius = 0.9985;

// The clamped radius, or a negative value where the kernel is 0.
double clampRadius(double r) {
    // The negated test also catches a radius that is not a number, which then counts as outside
    // the ball.
    if (!(r < 1)) {
        return -1;
    }
    return r < 0 ? 0 : r;
}

// Component 0 of a numeric point attribute, or fallback without one.
double numericOr(const geo::Detail& detail, std::string_view name, long long point, double fallback) {
    const geo::Attribute* a = detail.findAttribute(geo::AttributeOwner::Point, name);
    if (!a || a->storage == geo::Storage::String || a->tupleSize < 1) {
        return fallback;
    }
    return a->getAsDouble(point, 0);
}

// The exponents are used as divisors, so zero, negative and not-a-number values are replaced by 1,
// the plain round shape.
double positiveOrOne(double e) {
    return e > 0 ? e : 1;
}

// A missing or non-string attribute, an unknown string id and an unrecognised name all end in the
// Wyvill kernel.
Kernel readKernel(const geo::Detail& detail, long long point) {
    const geo::Attribute* a = detail.findAttribute(geo::AttributeOwner::Point, "metakernel");
    if (!a || a->storage != geo::Storage::String || a->tupleSize < 1) {
        return Kernel::Wyvill;
    }
    std::string text;
    if (!detail.strings()->get(static_cast<int32_t>(a->getAsDouble(point, 0)), text)) {
        return Kernel::Wyvill;
    }
    return kernelByName(text);
}

// With both exponents 1 this is the ordinary length: (3, 0, 4) gives 9 + 0, then 16 + 9, and the
// square root 5. Absolute values keep the powers defined for negative coordinates.
double superquadricRadius(const math::Vec3d& l, double e1, double e2) {
    const double x = std::pow(std::abs(l.x), 2 / e1);
    const double y = std::pow(std::abs(l.y), 2 / e1);
    const double t = std::pow(x + y, e1 / e2);
    const double z = std::pow(std::abs(l.z), 2 / e2);
    return std::pow(z + t, e2 / 2);
}

}  // namespace

Kernel kernelByName(std::string_view name) {
    if (name == "elendt") {
        return Kernel::Elendt;
    }
    if (name == "blinn") {
        return Kernel::Blinn;
    }
    if (name == "links") {
        return Kernel::Links;
    }
    if (name == "prman") {
        return Kernel::Prman;
    }
    if (name == "hart") {
        return Kernel::Hart;
    }
    return Kernel::Wyvill;
}

double kernel(Kernel k, double r) {
    r = clampRadius(r);
    if (r < 0) {
        return 0;
    }
    const double a = r * r;
    switch (k) {
        case Kernel::Elendt:
            return (1 - a) * (1 - a);
        case Kernel::Blinn:
            return (std::exp(-9 * a) - kBlinnFloor) / kBlinnSpan;
        case Kernel::Links:
            // The two pieces join smoothly at r = 1/3: both give 2/3 there, and both slopes are
            // -2.
            return r < kOneThird ? 1 - 3 * a : 1.5 * (1 - r) * (1 - r);
        case Kernel::Prman:
            return (1 - a) * (1 - a) * (1 - a);
        case Kernel::Hart:
            // The subtracted polynomial rises from 0 to 1 over the radius: at r = 0.5 it is (1.5 -
            // 7.5 + 10) * 0.5 * 0.25 = 0.5, which leaves 0.5.
            return 1 - (6 * a - 15 * r + 10) * r * a;
        default:
            return 1 - (22.0 / 9.0) * a + (17.0 / 9.0) * a * a - (4.0 / 9.0) * a * a * a;
    }
}

// The slope with respect to the radius, not to its square a. It must be kept in step with the
// formula of the same case in kernel.
double kernelDerivative(Kernel k, double r) {
    r = clampRadius(r);
    if (r < 0) {
        return 0;
    }
    const double a = r * r;
    switch (k) {
        case Kernel::Elendt:
            return -4 * r * (1 - a);
        case Kernel::Blinn:
            return std::exp(-9 * a) * (-18 * r) / kBlinnSpan;
        case Kernel::Links:
            return r < kOneThird ? -6 * r : -3 * (1 - r);
        case Kernel::Prman:
            return -6 * r * (1 - a) * (1 - a);
        case Kernel::Hart:
            return 60 * r * a - 30 * a - 30 * a * a;
        default:
            return -(44.0 / 9.0) * r + (68.0 / 9.0) * a * r - (8.0 / 3.0) * a * a * r;
    }
}

double Ball::radius(const math::Vec3d& p, math::Vec3d* gradient) const {
    const math::Vec3d l = (p - center) * inverseTransform;
    double r = 0;
    math::Vec3d local{0, 0, 0};
    if (!superquadric) {
        const double r2 = l.x * l.x + l.y * l.y + l.z * l.z;
        r = std::sqrt(r2);
        // At the exact centre the direction is undefined, so the gradient stays zero instead of
        // dividing by zero.
        if (gradient && r2 > 0) {
            local = l / r;
        }
    } else {
        r = superquadricRadius(l, expXY, expZ);
        if (gradient) {
            // The superquadric gradient comes from central differences. The step grows with the
            // radius and is at least 1e-6, so r = 4 uses 4e-6 and the difference is not lost in
            // rounding.
            const double h = std::max(r, 1.0) * 1e-6;
            for (int axis = 0; axis < 3; ++axis) {
                math::Vec3d up = l;
                math::Vec3d down = l;
                up[axis] += h;
                down[axis] -= h;
                local[axis] =
                    (superquadricRadius(up, expXY, expZ) - superquadricRadius(down, expXY, expZ)) / (2 * h);
            }
        }
    }
    if (gradient) {
        // Positions are multiplied as row vectors, so by the chain rule the local gradient goes
        // back to the input space through the rows of the same inverse matrix, not its columns.
        const math::Mat3<double>& m = inverseTransform;
        *gradient = {m(0, 0) * local.x + m(0, 1) * local.y + m(0, 2) * local.z,
                     m(1, 0) * local.x + m(1, 1) * local.y + m(1, 2) * local.z,
                     m(2, 0) * local.x + m(2, 1) * local.y + m(2, 2) * local.z};
    }
    return r;
}

double Ball::field(const math::Vec3d& p, math::Vec3d* gradient) const {
    if (!gradient) {
        // The box test only saves work: outside the box the radius is at least 1 and the kernel 0
        // anyway. It is made only when no gradient is asked for.
        for (int axis = 0; axis < 3; ++axis) {
            if (p[axis] < boundsMin[axis] || p[axis] > boundsMax[axis]) {
                return 0;
            }
        }
        return weight * metaball::kernel(kernel, radius(p, nullptr));
    }
    math::Vec3d gr;
    const double r = radius(p, &gr);
    if (r >= kFlatRadius) {
        *gradient = {0, 0, 0};
        return weight * metaball::kernel(kernel, r);
    }
    double s = weight * kernelDerivative(kernel, r);
    if (kernel == Kernel::Prman || kernel == Kernel::Hart) {
        s *= r;
    }
    *gradient = gr * s;
    return weight * metaball::kernel(kernel, r);
}

bool readBall(const geo::Detail& detail, long long point, Ball& ball) {
    const geo::Attribute* pos = detail.P();
    ball.center = {pos->getAsDouble(point, 0), pos->getAsDouble(point, 1), pos->getAsDouble(point, 2)};
    math::Mat3<double> m;
    ball.weight = 1;
    ball.expXY = 1;
    ball.expZ = 1;
    ball.kernel = Kernel::Wyvill;
    // Without a string table none of the metaball attributes are read and the defaults set above
    // stand.
    if (detail.strings()) {
        const geo::Attribute* t = detail.findAttribute(geo::AttributeOwner::Point, "metatransform");
        if (t && t->storage != geo::Storage::String && t->tupleSize >= 9) {
            for (int c = 0; c < 9; ++c) {
                m.m[c] = t->getAsDouble(point, c);
            }
        }
        ball.weight = numericOr(detail, "metaweight", point, 1);
        ball.expXY = positiveOrOne(numericOr(detail, "metaexpxy", point, 1));
        ball.expZ = positiveOrOne(numericOr(detail, "metaexpz", point, 1));
        ball.kernel = readKernel(detail, point);
    }
    // Two exponents of 1 select the plain length in radius, which avoids the powers and the
    // numeric gradient.
    ball.superquadric = ball.expXY != 1 || ball.expZ != 1;
    bool singular = false;
    ball.inverseTransform = math::inverse(m, &singular);
    // A singular transform has no local space to measure in. The bounds are not yet set here, so
    // the caller must discard the ball.
    if (singular) {
        return false;
    }
    math::Vec3d lo = ball.center;
    math::Vec3d hi = ball.center;
    // A local radius below 1 keeps each local coordinate within -1 to 1, so the transformed unit
    // cube encloses the ball, superquadrics included. The bits of corner choose the signs: corner
    // 5 is the centre plus row 0, minus row 1, plus row 2.
    for (int corner = 0; corner < 8; ++corner) {
        math::Vec3d c = ball.center;
        for (int row = 0; row < 3; ++row) {
            const double s = (corner >> row) & 1 ? 1.0 : -1.0;
            c += m.row(row) * s;
        }
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = std::min(lo[axis], c[axis]);
            hi[axis] = std::max(hi[axis], c[axis]);
        }
    }
    ball.boundsMin = lo;
    ball.boundsMax = hi;
    return true;
}

}  // namespace zv::metaball
