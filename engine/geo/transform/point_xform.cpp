/*
 * Builds one transform per point from whichever instancing attributes exist. The attributes are
 * looked up once for a container, and transformOf then reads them for each point. A "transform"
 * matrix takes precedence over scale and orientation attributes; without one the linear part is
 * composed from scale, orientation and "rot". In both cases the translation is chosen so that the
 * pivot lands on the point's position plus "trans".
 */
#include "geo/transform/point_xform.h"

#include "core/math/mat3.h"
#include "core/math/orient.h"
#include "core/math/quaternion.h"
#include "core/math/vec3.h"

namespace zv::geo {

namespace {

// Integer storage is accepted, since values are read as doubles; components beyond those needed
// are ignored.
const Attribute* numeric(const Detail& d, const char* name, int64_t minSize) {
    const Attribute* a = d.findAttribute(AttributeOwner::Point, name);
    return a != nullptr && a->storage != Storage::String && a->tupleSize >= minSize ? a : nullptr;
}

math::Vec3d vec3(const Attribute* a, int64_t i, int64_t first = 0) {
    return {a->getAsDouble(i, first), a->getAsDouble(i, first + 1), a->getAsDouble(i, first + 2)};
}

math::Quat quat(const Attribute* a, int64_t i) {
    return {a->getAsDouble(i, 0), a->getAsDouble(i, 1), a->getAsDouble(i, 2), a->getAsDouble(i, 3)};
}

void write(const math::Mat3<double>& m, const math::Vec3d& t, PointXform& out) {
    for (int k = 0; k < 9; ++k) {
        out.m[k] = m.m[k];
    }
    out.m[9] = t.x;
    out.m[10] = t.y;
    out.m[11] = t.z;
}

}  // namespace

PointXformAttribs findPointXformAttribs(const Detail& d) {
    PointXformAttribs a;
    if (d.strings() == nullptr) {
        return a;
    }
    // "v" is consulted also when "N" exists but is a string or has fewer than three components.
    a.direction = numeric(d, "N", 3);
    if (a.direction == nullptr) {
        a.direction = numeric(d, "v", 3);
    }
    a.up = numeric(d, "up", 3);
    a.trans = numeric(d, "trans", 3);
    a.pscale = numeric(d, "pscale", 1);
    a.scale = numeric(d, "scale", 3);
    a.rot = numeric(d, "rot", 4);
    a.orient = numeric(d, "orient", 4);
    a.pivot = numeric(d, "pivot", 3);
    // 9 to 15 components are read as a 3x3 matrix, 16 or more as a 4x4 one, so at most one of the
    // two pointers is set.
    if (const Attribute* t = numeric(d, "transform", 9)) {
        (t->tupleSize >= 16 ? a.transform4 : a.transform3) = t;
    }
    return a;
}

void PointXformAttribs::transformOf(const double* fallbackDirections, int64_t i, const double* position,
                                    PointXform& out) const {
    const math::Vec3d p = pivot != nullptr ? vec3(pivot, i) : math::Vec3d{};
    const math::Vec3d o = trans != nullptr ? vec3(trans, i) : math::Vec3d{};
    const math::Vec3d pos{position[0], position[1], position[2]};
    if (transform4 != nullptr || transform3 != nullptr) {
        math::Mat3<double> m;
        math::Vec3d t{};
        if (transform4 != nullptr) {
            for (int r = 0; r < 3; ++r) {
                // Row r starts at component 4 * r, so components 3, 7 and 11 are skipped and the
                // translation is read from 12 to 14.
                const math::Vec3d row = vec3(transform4, i, 4 * r);
                m(r, 0) = row.x;
                m(r, 1) = row.y;
                m(r, 2) = row.z;
            }
            t = vec3(transform4, i, 12);
        } else {
            for (int k = 0; k < 9; ++k) {
                m.m[k] = transform3->getAsDouble(i, k);
            }
        }
        if (rigid) {
            m = math::polarRotation(m);
            // Negating all nine entries flips the sign of a 3x3 determinant, which turns a
            // reflection into a proper rotation: diag(-1, 1, 1) becomes diag(1, -1, -1).
            if (math::determinant(m) < 0.0) {
                for (double& v : m.m) {
                    v = -v;
                }
            }
        }
        // Subtracting p * m cancels the pivot's own image, so x = p maps exactly to pos + o + t.
        write(m, pos + o + t - p * m, out);
        return;
    }
    math::Vec3d s = scale != nullptr ? vec3(scale, i) : math::Vec3d{1.0, 1.0, 1.0};
    if (pscale != nullptr) {
        const double ps = pscale->getAsDouble(i, 0);
        s = math::Vec3d{s.x * ps, s.y * ps, s.z * ps};
    }
    math::Mat3<double> r;
    // "orient" overrides any direction, and "up" matters only when a direction is used.
    if (orient != nullptr) {
        r = math::rotationOf(quat(orient, i));
    } else if (direction != nullptr || fallbackDirections != nullptr) {
        const math::Vec3d dir = direction != nullptr
                                    ? vec3(direction, i)
                                    : math::Vec3d{fallbackDirections[3 * i], fallbackDirections[3 * i + 1],
                                                  fallbackDirections[3 * i + 2]};
        if (up != nullptr) {
            const math::Vec3d u = vec3(up, i);
            r = math::orientToward(dir, &u);
        } else {
            r = math::orientToward(dir);
        }
    }
    if (rot != nullptr) {
        // On the right, so with row vectors "rot" turns the already oriented shape.
        r = r * math::rotationOf(quat(rot, i));
    }
    // Scaling rows applies the scale before the rotation, along the shape's own axes.
    for (int c = 0; c < 3; ++c) {
        r(0, c) *= s.x;
        r(1, c) *= s.y;
        r(2, c) *= s.z;
    }
    // Needs the finished matrix, scale included. With no rotation, scale 2, pivot (1, 0, 0) and
    // position (5, 0, 0), the translation is 5 - 2 = 3, and the pivot maps to 1 * 2 + 3 = 5.
    write(r, pos + o - p * r, out);
}

}  // namespace zv::geo
