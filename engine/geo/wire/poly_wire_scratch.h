#pragma once

// Everything a wire cook builds, kept from one cook to the next so that the
// arrays keep their capacity: the wire graph, the per-point settings, the
// chains, the batches and the output layout.

#include <cstdint>

#include "core/element_group.h"
#include "core/index_hash_map.h"
#include "core/memory_tracker.h"
#include "geo/wire/wire_batch.h"

namespace zv::geo::wire {

// Point kinds.
enum PointKind : uint8_t { kUnused = 0, kHardJoint = 1, kWireEnd = 2, kPassThrough = 3, kSmoothJoint = 4 };

struct PolyWireScratch {
    PolyWireScratch();

    // The primitives to wire, when not all of them.
    ElementGroup selection;

    TrackedVector<WireEdge> edges;
    // Edge key (lo << 32 | hi) to index into edges.
    IndexHashMap edgeIndex;
    // The edges of point p are edgeList[edgeStart[p] .. edgeStart[p + 1]),
    // ascending.
    TrackedVector<int32_t> edgeStart;
    TrackedVector<int32_t> edgeList;
    TrackedVector<uint8_t> pointKind;
    TrackedVector<int32_t> valence;
    TrackedVector<uint8_t> edgeUsed;
    TrackedVector<double> pointRadius;
    TrackedVector<double> jointOffset;
    TrackedVector<int32_t> pointDivisions;

    // Chain k has the points chainPoints[chainStart[k] .. chainStart[k + 1])
    // and the edges from chainEdges[chainStart[k] - k] on, one fewer.
    TrackedVector<int32_t> chainPoints;
    TrackedVector<int32_t> chainEdges;
    TrackedVector<int32_t> chainStart;
    // The tube batches, then the joint batches.
    TrackedVector<WireBatch> batches;
    int32_t tubeBatchCount = 0;

    // Running sums of wire points over the tube batches, of wire primitives
    // and vertices over all batches; each starts at 0.
    TrackedVector<int64_t> batchPointStart;
    TrackedVector<int64_t> batchPrimStart;
    TrackedVector<int64_t> batchVertexStart;
    // Rings at smooth joints with wire point starts, sorted; group g is
    // jointRings[jointGroupStart[g] .. jointGroupStart[g + 1]).
    TrackedVector<JointRing> jointRings;
    TrackedVector<int32_t> jointGroupStart;

    // Input primitives that are not wired, ascending.
    TrackedVector<int32_t> keptPrims;
    TrackedVector<int32_t> keptVertices;
    TrackedVector<int32_t> keptPrimStart;
    TrackedVector<int32_t> keptPoints;
    // Per input point its output point, or -1.
    TrackedVector<int32_t> pointMap;
    // Per input point: 0 used by no primitive, 1 only by wired ones, 2 by a
    // kept one.
    TrackedVector<uint8_t> pointUse;
};

}  // namespace zv::geo::wire
