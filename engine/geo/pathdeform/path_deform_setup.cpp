/*
 * Chooses what a path deform works on and turns it into the deform's own axes. selectDeformed
 * turns a pattern into a point group and a primitive group in the scratch, and a primitive picked
 * through its points, edges or vertices joins only as a whole. axisDirection and alignmentFrame
 * turn menu choices into a matrix, which alignPositions applies to the points of a group, so the
 * group has to be filled first.
 */
#include "geo/pathdeform/path_deform_setup.h"

#include <algorithm>

#include "core/group_type_selection.h"
#include "core/math/orient.h"

namespace zv::geo::pathdeform {

namespace {

constexpr GroupTypeParm kGroupTypeCodes[] = {GroupTypeParm::Prims, GroupTypeParm::Points,
                                             GroupTypeParm::Edges, GroupTypeParm::Vertices};

math::Vec3f setupNormalisedOrZero(const math::Vec3f& v) {
    const float l2 = math::lengthSquared(v);
    return l2 > 0.0f ? v / std::sqrt(l2) : math::Vec3f{0, 0, 0};
}

// Whether every vertex of primitive p passes the test; false without vertices.
template <class Test>
bool everyVertex(const Detail& d, int64_t p, Test&& test) {
    const PrimitiveInfo info = d.primitiveInfo(p);
    if (info.vertexCount < 1) {
        return false;
    }
    for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
        if (!test(v)) {
            return false;
        }
    }
    return true;
}

constexpr int64_t kElementLimit = 0x1FFFFFFF;

}  // namespace

bool tooManyElements(int64_t points, int64_t vertices) {
    return points >= kElementLimit || vertices >= kElementLimit;
}

bool selectDeformed(PathDeformScratch& s, std::string_view pattern, int64_t groupType, bool& selectAll,
                    TrackedString* error, PatternScratch* patterns) {
    const Detail& d = s.workGeo;
    // Clamping keeps the table index inside its four entries: -2 is read as 0 (Prims) and 9 as 3
    // (Vertices).
    const int64_t type = std::clamp<int64_t>(groupType, 0, 3);
    const GroupTypeParm code = kGroupTypeCodes[type];
    s.pointGroup.resize(d.pointCount());
    s.pointGroup.clear();
    selectAll = false;
    if (!selectElements(d, pattern, code, AttributeOwner::Point, s.pointGroup, selectAll, error, patterns)) {
        return false;
    }
    if (selectAll) {
        s.pointGroup.setRange(0, d.pointCount(), true);
    }
    s.primGroup.resize(d.primitiveCount());
    s.primGroup.clear();
    const int64_t prims = d.primitiveCount();
    if (selectAll) {
        s.primGroup.setRange(0, prims, true);
        return true;
    }
    bool blank = false;
    if (type == 0) {
        selectElements(d, pattern, GroupTypeParm::Prims, AttributeOwner::Primitive, s.primGroup, blank,
                       nullptr, patterns);
        if (blank) {
            s.primGroup.setRange(0, prims, true);
        }
        return true;
    }
    // vertexGroup is resized and filled only in this branch; with the other types, or with a blank
    // pattern, it keeps what it held before the call.
    if (type == 3) {
        s.vertexGroup.resize(d.vertexCount());
        s.vertexGroup.clear();
        selectElements(d, pattern, GroupTypeParm::Vertices, AttributeOwner::Vertex, s.vertexGroup, blank,
                       nullptr, patterns);
        for (int64_t p = 0; p < prims; ++p) {
            if (everyVertex(d, p, [&](int64_t v) { return blank || s.vertexGroup.contains(v); })) {
                s.primGroup.add(p);
            }
        }
        return true;
    }
    // For points and edges a primitive joins when all its points are selected: a triangle on
    // points 4, 5 and 6 stays out while only 4 and 5 are in the group.
    for (int64_t p = 0; p < prims; ++p) {
        if (everyVertex(d, p, [&](int64_t v) { return s.pointGroup.contains(d.vertexPoint.get(v, 0)); })) {
            s.primGroup.add(p);
        }
    }
    return true;
}

math::Vec3f axisDirection(int64_t menu, const math::Vec3f& custom, const math::Vec3f& fallback) {
    switch (menu) {
        case 0:
            return {1, 0, 0};
        case 1:
            return {0, 1, 0};
        case 2:
            return {0, 0, 1};
        case 3:
            return setupNormalisedOrZero(custom);
        default:
            return fallback;
    }
}

// Forward is used as given, so the frame is a pure rotation only when forward has unit length. Up
// may have another length or lean towards forward, since only its part across forward decides the
// frame. Forward (0, 0, 1) with up (0, 1, 0) gives side (1, 0, 0) and the identity.
math::Mat3<float> alignmentFrame(const math::Vec3f& forward, const math::Vec3f& up) {
    const math::Vec3f side = setupNormalisedOrZero(math::cross(up, forward));
    if (side == math::Vec3f{0, 0, 0}) {
        return math::rotationBetween(math::Vec3f{0, 0, 1}, forward);
    }
    math::Mat3<float> frame;
    frame.setRow(0, side);
    frame.setRow(1, math::cross(forward, side));
    frame.setRow(2, forward);
    return frame;
}

void alignPositions(Detail& geometry, const ElementGroup& group, const math::Mat3<float>& frame) {
    if (frame == math::Mat3<float>{}) {
        return;
    }
    PageAttribute<float>& p = geometry.positions();
    const int64_t n = std::min<int64_t>(geometry.pointCount(), group.bits.size());
    for (int64_t i = 0; i < n; ++i) {
        if (!group.contains(i)) {
            continue;
        }
        // All three components are read before the first set, because each new component needs the
        // old x, y and z.
        const math::Vec3f v{p.get(i, 0), p.get(i, 1), p.get(i, 2)};
        for (int c = 0; c < 3; ++c) {
            p.set(i, c, math::dot(frame.row(c), v));
        }
    }
}

}  // namespace zv::geo::pathdeform
