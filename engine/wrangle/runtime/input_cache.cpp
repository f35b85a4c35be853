/*
 * Builds an input's lookup data on demand, each part under its own once flag, so executors that
 * ask at the same moment wait for one build instead of racing. ensureTopology fills the vertex
 * tables in one pass over primitives and two over vertices, and ensureBBox copies the geometry's
 * bounds. inputGeoCache is the way in from a running program. The fields are plain data with no
 * check on reading, so the matching ensure call has to come first.
 */
#include "wrangle/runtime/input_cache.h"

#include <tbb/task_arena.h>

#include <algorithm>
#include <limits>

#include "core/cook_stop_work.h"
#include "core/detail.h"
#include "wrangle/runtime/executor.h"
#include "wrangle/runtime/geo_context.h"
#include "wrangle/runtime/point_tree.h"

namespace zv::wrangle {

InputCache::~InputCache() = default;

namespace rt {

TrackedPtr<InputCache> makeInputCache(const geo::Detail* detail) {
    return makeTracked<GeoCache>(detail);
}

GeoCache::GeoCache(const geo::Detail* detail) : detail(detail) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (int k = 0; k < 3; ++k) {
        bbox[k] = inf;
        bbox[k + 3] = -inf;
    }
}

// Destroying the trees needs the full PointTree, which the header only declares.
GeoCache::~GeoCache() = default;

void GeoCache::ensureTopology(const CookStop& stop) {
    // A throw from the body leaves the flag unset, so the tables are sized from scratch to let a
    // second run start over.
    std::call_once(topologyOnce, [&] {
        const int64_t n = detail ? detail->pointCount() : 0;
        const int64_t vertices = detail ? detail->vertexCount() : 0;
        const int64_t prims = detail ? detail->primitiveCount() : 0;
        pointVertexStart.assign(static_cast<size_t>(n + 1), 0);
        vertexPrim.assign(static_cast<size_t>(vertices), -1);
        for (int64_t i = 0; i < prims; ++i) {
            checkStretch(stop, i);
            const geo::PrimitiveInfo info = detail->primitiveInfo(i);
            // Start and end are clamped to the vertex table; where primitives overlap, the later
            // one wins.
            for (int64_t v = std::max<int64_t>(info.start, 0);
                 v < info.start + info.vertexCount && v < vertices; ++v) {
                vertexPrim[static_cast<size_t>(v)] = static_cast<int32_t>(i);
            }
        }
        // Counting sort of the vertices by point.
        for (int64_t v = 0; v < vertices; ++v) {
            checkStretch(stop, v);
            const long long p = detail->vertexPoint.get(v, 0);
            if (p >= 0 && p < n) {
                // Counted one place to the right, so the running sum turns counts into starts:
                // vertices on points 0, 2, 0 of three give 0 2 0 1, then 0 2 2 3.
                ++pointVertexStart[static_cast<size_t>(p + 1)];
            }
        }
        for (int64_t p = 0; p < n; ++p) {
            pointVertexStart[static_cast<size_t>(p + 1)] += pointVertexStart[static_cast<size_t>(p)];
        }
        pointVertices.resize(static_cast<size_t>(pointVertexStart[static_cast<size_t>(n)]));
        // Write cursors, one per point; taking the vertices in ascending order fills pointVertices
        // with 0 2 1 in that example.
        TrackedVector<int32_t> next(pointVertexStart.begin(), pointVertexStart.end() - 1);
        for (int64_t v = 0; v < vertices; ++v) {
            checkStretch(stop, v);
            const long long p = detail->vertexPoint.get(v, 0);
            if (p >= 0 && p < n) {
                pointVertices[static_cast<size_t>(next[static_cast<size_t>(p)]++)] = static_cast<int32_t>(v);
            }
        }
    });
}

void GeoCache::ensureBBox() {
    std::call_once(bboxOnce, [this] {
        // The flag is still set, and the box stays inverted at the infinities.
        if (!detail) {
            return;
        }
        // The box is a parallel reduction: isolated, so that this thread
        // does not pick up a batch that waits for this very flag.
        const math::BBox3<float> box =
            tbb::this_task_arena::isolate([this] { return detail->boundingBox(); });
        for (int k = 0; k < 3; ++k) {
            bbox[k] = box.min[k];
            bbox[k + 3] = box.max[k];
        }
    });
}

GeoCache* inputGeoCache(const Executor& ex, int32_t input) {
    if (!ex.context) {
        return nullptr;
    }
    auto* cache = dynamic_cast<GeoCache*>(ex.context->inputCache(input));
    return cache && cache->detail ? cache : nullptr;
}

}  // namespace rt
}  // namespace zv::wrangle
