/*
 * Turns a polygon primitive into triples of local corner numbers, taking the simplest cut that
 * fits. Triangles are answered without reading positions, and quads are cut along one diagonal.
 * Larger polygons are fanned when no corner is reflex and otherwise projected and ear clipped by
 * clipInPlane. newellNormal supplies the direction that the reflex tests and the projection rely
 * on. If clipping fails the fan takes over, which works because clipInPlane appends nothing unless
 * it succeeds.
 */
#include "geo/polygons/triangulate_primitive.h"

#include <array>
#include <cmath>
#include <type_traits>
#include <variant>

#include "core/attribute.h"
#include "geo/polygons/ear_clip.h"
#include "geo/polygons/polygon_plane.h"

namespace zv::geo {
namespace {

// Ear clipping in the plane facing the normal's dominant axis, counter-clockwise
// about the normal. A corner repeating the one before it is left out of the
// clipped ring and comes back in a zero-area triangle. False unless it gives
// n - 2 triangles.
bool clipInPlane(const TrackedVector<math::Vec3d>& p, const math::Vec3d& normal,
                 TrackedVector<int32_t>& triangles) {
    const polygons::DominantPlane plane = polygons::dominantPlane(normal);
    const int u = plane.u;
    const int v = plane.v;
    const double side = plane.side;
    const int32_t n = static_cast<int32_t>(p.size());
    // Accepts numbers past n, which lets the loops below run on over the wrap. Mirroring u for a
    // negative side keeps the turn counter-clockwise about the normal.
    auto uv = [&](int32_t k) {
        const math::Vec3d& q = p[static_cast<size_t>(k % n)];
        return std::array<double, 2>{side < 0 ? -q[u] : q[u], q[v]};
    };
    int32_t start = 0;
    // Finds a corner that differs from the one before it, so that no run of repeats is broken at
    // the wrap. Reaching n means that all corners project to one place.
    while (start < n && uv(start) == uv(start + n - 1)) {
        ++start;
    }
    if (start == n) {
        return false;
    }
    // Kept corners, each followed by the corners that repeat it.
    TrackedVector<int32_t> kept;
    TrackedVector<int32_t> runEnd;
    TrackedVector<double> ring;
    for (int32_t i = start; i < start + n; ++i) {
        const int32_t k = i % n;
        if (kept.empty() || uv(k) != uv(kept.back())) {
            const std::array<double, 2> q = uv(k);
            ring.insert(ring.end(), {q[0], q[1]});
            kept.push_back(k);
            runEnd.push_back(i);
        } else {
            runEnd.back() = i;
        }
    }
    const int32_t m = static_cast<int32_t>(kept.size());
    TrackedVector<int> cut;
    if (m < 3 || polygons::earClip(ring, cut) != m - 2) {
        return false;
    }
    for (int c : cut) {
        triangles.push_back(kept[static_cast<size_t>(c)]);
    }
    for (int32_t j = 0; j < m; ++j) {
        const int32_t a = kept[static_cast<size_t>(j)];
        const int32_t last = runEnd[static_cast<size_t>(j)];
        const int32_t b = kept[static_cast<size_t>((j + 1) % m)];
        // Each repeat adds one flat triangle, which brings m - 2 up to n - 2. With places A, B, B,
        // C, A, start is 1, kept is 1, 3, 4 and runEnd is 2, 3, 5, so the extra triangles are (1,
        // 2, 3) and (4, 0, 1). Adding n to an a below start puts it on the same count as runEnd,
        // which runs past the wrap.
        for (int32_t i = a + (a < start ? n : 0) + 1; i <= last; ++i) {
            const int32_t next = i == last ? b : (i + 1) % n;
            triangles.insert(triangles.end(), {a, i % n, next});
        }
    }
    return true;
}

// The position of a point, read with one page lookup.
template <class Store>
math::Vec3d pointPosition(const Store& store, int64_t point) {
    using Value = std::remove_cvref_t<decltype(store.get(0, 0))>;
    const PageSlot& slot = store.slot(point >> kPageShift);
    if (isConstantSlot(slot)) {
        return {static_cast<double>(store.get(point, 0)), static_cast<double>(store.get(point, 1)),
                static_cast<double>(store.get(point, 2))};
    }
    // A page holds tupleSize() values per point, one point after another, and the first three are
    // read; a tuple must have at least that many.
    const Value* v = PageAttribute<Value>::pageValues(slot) + (point & kPageMask) * store.tupleSize();
    return {static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2])};
}

// Positions of the points of the count vertices from start.
void readPositions(const Detail& detail, int64_t start, math::Vec3d* positions, int32_t count) {
    std::visit(
        [&](const auto& store) {
            for (int32_t i = 0; i < count; ++i) {
                positions[i] =
                    pointPosition(store, static_cast<int64_t>(detail.vertexPoint.get(start + i, 0)));
            }
        },
        detail.P()->values);
}

// Newell normal of n corners: each corner with its predecessor.
math::Vec3d newellNormal(const math::Vec3d* p, int32_t n) {
    // Not normalized: for a flat polygon the length is twice the area, 2 along z for the unit
    // square. A zero normal makes reflex false at any corner.
    math::Vec3d normal;
    for (int32_t i = 0, h = n - 1; i < n; h = i++) {
        const math::Vec3d& a = p[h];
        const math::Vec3d& c = p[i];
        normal.x += (a.y - c.y) * (a.z + c.z);
        normal.y += (a.z - c.z) * (a.x + c.x);
        normal.z += (a.x - c.x) * (a.y + c.y);
    }
    return normal;
}

// Strictly below zero, so flat corners do not count and a polygon that has them can still take the
// fan.
inline bool reflex(const math::Vec3d& a, const math::Vec3d& b, const math::Vec3d& c,
                   const math::Vec3d& normal) {
    return math::dot(math::cross(b - a, c - b), normal) < 0;
}

// Cuts between corner f and the one opposite: f = 1 gives (1, 2, 3) and (3, 0, 1). In a simple
// quad the diagonal from a reflex corner is the one that stays inside.
void cutQuad(int32_t f, TrackedVector<int32_t>& triangles) {
    triangles.resize(6);
    int32_t* t = triangles.data();
    t[0] = f;
    t[1] = (f + 1) & 3;
    t[2] = (f + 2) & 3;
    t[3] = (f + 2) & 3;
    t[4] = (f + 3) & 3;
    t[5] = f;
}

// A quad with no corner repeating the next: cut at its last reflex corner,
// or at corner 0. False, cutting nothing, for a quad with a repeated corner.
template <class Store>
bool cutPlainQuad(const Detail& detail, const Store& store, int64_t start,
                  TrackedVector<int32_t>& triangles) {
    const auto at = [&](int64_t i) {
        return pointPosition(store, static_cast<int64_t>(detail.vertexPoint.get(start + i, 0)));
    };
    const math::Vec3d q[4] = {at(0), at(1), at(2), at(3)};
    // An edge of no length gives a zero cross product and could hide a reflex corner, so the
    // caller looks past the repeats instead.
    if (q[0] == q[1] || q[1] == q[2] || q[2] == q[3] || q[3] == q[0]) {
        return false;
    }
    const math::Vec3d normal = newellNormal(q, 4);
    int32_t last = 0;
    for (int32_t k = 0; k < 4; ++k) {
        if (reflex(q[(k + 3) & 3], q[k], q[(k + 1) & 3], normal)) {
            last = k;
        }
    }
    cutQuad(last, triangles);
    return true;
}

}  // namespace

void triangulatePrimitive(const Detail& detail, const PrimitiveInfo& primitive,
                          TrackedVector<math::Vec3d>& positions, TrackedVector<int32_t>& triangles) {
    triangles.clear();
    const int32_t n = primitive.vertexCount;
    if (n == 3) {
        triangles.insert(triangles.end(), {0, 1, 2});
        return;
    }
    if (n < 3) {
        return;
    }
    if (n == 4 &&
        std::visit([&](const auto& store) { return cutPlainQuad(detail, store, primitive.start, triangles); },
                   detail.P()->values)) {
        return;
    }
    positions.resize(static_cast<size_t>(n));
    readPositions(detail, primitive.start, positions.data(), n);
    const math::Vec3d normal = newellNormal(positions.data(), n);
    const auto previous = [n](int32_t k) {
        return k == 0 ? n - 1 : k - 1;
    };
    const auto following = [n](int32_t k) {
        return k == n - 1 ? 0 : k + 1;
    };
    int32_t reflexCount = 0;
    int32_t lastReflex = 0;
    for (int32_t k = 0; k < n; ++k) {
        // The nearest corners at other positions, so that a repeated corner
        // cannot hide a reflex one.
        const math::Vec3d& b = positions[static_cast<size_t>(k)];
        int32_t before = previous(k);
        // Comes back to k when all corners coincide; b - a is then zero and k is not reflex.
        while (before != k && positions[static_cast<size_t>(before)] == b) {
            before = previous(before);
        }
        int32_t after = following(k);
        while (after != k && positions[static_cast<size_t>(after)] == b) {
            after = following(after);
        }
        if (reflex(positions[static_cast<size_t>(before)], b, positions[static_cast<size_t>(after)],
                   normal)) {
            ++reflexCount;
            lastReflex = k;
        }
    }
    // Quads get this far only with a repeated corner.
    if (n == 4) {
        cutQuad(reflexCount == 0 ? 0 : lastReflex, triangles);
        return;
    }
    if (reflexCount == 0) {
        polygons::appendFan(n, triangles);
        return;
    }
    if (!clipInPlane(positions, normal, triangles)) {
        polygons::appendFan(n, triangles);
    }
}

}  // namespace zv::geo
