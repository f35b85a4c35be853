/*
 * Decides whether a point is inside a mesh by summing signed crossings along its z column, without
 * reading the stored distances. insideTriangles rejects points beyond the columns and sums the
 * crossings; only for a point that would count as inside does it ask onPairedTriangle whether the
 * point touches the surface.
 */
#include "geo/volume/inside.h"

#include <cmath>
#include <cstdint>

#include "core/math/closest.h"

namespace zv::geo::volume {

namespace {

bool onPairedTriangle(const Sdf& sdf, const math::Vec3d& u, int64_t ix, int64_t iy, StopCounter& steps) {
    const int64_t b[3] = {(ix >> 3) - sdf.brickOrigin[0], (iy >> 3) - sdf.brickOrigin[1],
                          (static_cast<int64_t>(std::floor(u.z)) >> 3) - sdf.brickOrigin[2]};
    // The caller has checked x and y against lo and hi but not z, so z can lie past the bricks.
    for (int a = 0; a < 3; ++a) {
        if (b[a] < 0 || b[a] >= sdf.brickCount[a]) {
            return false;
        }
    }
    const int32_t slot =
        sdf.brickSlots[static_cast<size_t>((b[0] * sdf.brickCount[1] + b[1]) * sdf.brickCount[2] + b[2])];
    if (slot < 0) {
        return false;
    }
    const int32_t last = sdf.slotPairStart[static_cast<size_t>(slot) + 1];
    steps.add(last - sdf.slotPairStart[static_cast<size_t>(slot)]);
    for (int32_t p = sdf.slotPairStart[static_cast<size_t>(slot)]; p < last; ++p) {
        const Tri& t = sdf.tris[static_cast<size_t>(sdf.pairs[static_cast<size_t>(p)].tri)];
        double wa = 0;
        double wb = 0;
        double wc = 0;
        math::closestOnTriangle(u, t.a, t.b, t.c, wa, wb, wc);
        const math::Vec3d q = t.a * wa + t.b * wb + t.c * wc;
        const double dx = u.x - q.x;
        const double dy = u.y - q.y;
        const double dz = u.z - q.z;
        // u and the triangles are in voxel units, so the distance is scaled to world units before
        // the comparison.
        if (std::sqrt((dx * dx + dy * dy) + dz * dz) * sdf.voxelSize <= 1e-6) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool insideTriangles(const Sdf& sdf, const math::Vec3f& p, StopCounter& steps) {
    if (sdf.empty) {
        return false;
    }
    const math::Vec3d u{static_cast<double>(p.x) / sdf.voxelSize, static_cast<double>(p.y) / sdf.voxelSize,
                        static_cast<double>(p.z) / sdf.voxelSize};
    const double fx = std::floor(u.x);
    const double fy = std::floor(u.y);
    // Compared as doubles before the casts and negated so that NaN is rejected; columnIndex then
    // gets only columns from lo to hi, both included.
    if (!(fx >= static_cast<double>(sdf.lo[0]) && fx <= static_cast<double>(sdf.hi[0]) &&
          fy >= static_cast<double>(sdf.lo[1]) && fy <= static_cast<double>(sdf.hi[1]))) {
        return false;
    }
    const int64_t ix = static_cast<int64_t>(fx);
    const int64_t iy = static_cast<int64_t>(fy);
    const int64_t col = sdf.columnIndex(ix, iy);
    const int32_t first = sdf.columnStart[static_cast<size_t>(col)];
    const int32_t last = sdf.columnStart[static_cast<size_t>(col) + 1];
    if (first == last) {
        return false;
    }
    steps.add(last - first);
    int total = 0;
    int below = 0;
    for (int32_t e = first; e < last; ++e) {
        double h = 0;
        int o = 0;
        if (columnCrossing(sdf.tris[static_cast<size_t>(sdf.columnTris[static_cast<size_t>(e)])], u.x, u.y, h,
                           o)) {
            total += o;
            if (u.z > h) {
                below += o;
            }
        }
    }
    // If the lower crossing gives +1 and the upper -1, total is 0 and below is 1 between them,
    // which is inside. A single open sheet gives below 0 under it and below equal to total above
    // it, so it encloses nothing.
    if (below == 0 || below == total) {
        return false;
    }
    return !onPairedTriangle(sdf, u, ix, iy, steps);
}

}  // namespace zv::geo::volume
