// The nearest input triangle of every moved point. Each collapse that moves
// its target (or keeps a moved one) leaves a search: the nearest triangles of
// both points as that collapse found them, then the triangles around both.
// The searches run after the sweeps: a search depends only on the searches
// of the earlier collapses into its two points, so searches of one depth
// run in parallel.

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>

#include "core/math/closest.h"
#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::polyreduce {

void Reducer::Impl::takeQueries(CollapseScratch& s) {
    const int32_t offset = static_cast<int32_t>(nearestCandidates.size());
    nearestCandidates.insert(nearestCandidates.end(), s.candidates.begin(), s.candidates.end());
    for (NearestQuery q : s.queries) {
        q.first += offset;
        nearestQueries.push_back(q);
    }
    s.queries.clear();
    s.candidates.clear();
}

void Reducer::Impl::resolveNearest() {
    const size_t n = nearestQueries.size();
    if (n == 0) {
        return;
    }
    // The search before each one into its two points, and each one's depth.
    TrackedVector<int32_t> last(pointData.size(), -1);
    TrackedVector<int32_t> before(2 * n);
    TrackedVector<int32_t> depth(n);
    int32_t deepest = 0;
    for (size_t i = 0; i < n; ++i) {
        const NearestQuery& q = nearestQueries[i];
        const int32_t a = last[static_cast<size_t>(q.from)];
        const int32_t b = last[static_cast<size_t>(q.to)];
        before[2 * i] = a;
        before[2 * i + 1] = b;
        depth[i] = 1 + std::max(a < 0 ? 0 : depth[static_cast<size_t>(a)],
                                b < 0 ? 0 : depth[static_cast<size_t>(b)]);
        deepest = std::max(deepest, depth[i]);
        last[static_cast<size_t>(q.to)] = static_cast<int32_t>(i);
    }
    // Searches by depth, each depth in order.
    TrackedVector<int32_t> starts(static_cast<size_t>(deepest) + 2, 0);
    for (size_t i = 0; i < n; ++i) {
        ++starts[static_cast<size_t>(depth[i]) + 1];
    }
    for (size_t d = 1; d < starts.size(); ++d) {
        starts[d] += starts[d - 1];
    }
    TrackedVector<int32_t> byDepth(n);
    {
        TrackedVector<int32_t> fill(starts.begin(), starts.end() - 1);
        for (size_t i = 0; i < n; ++i) {
            byDepth[static_cast<size_t>(fill[static_cast<size_t>(depth[i])]++)] = static_cast<int32_t>(i);
        }
    }
    TrackedVector<int32_t> found(n, -1);
    auto search = [&](size_t i) {
        const NearestQuery& q = nearestQueries[i];
        const math::Vec3d p = origin + math::Vec3d{q.position.x, q.position.y, q.position.z} * extent;
        int32_t best = -1;
        double bestDistance = 0;
        auto consider = [&](int32_t tri) {
            if (tri < 0) {
                return;
            }
            const size_t c = 3 * static_cast<size_t>(tri);
            const math::Vec3d& a = input->points[static_cast<size_t>(input->triangles[c])];
            const math::Vec3d& b = input->points[static_cast<size_t>(input->triangles[c + 1])];
            const math::Vec3d& d = input->points[static_cast<size_t>(input->triangles[c + 2])];
            double u = 0;
            double v = 0;
            double w = 0;
            math::closestOnTriangle(p, a, b, d, u, v, w);
            const math::Vec3d r = a * u + b * v + d * w - p;
            const double distance = math::dot(r, r);
            if (best < 0 || distance < bestDistance) {
                best = tri;
                bestDistance = distance;
            }
        };
        const int32_t a = before[2 * i];
        const int32_t b = before[2 * i + 1];
        consider(a < 0 ? nearest[static_cast<size_t>(q.from)] : found[static_cast<size_t>(a)]);
        consider(b < 0 ? nearest[static_cast<size_t>(q.to)] : found[static_cast<size_t>(b)]);
        for (int32_t k = q.first; k < q.first + q.count; ++k) {
            consider(nearestCandidates[static_cast<size_t>(k)]);
        }
        found[i] = best;
    };
    for (int32_t d = 1; d <= deepest; ++d) {
        options.stop.check();
        const int32_t begin = starts[static_cast<size_t>(d)];
        const int32_t end = starts[static_cast<size_t>(d) + 1];
        tbb::parallel_for(tbb::blocked_range<int32_t>(begin, end, 256),
                          [&](const tbb::blocked_range<int32_t>& range) {
                              for (int32_t k = range.begin(); k != range.end(); ++k) {
                                  search(static_cast<size_t>(byDepth[static_cast<size_t>(k)]));
                              }
                          });
    }
    for (size_t x = 0; x < last.size(); ++x) {
        if (last[x] >= 0) {
            nearest[x] = found[static_cast<size_t>(last[x])];
        }
    }
    release(nearestQueries);
    release(nearestCandidates);
}

}  // namespace zv::geo::polyreduce
