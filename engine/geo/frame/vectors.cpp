/*
 * Builds unit directions at right angles to a given vector and carries a direction from one unit
 * vector to another. perpendicularTo falls back on arbitraryPerp, and both normalise through unit,
 * which returns a zero vector as it is.
 */
#include "geo/frame/vectors.h"

#include <cmath>
#include <limits>

namespace zv::frame {

namespace {

// The single-precision 1e-10 compared in double precision.
constexpr double kTinyPerp = static_cast<double>(1e-10f);

}  // namespace

math::Vec3d unit(const math::Vec3d& a) {
    const double sq = math::dot(a, a);
    return sq != 0.0 ? a / std::sqrt(sq) : a;
}

math::Vec3d arbitraryPerp(const math::Vec3d& v) {
    const double ax = std::fabs(v.x);
    const double ay = std::fabs(v.y);
    const double az = std::fabs(v.z);
    math::Vec3d axis{0, 1, 0};
    if (ay > ax) {
        axis = ax > az ? math::Vec3d{0, 0, 1} : math::Vec3d{1, 0, 0};
    } else {
        axis = ay > az ? math::Vec3d{0, 0, 1} : math::Vec3d{0, 1, 0};
    }
    const double vv = math::dot(v, v);
    if (vv == 0.0) {
        return axis;
    }
    return unit(axis - (math::dot(axis, v) / vv) * v);
}

math::Vec3d perpendicularTo(const math::Vec3d& v, const math::Vec3d& n) {
    const math::Vec3d d = v - math::dot(v, n) * n;
    // The limit applies to the squared length, so a remainder shorter than about 1e-5 is dropped:
    // n = (0, 0, 1) with v = (0, 0, 5) leaves zero and gives (0, 1, 0).
    if (math::dot(d, d) >= kTinyPerp) {
        return unit(d);
    }
    return arbitraryPerp(n);
}

math::Vec3d transportUp(const math::Vec3d& a, const math::Vec3d& b, const math::Vec3d& u) {
    const math::Vec3d s = a + b;
    if (!(math::dot(s, s) > std::numeric_limits<double>::min())) {
        return u;
    }
    // This reflection turns a into -a; the second one, along a + b, turns -a into b.
    const math::Vec3d r = u - 2.0 * math::dot(u, a) * a;
    const math::Vec3d h = unit(s);
    return r - 2.0 * math::dot(r, h) * h;
}

}  // namespace zv::frame
