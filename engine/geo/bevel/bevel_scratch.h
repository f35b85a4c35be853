#pragma once

// The working lists of one bevel node, kept with their capacity between
// cooks. Every stage rebuilds the lists it writes; half-edge h is input
// vertex h, running from its point to the point of the next vertex of its
// polygon.

#include <cstdint>

#include "core/edge_group.h"
#include "core/element_group.h"
#include "core/index_hash_map.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"

namespace zv::geo::bevel {

struct BevelScratch {
    BevelScratch();

    // The half-edge mesh of the closed polygons of 3 or more vertices.
    TrackedVector<math::Vec3d> positions;       // per point
    TrackedVector<math::Vec3d> polygonNormals;  // per primitive; zero outside the mesh or when degenerate
    TrackedVector<int32_t> halfEdgePrim;        // per half-edge; -1 outside the mesh
    TrackedVector<int32_t> nextHalfEdge;
    TrackedVector<int32_t> prevHalfEdge;
    // -1 on boundary, non-manifold, inconsistently wound and zero-length edges.
    TrackedVector<int32_t> twinHalfEdge;
    TrackedVector<uint8_t> halfEdgeBroken;
    IndexHashMap edgeMap;  // edge key to the first half-edge met on the edge
    // The mesh half-edges leaving point p, ascending, are
    // pointHalfEdges[pointHalfEdgeStart[p] .. pointHalfEdgeStart[p + 1]).
    TrackedVector<int32_t> pointHalfEdgeStart;
    TrackedVector<int32_t> pointHalfEdges;
    TrackedVector<int32_t> pointCursor;  // fill positions while pointHalfEdges is built

    // The selection: both half-edges of a bevelled edge, or bevelled points.
    TrackedVector<uint8_t> edgeSelected;
    TrackedVector<uint8_t> pointSelected;
    TrackedVector<int32_t> selectedEdgeList;  // one half-edge per selected edge
    EdgeGroup edgeSelection;                  // the evaluated "group" of an edge bevel
    ElementGroup elementSelection;            // the evaluated "group" of a point or primitive bevel
    EdgeGroup slideEdgeGroup;
};

// The key of the edge between points p and q, the same in both directions.
inline int64_t edgeKey(int64_t p, int64_t q) {
    const uint64_t lo = static_cast<uint64_t>(p < q ? p : q);
    const uint64_t hi = static_cast<uint64_t>(p < q ? q : p);
    return static_cast<int64_t>(lo << 32 | hi);
}

}  // namespace zv::geo::bevel
