#pragma once

// The reusable buffers of element deletion: the subset plan, the per-point
// keep flags, the union-find and edges of hole filling, rebuilt knots, the
// edges of the output and the recomputed normals.

#include <cstdint>

#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "core/subset_plan.h"
#include "geo/normals/normals.h"

namespace zv::geo::groups {

// A boundary edge of a hole, from one kept point to another, around a
// region of deleted points (later the representative of its set).
struct HoleEdge {
    int32_t from;
    int32_t to;
    int32_t region;
};

struct BlastScratch {
    BlastScratch() : selection(nullptr, {}, AttributeOwner::Primitive, 0, false, false) {}

    SubsetPlan plan;
    UnfilledVector<uint8_t> keepPoint;
    UnfilledVector<uint8_t> pointOnKeptPrim;
    UnfilledVector<uint8_t> pointOnDeletedPrim;
    TrackedVector<int32_t> holeParent;
    TrackedVector<HoleEdge> holeEdges;
    TrackedVector<int32_t> holeEdgeOrder;
    TrackedVector<uint8_t> holeEdgeUsed;
    TrackedVector<int32_t> holeLoop;
    TrackedVector<double> curveKnots;
    TrackedVector<uint64_t> outputEdges;
    normals::NormalScratch normalScratch;
    TrackedVector<float> normals;
    // The elements the pattern selects.
    ElementGroup selection;
};

}  // namespace zv::geo::groups
