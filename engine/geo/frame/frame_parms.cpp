/*
 * Settles which attributes and vectors steer the frames along curves, for one container.
 * prepareFrameParms reads the tangent type and the flags, so these must be set before it runs, and
 * it rewrites curveFrames from them. Point attributes that place a point by themselves turn the
 * curve frames off, while a direction or an up vector found without the other moves to its own
 * field and leaves them on. The two lookups give null for string attributes.
 */
#include "geo/frame/frame_parms.h"

#include <cmath>

#include "geo/frame/read_vec3.h"

namespace zv::frame {

namespace {

// The single-precision 1e-37 compared in double precision.
constexpr double kTinySquared = static_cast<double>(1e-37f);

// Requiring three components lets readVec3 take components 0 to 2 of the result without a check.
const geo::Attribute* vectorAttrib(const geo::Detail& d, geo::AttributeOwner owner, const char* name) {
    const geo::Attribute* a = d.findAttribute(owner, name);
    return a != nullptr && a->storage != geo::Storage::String && a->tupleSize >= 3 ? a : nullptr;
}

void normalise(math::Vec3d& v) {
    const double sq = v.x * v.x + v.y * v.y + v.z * v.z;
    // The test is on the squared length, so a vector shorter than about 3.2e-19 becomes the y axis
    // and the division below never sees zero.
    if (sq < kTinySquared) {
        v = {0, 1, 0};
        return;
    }
    const double len = std::sqrt(sq);
    v = {v.x / len, v.y / len, v.z / len};
}

}  // namespace

const geo::Attribute* bindUpAttrib(const geo::Detail& d, const char* name, math::Vec3d& target, bool& found) {
    found = true;
    // A usable primitive attribute hides a detail one, and target then keeps its value.
    if (const geo::Attribute* a = vectorAttrib(d, geo::AttributeOwner::Primitive, name)) {
        return a;
    }
    if (const geo::Attribute* a = vectorAttrib(d, geo::AttributeOwner::Detail, name)) {
        target = readVec3(*a, 0);
        return nullptr;
    }
    found = false;
    return nullptr;
}

// owner is written only when an attribute is returned.
const geo::Attribute* findRotateAttrib(const geo::Detail& d, const char* name, int32_t& owner) {
    for (geo::AttributeOwner o : {geo::AttributeOwner::Vertex, geo::AttributeOwner::Point,
                                  geo::AttributeOwner::Primitive, geo::AttributeOwner::Detail}) {
        if (const geo::Attribute* a = d.findAttribute(o, name)) {
            if (a->storage == geo::Storage::String) {
                return nullptr;
            }
            owner = static_cast<int32_t>(o);
            return a;
        }
    }
    return nullptr;
}

void prepareFrameParms(const geo::Detail& d, FrameParms& p, bool ignoreScale) {
    p.curveFrames = p.tangentType != kTangentNone;
    if (p.curveFrames) {
        normalise(p.upVector);
        if (p.useEndUpVector) {
            normalise(p.endUpVector);
        }
    }
    if (!p.transformByAttribs) {
        return;
    }
    geo::PointXformAttribs& a = p.pointAttribs;
    a = geo::findPointXformAttribs(d);
    // Dropped before the tests below, so points with nothing but pscale end with
    // transformByAttribs off.
    if (ignoreScale) {
        a.pscale = nullptr;
        a.scale = nullptr;
        a.rigid = true;
    }
    if (a.direction != nullptr && a.up == nullptr) {
        p.normalOnlyAttrib = a.direction;
        a.direction = nullptr;
    } else if (a.up != nullptr && a.direction == nullptr) {
        p.upOnlyAttrib = a.up;
        a.up = nullptr;
    }
    // A direction still bound here has an up vector beside it, and the pair fixes the whole
    // orientation.
    if (a.direction != nullptr) {
        p.curveFrames = false;
        return;
    }
    const bool placing = a.trans != nullptr || a.rot != nullptr || a.orient != nullptr ||
                         a.pivot != nullptr || a.transform3 != nullptr || a.transform4 != nullptr;
    if (!placing && a.pscale == nullptr && a.scale == nullptr) {
        p.transformByAttribs = false;
    }
    if (placing) {
        p.curveFrames = false;
    }
}

}  // namespace zv::frame
