#include "geo/extrude/side_wiring.h"

#include <algorithm>
#include <atomic>

#include "core/page_attribute.h"

namespace zv::geo::extrude {

namespace {

constexpr int32_t kRingStep[4] = {0, 0, 1, 1};
constexpr int32_t kEdgeStep[4] = {0, 1, 1, 0};

std::atomic<int64_t> g_transfer_stamp{0};

thread_local LoopLookupCache t_ringCache;
thread_local LoopLookupCache t_quadCache;

int32_t searchLoop(const TrackedVector<int64_t>& offsets, int64_t x) {
    const auto it = std::upper_bound(offsets.begin(), offsets.end(), x);
    return static_cast<int32_t>(it - offsets.begin()) - 1;
}

int32_t stepLoop(const TrackedVector<int64_t>& offsets, int64_t x, LoopLookupCache& cache) {
    int32_t j = cache.loop;
    if (x < cache.last || x > cache.last + 1) {
        j = searchLoop(offsets, x);
    } else {
        while (x >= offsets[static_cast<size_t>(j) + 1]) {
            ++j;
        }
    }
    cache.loop = j;
    cache.last = x;
    return j;
}

// What the four vertices of one side quad share.
struct QuadPlace {
    int64_t quad = -1;
    int32_t loop = 0;
    int64_t row = 0;
    int64_t edge = 0;
};

// The point of vertex `local` of the side quads.
int64_t sideVertexPoint(const CookScratch& s, const FaceExtrudeCounts& counts, int64_t local,
                        LoopLookupCache& cache, QuadPlace& place) {
    const int64_t quad = local / 4;
    const auto corner = static_cast<int32_t>(local % 4);
    if (place.quad != quad) {
        const int32_t j = stepLoop(s.loopQuadStart, quad, cache);
        const int64_t t = quad - s.loopQuadStart[static_cast<size_t>(j)];
        const int64_t n = s.boundaryLoops[static_cast<size_t>(j)].count;
        place = {quad, j, t / n, t % n};
    }
    const int32_t j = place.loop;
    const BoundaryLoop loop = s.boundaryLoops[static_cast<size_t>(j)];
    const int64_t ring = place.row + kRingStep[corner];
    const int64_t pos = (place.edge + kEdgeStep[corner]) % loop.count;
    const auto k = static_cast<size_t>(s.boundaryCorners[static_cast<size_t>(loop.first + pos)]);
    if (ring == 0) {
        return s.pointNewIndex[static_cast<size_t>(s.cornerPoint[k])];
    }
    if (ring == s.clusters[static_cast<size_t>(s.loopCluster[static_cast<size_t>(j)])].divisions) {
        return counts.keptPoints + s.cornerFrontPoint[k];
    }
    return counts.keptPoints + counts.frontPoints + s.loopRingStart[static_cast<size_t>(j)] +
           loop.count * (ring - 1) + pos;
}

}  // namespace

int64_t drawTransferStamp() {
    return g_transfer_stamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t findLoop(const TrackedVector<int64_t>& offsets, int64_t x, LoopLookupCache& cache, int64_t stamp) {
    if (cache.stamp != stamp) {
        cache = {stamp, 0, -2};
    }
    return stepLoop(offsets, x, cache);
}

void wireSideFaces(Detail& output, const CookScratch& s, const FaceExtrudeCounts& counts) {
    const int64_t kp = counts.keptAndFrontPrims();
    const int64_t kv = counts.keptAndFrontVertices();
    const int64_t q = counts.sideQuads;
    if (q <= 0) {
        return;
    }
    output.primVertexCount.fillRange(kp, kp + q, 4);
    output.primClosed.fillRange(kp, kp + q, 1);
    parallelForPages(kp + q, [&](int64_t first, int64_t last) {
        output.primStart.writePageRange(std::max(first, kp), last,
                                        [&](int64_t b, int64_t e, long long* values) {
                                            for (int64_t p = b; p < e; ++p) {
                                                values[p & kPageMask] = kv + 4 * (p - kp);
                                            }
                                        });
    });
    parallelForPages(kv + 4 * q, [&](int64_t first, int64_t last) {
        LoopLookupCache cache;
        QuadPlace place;
        output.vertexPoint.writePageRange(
            std::max(first, kv), last, [&](int64_t b, int64_t e, long long* values) {
                for (int64_t v = b; v < e; ++v) {
                    values[v & kPageMask] = sideVertexPoint(s, counts, v - kv, cache, place);
                }
            });
    });
}

int32_t ElementSources::sourcePointOf(int64_t i) const {
    if (i < c_.keptPoints) {
        return s_.keptPoints[static_cast<size_t>(i)];
    }
    if (i < c_.keptPoints + c_.frontPoints) {
        return s_.frontSrcPoints[static_cast<size_t>(i - c_.keptPoints)];
    }
    const int64_t h = i - c_.keptPoints - c_.frontPoints;
    const int32_t j = findLoop(s_.loopRingStart, h, t_ringCache, stamp_);
    const BoundaryLoop loop = s_.boundaryLoops[static_cast<size_t>(j)];
    const int64_t p = (h - s_.loopRingStart[static_cast<size_t>(j)]) % loop.count;
    return s_.cornerPoint[static_cast<size_t>(s_.boundaryCorners[static_cast<size_t>(loop.first + p)])];
}

int32_t ElementSources::sourceVertexOf(int64_t i) const {
    const int64_t kv = c_.keptAndFrontVertices();
    if (i < kv) {
        return s_.vertexSrc[static_cast<size_t>(i)];
    }
    const int64_t local = i - kv;
    const int64_t q = local / 4;
    const int64_t corner = local % 4;
    const int32_t j = findLoop(s_.loopQuadStart, q, t_quadCache, stamp_);
    const BoundaryLoop loop = s_.boundaryLoops[static_cast<size_t>(j)];
    const int64_t e = (q - s_.loopQuadStart[static_cast<size_t>(j)]) % loop.count;
    int32_t k = s_.boundaryCorners[static_cast<size_t>(loop.first + e)];
    if (corner == 1 || corner == 2) {
        const auto face = static_cast<size_t>(s_.cornerFace[static_cast<size_t>(k)]);
        const int32_t start = s_.faceCornerStart[face];
        const int32_t m = s_.faceCornerStart[face + 1] - start;
        k = start + (k - start + 1) % m;
    }
    return s_.cornerVertex[static_cast<size_t>(k)];
}

int32_t ElementSources::sourcePrimitiveOf(int64_t i) const {
    const int64_t kp = c_.keptAndFrontPrims();
    if (i < kp) {
        return s_.primSrc[static_cast<size_t>(i)];
    }
    const int64_t q = i - kp;
    const int32_t j = findLoop(s_.loopQuadStart, q, t_quadCache, stamp_);
    const BoundaryLoop loop = s_.boundaryLoops[static_cast<size_t>(j)];
    const int64_t e = (q - s_.loopQuadStart[static_cast<size_t>(j)]) % loop.count;
    const int32_t k = s_.boundaryCorners[static_cast<size_t>(loop.first + e)];
    return s_.facePrims[static_cast<size_t>(s_.cornerFace[static_cast<size_t>(k)])];
}

}  // namespace zv::geo::extrude
