#pragma once

// How the remeshing operator's output elements are laid out: the kept
// primitives and their vertices, the points on split source edges and the
// detached copies of shared points.

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::remesh {

// A remesher point on a source edge: key = (smaller point << 32) | larger,
// t from the smaller point (0) to the larger (1).
struct EdgeSplit {
    uint64_t key;
    float t;
    int32_t outputPoint;
};

struct KeptPrimitive {
    int32_t sourcePrimitive;
    int32_t firstVertex;
    int32_t vertexCount;
};

// One output vertex of a kept primitive; nextVertex >= 0 for a vertex
// inserted on the edge towards it, at t from vertex.
struct KeptVertex {
    int32_t vertex;
    int32_t nextVertex;
    float t;
    int32_t outputPoint;
};

struct Layout {
    TrackedVector<KeptPrimitive> keptPrims;
    TrackedVector<KeptVertex> keptVertices;
    // Per source point: its copy for the kept primitives, -1 none; empty
    // unless the new triangles are detached.
    TrackedVector<int32_t> detachedCopy;
    // Keys of the source edges that new points split, ascending.
    TrackedVector<uint64_t> splitEdges;
    // Per source point: used by a kept primitive or by no vertex.
    TrackedVector<uint8_t> keptPoints;

    int64_t keptPrimCount() const { return static_cast<int64_t>(keptPrims.size()); }
    int64_t keptVertexCount() const { return static_cast<int64_t>(keptVertices.size()); }
};

}  // namespace zv::geo::remesh
