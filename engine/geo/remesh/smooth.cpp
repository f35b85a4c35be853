/*
 * Relaxes the free points of the working mesh while holding them to the input surface. A first
 * parallel pass reads only current positions and writes each point's goal to a scratch array; a
 * second one commits the goals and refreshes the size and reference position of each point that
 * moved. The split keeps the result independent of the order in which threads run. Connectivity is
 * only read, so twins and outgoing corners must be consistent beforehand.
 */
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

#include "core/cook_stop_work.h"
#include "geo/remesh/remesher_impl.h"

namespace zv::geo::remesh {
namespace {

constexpr size_t kGrain = 1024;

}  // namespace

void Remesher::Impl::smooth() {
    // The default smoothing of 0.1 gives mu 0.55 for the slide along the surface and 0.01 for the
    // normal part. Even at 0 a point would still slide half way.
    const double lambda = std::clamp(options.smoothing, 0.0, 1.0);
    const double mu = 0.5 * lambda + 0.5;
    const size_t n = positions.size();
    smoothed.resize(n);
    projected.assign(n, 0);
    const Input& in = *input;
    auto corner = [&](int t, int k) -> const math::Vec3d& {
        return in
            .points[static_cast<size_t>(in.triangles[3 * static_cast<size_t>(t) + static_cast<size_t>(k)])];
    };
    // Gives the same answer in both passes, since only PointMoved is set in between.
    auto moves = [&](size_t p) {
        return !(pointFlags[p] & (PointLocked | PointRemoved)) && outCorner[p] >= 0;
    };

    // A point's projection is a search: it can visit many triangles of a
    // surface that folds through itself.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, n, kGrain), [&](const tbb::blocked_range<size_t>& range) {
        StopCounter points(options.stop, kSearchesPerLook);
        for (size_t p = range.begin(); p < range.end(); ++p) {
            points.add(1);
            const math::Vec3d& x = positions[p];
            smoothed[p] = x;
            if (!moves(p)) {
                continue;
            }
            math::Vec3d normalSum;
            math::Vec3d neighbourSum;
            int count = 0;
            walkRing(static_cast<int>(p), kRingSteps, [&](int u) {
                const math::Vec3d& f = position(point(next(u)));
                const math::Vec3d& g = position(point(prev(u)));
                // Each cross product is twice the triangle's area long, so larger triangles weigh
                // more in the normal.
                normalSum += math::cross(f - x, g - x);
                neighbourSum += f;
                ++count;
                return true;
            });
            const double l2 = math::lengthSquared(normalSum);
            // A ring whose normals cancel out or have no area gives no direction; the point keeps
            // the position stored above.
            if (!(l2 > 0)) {
                continue;
            }
            const math::Vec3d normal = normalSum / std::sqrt(l2);
            const math::Vec3d d = neighbourSum / static_cast<double>(count) - x;
            const double along = math::dot(d, normal);
            // Only the tangential part is applied before projecting. With normal z, d = (0.4, 0,
            // 0.2) and smoothing 0.1, q is x + (0.22, 0, 0), and 0.01 * 0.2 = 0.002 is added along
            // the normal afterwards.
            const math::Vec3d q = x + (d - normal * along) * mu;
            math::Vec3d onSurface = q;
            double u = 0;
            double v = 0;
            // Passing the normal keeps a point on a thin sheet from jumping to the opposite side;
            // the last triangle serves as the hint.
            const int t = hierarchy.nearest(q, triangleNormals, &normal, projTriangle[p], u, v);
            if (t >= 0) {
                onSurface = corner(t, 0) * (1 - u - v) + corner(t, 1) * u + corner(t, 2) * v;
                projTriangle[p] = t;
                projU[p] = static_cast<float>(u);
                projV[p] = static_cast<float>(v);
                projected[p] = 1;
            }
            smoothed[p] = onSurface + normal * (lambda * lambda * along);
        }
    });

    tbb::parallel_for(tbb::blocked_range<size_t>(0, n, kGrain), [&](const tbb::blocked_range<size_t>& range) {
        StopCounter points(options.stop, kSearchesPerLook);
        for (size_t p = range.begin(); p < range.end(); ++p) {
            points.add(1);
            if (!moves(p)) {
                continue;
            }
            const math::Vec3d& s = smoothed[p];
            const math::Vec3d& x = positions[p];
            // A point that did not move is not flagged, and its size and reference position stay
            // as they were.
            if (s.x == x.x && s.y == x.y && s.z == x.z) {
                continue;
            }
            positions[p] = s;
            pointFlags[p] |= PointMoved;
            // Nothing facing the right way was found in the first pass, so this search accepts any
            // orientation.
            if (!projected[p]) {
                double u = 0;
                double v = 0;
                const int t = hierarchy.nearest(s, triangleNormals, nullptr, projTriangle[p], u, v);
                if (t < 0) {
                    continue;
                }
                projTriangle[p] = t;
                projU[p] = static_cast<float>(u);
                projV[p] = static_cast<float>(v);
            }
            // Values are interpolated from the input triangle, not from neighbours, so repeated
            // rounds do not blur them. Weights 0.25, 0.25, 0.5 on sizes 1, 2, 4 give 2.75.
            const int t = projTriangle[p];
            const double w1 = projU[p];
            const double w2 = projV[p];
            const double w0 = 1 - w1 - w2;
            const size_t base = 3 * static_cast<size_t>(t);
            const size_t ia = static_cast<size_t>(in.triangles[base]);
            const size_t ib = static_cast<size_t>(in.triangles[base + 1]);
            const size_t ic = static_cast<size_t>(in.triangles[base + 2]);
            if (hasSizes) {
                pointSizes[p] = static_cast<float>(w0 * in.sizes[ia] + w1 * in.sizes[ib] + w2 * in.sizes[ic]);
            }
            if (hasReference) {
                refPositions[p] =
                    in.referencePoints[ia] * w0 + in.referencePoints[ib] * w1 + in.referencePoints[ic] * w2;
            }
        }
    });
}

}  // namespace zv::geo::remesh
