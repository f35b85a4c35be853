/*
 * Softens the stretch next to rigid pieces by pulling the capture coordinate of nearby selected
 * points toward that of their closest rigid point. edgeGraph turns the polygon edges into a
 * compact neighbour list, a Dijkstra search started from all rigid points at once finds each
 * point's distance and the rigid point it came from, and the last loop blends captureZ by that
 * distance. Edges come from workGeo but positions from input, so both must number their points
 * alike.
 */
#include "geo/pathdeform/path_soften.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

#include "core/cook_stop_work.h"
#include "core/stop_sort.h"
#include "geo/pathdeform/path_curves.h"

namespace zv::geo::pathdeform {

namespace {

// Both directions of every edge, sorted and without repeats, by "from" point.
void edgeGraph(const Detail& d, TrackedVector<int32_t>& offsets, TrackedVector<int32_t>& neighbours,
               const CookStop& stop) {
    TrackedVector<uint64_t> pairs;
    StopCounter read(stop, kStopStretch);
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        const PrimitiveInfo info = d.primitiveInfo(p);
        read.add(int64_t{info.vertexCount} + 1);
        const int64_t n = info.vertexCount;
        // A closed primitive of 4 vertices has 4 + 1 - 1 = 4 edges, the last wrapping to vertex 0
        // through the modulo; an open one has 3. Without vertices the count is at most 0, so the
        // modulo by n is not reached.
        const int64_t edges = n + (info.closed ? 1 : 0) - 1;
        for (int64_t k = 0; k < edges; ++k) {
            const uint64_t a = static_cast<uint64_t>(d.vertexPoint.get(info.start + k, 0));
            const uint64_t b = static_cast<uint64_t>(d.vertexPoint.get(info.start + (k + 1) % n, 0));
            if (a != b) {
                pairs.push_back(a << 32 | b);
                pairs.push_back(b << 32 | a);
            }
        }
    }
    // With "from" in the high 32 bits, the sort groups pairs by "from" and brings the repeats of
    // an edge shared by several polygons together, which unique needs.
    sortWithStop(pairs.begin(), pairs.end(), std::less<uint64_t>(), stop);
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    const int64_t points = d.pointCount();
    offsets.assign(static_cast<size_t>(points + 1), 0);
    neighbours.resize(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i) {
        // Counting one slot late lets the prefix sum below leave point p's neighbours at
        // offsets[p] up to offsets[p + 1].
        ++offsets[(pairs[i] >> 32) + 1];
        neighbours[i] = static_cast<int32_t>(pairs[i] & 0xFFFFFFFFu);
    }
    for (int64_t p = 0; p < points; ++p) {
        offsets[p + 1] += offsets[p];
    }
}

}  // namespace

void softenStretch(PathDeformScratch& s, const Detail& input, const TrackedVector<uint8_t>& pointInRigidGroup,
                   float radius, const std::function<double(double)>& falloff, const CookStop& stop) {
    const Detail& d = s.workGeo;
    const int64_t points = d.pointCount();
    TrackedVector<int32_t> offsets;
    TrackedVector<int32_t> neighbours;
    edgeGraph(d, offsets, neighbours, stop);

    TrackedVector<double> distance(static_cast<size_t>(points), std::numeric_limits<double>::infinity());
    TrackedVector<int32_t> seed(static_cast<size_t>(points), -1);
    using Entry = std::pair<double, int32_t>;
    std::priority_queue<Entry, std::vector<Entry, TrackingAllocator<Entry>>, std::greater<Entry>> heap;
    for (int64_t p = 0; p < points; ++p) {
        checkStretch(stop, p);
        if (pointInRigidGroup[p]) {
            distance[p] = 0.0;
            seed[p] = static_cast<int32_t>(p);
            heap.push({0.0, static_cast<int32_t>(p)});
        }
    }
    const double r = radius;
    const PositionReader position(input);
    StopCounter settled(stop, kRecordsPerLook);
    while (!heap.empty()) {
        const auto [dist, p] = heap.top();
        heap.pop();
        // A point is pushed again each time its distance shrinks, so an entry longer than the
        // recorded distance is outdated.
        if (dist > distance[p]) {
            continue;
        }
        settled.add(1);
        const math::Vec3f from = position(p);
        for (int32_t i = offsets[p]; i < offsets[p + 1]; ++i) {
            const int32_t q = neighbours[i];
            const math::Vec3f to = position(q);
            const double dx = static_cast<double>(from.x) - to.x;
            const double dy = static_cast<double>(from.y) - to.y;
            const double dz = static_cast<double>(from.z) - to.z;
            const double nd = dist + std::sqrt(dx * dx + dy * dy + dz * dz);
            // Paths longer than the radius end here. The strict comparison keeps the earlier seed
            // on a tie, and keeps every rigid point at distance 0 with itself as seed.
            if (nd <= r && nd < distance[q]) {
                distance[q] = nd;
                seed[q] = seed[p];
                heap.push({nd, q});
            }
        }
    }

    const TrackedVector<float> old(s.captureZ.begin(), s.captureZ.end());
    for (int64_t i = 0; i < points; ++i) {
        checkStretch(stop, i);
        const int32_t from = seed[i];
        if (!s.pointGroup.contains(i) || from < 0 || from == i || !s.pointGroup.contains(from)) {
            continue;
        }
        const float t =
            std::clamp(radius == 0.0f ? 0.0f : static_cast<float>(distance[i]) / radius, 0.0f, 1.0f);
        // Weight 0 takes the rigid point's coordinate in full, weight 1 keeps the old one. At
        // distance 1 of radius 2, t is 0.5 and the smoothstep 0.25 * 2 = 0.5, so an old 10 beside
        // a rigid 4 becomes 7.
        const float w = falloff ? std::clamp(1.0f - static_cast<float>(falloff(t)), 0.0f, 1.0f)
                                : t * t * (3.0f - 2.0f * t);
        s.captureZ[i] = old[i] + (1.0f - w) * (old[from] - old[i]);
    }
}

}  // namespace zv::geo::pathdeform
