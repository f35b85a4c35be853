#include "geo/polygons/triangulate_primitive.h"

#include <array>
#include <cmath>
#include <type_traits>
#include <variant>

#include "core/attribute.h"
#include "geo/meshbool/ear_clip.h"

namespace zv::geo {
namespace {

void fan(int32_t n, TrackedVector<int32_t>& triangles) {
    for (int32_t j = 2; j < n; ++j) {
        triangles.insert(triangles.end(), {0, j - 1, j});
    }
}

// Ear clipping in the plane facing the normal's dominant axis, counter-clockwise
// about the normal. A corner repeating the one before it is left out of the
// clipped ring and comes back in a zero-area triangle. False unless it gives
// n - 2 triangles.
bool clipInPlane(const TrackedVector<math::Vec3d>& p, const math::Vec3d& normal,
                 TrackedVector<int32_t>& triangles) {
    const double ax = std::abs(normal.x);
    const double ay = std::abs(normal.y);
    const double az = std::abs(normal.z);
    int u = 1;
    int v = 2;
    double side = normal.x;
    if (az > ax && az > ay) {
        u = 0;
        v = 1;
        side = normal.z;
    } else if (ay > ax) {
        u = 2;
        v = 0;
        side = normal.y;
    }
    const int32_t n = static_cast<int32_t>(p.size());
    auto uv = [&](int32_t k) {
        const math::Vec3d& q = p[static_cast<size_t>(k % n)];
        return std::array<double, 2>{side < 0 ? -q[u] : q[u], q[v]};
    };
    int32_t start = 0;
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
    if (m < 3 || meshbool::earClip(ring, cut) != m - 2) {
        return false;
    }
    for (int c : cut) {
        triangles.push_back(kept[static_cast<size_t>(c)]);
    }
    for (int32_t j = 0; j < m; ++j) {
        const int32_t a = kept[static_cast<size_t>(j)];
        const int32_t last = runEnd[static_cast<size_t>(j)];
        const int32_t b = kept[static_cast<size_t>((j + 1) % m)];
        for (int32_t i = a + (a < start ? n : 0) + 1; i <= last; ++i) {
            const int32_t next = i == last ? b : (i + 1) % n;
            triangles.insert(triangles.end(), {a, i % n, next});
        }
    }
    return true;
}

// Positions of the points of the n vertices from start, each read with one
// page lookup.
template <class Store>
void readPositions(const PageAttribute<long long>& vertexPoint, const Store& store, int64_t start,
                   TrackedVector<math::Vec3d>& positions) {
    using Value = std::remove_cvref_t<decltype(store.get(0, 0))>;
    const int64_t stride = store.tupleSize();
    for (size_t i = 0; i < positions.size(); ++i) {
        const int64_t point = static_cast<int64_t>(vertexPoint.get(start + static_cast<int64_t>(i), 0));
        const PageSlot& slot = store.slot(point >> kPageShift);
        if (isConstantSlot(slot)) {
            positions[i] = {static_cast<double>(store.get(point, 0)),
                            static_cast<double>(store.get(point, 1)),
                            static_cast<double>(store.get(point, 2))};
        } else {
            const Value* v = PageAttribute<Value>::pageValues(slot) + (point & kPageMask) * stride;
            positions[i] = {static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2])};
        }
    }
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
    positions.resize(static_cast<size_t>(n));
    std::visit(
        [&](const auto& store) { readPositions(detail.vertexPoint, store, primitive.start, positions); },
        detail.P()->values);
    math::Vec3d normal;
    for (int32_t i = 0, h = n - 1; i < n; h = i++) {
        const math::Vec3d& a = positions[static_cast<size_t>(h)];
        const math::Vec3d& c = positions[static_cast<size_t>(i)];
        normal.x += (a.y - c.y) * (a.z + c.z);
        normal.y += (a.z - c.z) * (a.x + c.x);
        normal.z += (a.x - c.x) * (a.y + c.y);
    }
    const auto previous = [n](int32_t k) {
        return k == 0 ? n - 1 : k - 1;
    };
    const auto following = [n](int32_t k) {
        return k == n - 1 ? 0 : k + 1;
    };
    int32_t reflex = 0;
    int32_t lastReflex = 0;
    for (int32_t k = 0; k < n; ++k) {
        // The nearest corners at other positions, so that a repeated corner
        // cannot hide a reflex one.
        const math::Vec3d& b = positions[static_cast<size_t>(k)];
        int32_t before = previous(k);
        while (before != k && positions[static_cast<size_t>(before)] == b) {
            before = previous(before);
        }
        int32_t after = following(k);
        while (after != k && positions[static_cast<size_t>(after)] == b) {
            after = following(after);
        }
        const math::Vec3d& a = positions[static_cast<size_t>(before)];
        const math::Vec3d& c = positions[static_cast<size_t>(after)];
        if (math::dot(math::cross(b - a, c - b), normal) < 0) {
            ++reflex;
            lastReflex = k;
        }
    }
    if (reflex == 0) {
        if (n == 4) {
            triangles.insert(triangles.end(), {0, 1, 2, 2, 3, 0});
        } else {
            fan(n, triangles);
        }
        return;
    }
    if (n == 4) {
        const int32_t f = lastReflex;
        triangles.insert(triangles.end(), {f, (f + 1) % 4, (f + 2) % 4, (f + 2) % 4, (f + 3) % 4, f});
        return;
    }
    if (!clipInPlane(positions, normal, triangles)) {
        fan(n, triangles);
    }
}

}  // namespace zv::geo
