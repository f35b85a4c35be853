/*
 * Closes smooth joints with convex hulls and shifts tube vertices to wire point numbers. Each
 * joint's ring points are looked up in the finished tube batches, and the hull triangles go to a
 * separate batch that uses wire numbers from the start. batchPointStart must be filled before
 * either step, and only tube batches are renumbered.
 */
#include "geo/wire/joint_hulls.h"

#include <algorithm>

namespace zv::geo::wire {

// Taking the last start not above w passes over empty batches: with starts 0, 5, 5, 9, point 5
// gives batch 2, position 0. w must be below the last start.
const math::Vec3<double>& wirePointPosition(const PolyWireScratch& s, int64_t w) {
    const auto* begin = s.batchPointStart.data();
    const auto* end = begin + s.batchPointStart.size();
    const auto b = static_cast<std::size_t>(std::upper_bound(begin, end, w) - begin - 1);
    return s.batches[b].points[static_cast<std::size_t>(w - s.batchPointStart[b])];
}

void buildJointHulls(const WireInput& input, const PolyWireScratch& s, WireBatch& batch) {
    for (int32_t g = batch.firstChain; g < batch.endChain; ++g) {
        const int32_t first = s.jointGroupStart[g];
        const int32_t end = s.jointGroupStart[g + 1];
        const math::Vec3<double> D = input.position(s.jointRings[first].point);
        batch.hullPoints.clear();
        batch.hullRing.clear();
        batch.hullPointIds.clear();
        // Reseeding for each joint keeps the hulls independent of how joints are split into
        // batches.
        uint32_t h = 0x9e3779b9u;
        for (int32_t k = first; k < end; ++k) {
            const JointRing& ring = s.jointRings[k];
            for (int32_t l = 0; l < ring.ringSize; ++l) {
                const int32_t w = ring.ringStart + l;
                h = h * 1664525u + 1013904223u;
                // h >> 8 is below 2^24, so the factor stays between 1 and about 1.0000001. Only
                // the hull sees the moved points; the output refers to the originals by number.
                const double jitter = 1 + ((h >> 8) * 1e-7) * 0x1p-24;
                batch.hullPoints.push_back(D + jitter * (wirePointPosition(s, w) - D));
                batch.hullRing.push_back(k);
                batch.hullPointIds.push_back(w);
            }
        }
        math::convexHull(batch.hullPoints.data(), static_cast<int32_t>(batch.hullPoints.size()),
                         batch.hullTriangles, batch.hullScratch);
        for (const auto& t : batch.hullTriangles) {
            if (batch.hullRing[t[0]] == batch.hullRing[t[1]] &&
                batch.hullRing[t[1]] == batch.hullRing[t[2]]) {
                continue;
            }
            // Swapping the last two corners reverses the winding of the hull triangle.
            for (const int32_t corner : {t[0], t[2], t[1]}) {
                batch.polyVertices.push_back(batch.hullPointIds[corner]);
                batch.vertexUV.push_back({0.0f, 0.0f});
            }
            batch.polyStart.push_back(static_cast<int32_t>(batch.polyVertices.size()));
        }
    }
    TrackedVector<math::Vec3<double>>().swap(batch.hullPoints);
    math::HullTriangles().swap(batch.hullTriangles);
    TrackedVector<int32_t>().swap(batch.hullRing);
    TrackedVector<int32_t>().swap(batch.hullPointIds);
    batch.hullScratch = math::HullScratch();
}

// Must run just once per tube batch, since a second call would add the start again.
void renumberBatchVertices(PolyWireScratch& s, int32_t b) {
    const auto add = static_cast<int32_t>(s.batchPointStart[static_cast<std::size_t>(b)]);
    for (int32_t& v : s.batches[static_cast<std::size_t>(b)].polyVertices) {
        v += add;
    }
}

}  // namespace zv::geo::wire
