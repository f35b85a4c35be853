// The lookup cache of one input geometry, shared by the executors of a cook:
// point-to-vertex and vertex-to-primitive tables, the bounding box and the
// point trees, each built on first use and kept until the cache dies. The
// geometry must stay alive and unchanged as long as the cache.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"

namespace zv::geo {
class Detail;
}

namespace zv::wrangle {

class Executor;

class InputCache {
public:
    virtual ~InputCache();
};

namespace rt {

class PointTree;

// A cache on that geometry with nothing built yet; null geometry is allowed
// and reads as no geometry.
TrackedPtr<InputCache> makeInputCache(const geo::Detail* detail);

class GeoCache final : public InputCache {
public:
    struct KeyHash {
        size_t operator()(const TrackedString& key) const { return std::hash<std::string_view>{}(key); }
    };
    using TreeMap =
        std::unordered_map<TrackedString, TrackedPtr<PointTree>, KeyHash, std::equal_to<>,
                           TrackingAllocator<std::pair<const TrackedString, TrackedPtr<PointTree>>>>;

    explicit GeoCache(const geo::Detail* detail);
    ~GeoCache() override;

    // Builds pointVertexStart, pointVertices and vertexPrim once, looking at
    // the stop between stretches of primitives and vertices; a build that
    // finds it requested is done again by the next call.
    void ensureTopology(const CookStop& stop = {});
    // Computes bbox once.
    void ensureBBox();

    const geo::Detail* const detail;
    std::once_flag topologyOnce;
    std::once_flag bboxOnce;
    // The vertices of point p: pointVertices[pointVertexStart[p] .. pointVertexStart[p + 1]).
    TrackedVector<int32_t> pointVertexStart;
    // Vertex numbers grouped by point, each point's in increasing order.
    TrackedVector<int32_t> pointVertices;
    // The primitive owning each vertex, -1 for none.
    TrackedVector<int32_t> vertexPrim;
    // Minimum x, y, z, then maximum x, y, z; +-infinity until computed.
    float bbox[6];
    // Guards trees.
    std::mutex treeMutex;
    TreeMap trees;
};

// The cache of an input as the executor's context gives it; null without a
// context, a cache or a geometry.
GeoCache* inputGeoCache(const Executor& ex, int32_t input);

}  // namespace rt
}  // namespace zv::wrangle
