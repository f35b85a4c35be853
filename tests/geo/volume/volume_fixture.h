#pragma once

#include <array>

#include "core/memory_tracker.h"
#include "geo/volume/sdf.h"

namespace zv::geo::volume {

// An axis-aligned box in voxel units as 12 outward-facing triangles, or
// inward-facing when reversed.
inline TrackedVector<Tri> boxTris(const math::Vec3d& lo, const math::Vec3d& hi, bool reversed = false) {
    auto corner = [&](int c) {
        return math::Vec3d{(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z};
    };
    // Quads counter-clockwise seen from outside.
    const std::array<std::array<int, 4>, 6> faces = {
        {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}}};
    TrackedVector<Tri> tris;
    for (const auto& f : faces) {
        for (int t = 0; t < 2; ++t) {
            Tri tri{corner(f[0]), corner(f[1 + t]), corner(f[2 + t])};
            if (reversed) {
                std::swap(tri.b, tri.c);
            }
            tris.push_back(tri);
        }
    }
    return tris;
}

}  // namespace zv::geo::volume
