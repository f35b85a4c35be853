#pragma once

// The working set of one hole node: the output plan, the polygon records
// with their hole links, the cell grid and slab indexes of the containment
// tests, the bridging arrays and the lists of un-bridging, kept with their
// capacity between cooks. Every cook resets what it reads.

#include <cstdint>

#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "core/subset_plan.h"
#include "geo/cleanup/hole_bridge.h"

namespace zv::geo::cleanup {

// A selected closed polygon of 3 or more vertices.
struct PolygonRecord {
    int32_t primitive;
    double normal[3];  // unit Newell normal, zero when degenerate
    double centroid[3];
    double area;
    double boxMin[3];
    double boxMax[3];
    int32_t axis;  // dominant axis of the normal
    int32_t containers;
    int32_t best;  // smallest container, -1 = none
};

// The slabs of a polygon's projected edges along its second coordinate.
struct SlabHeader {
    int32_t firstPoint;  // in the projected points, 2 doubles each
    int32_t vertexCount;
    int32_t firstOffset;  // in the slab offsets, slabCount + 1 of them
    int32_t slabCount;
    double rangeStart;
    double rangeEnd;
    double width;
    bool direct;  // non-finite input or too many entries: the direct test answers
};

struct HoleScratch {
    HoleScratch();

    SubsetPlan plan;
    ElementGroup selection;

    TrackedVector<PolygonRecord> records;
    TrackedVector<int32_t> recordOf;  // per primitive, -1 = no record
    TrackedVector<double> positions;  // 3 per point, "P" as floats

    TrackedVector<int32_t> outline;  // per record, -1 = none
    TrackedVector<int32_t> firstHole;
    TrackedVector<int32_t> nextHole;
    TrackedVector<int32_t> lastHole;

    TrackedVector<int32_t> cellOffsets;
    TrackedVector<int32_t> cellLists;
    TrackedVector<int32_t> cellCursor;
    TrackedVector<int32_t> wide;  // records covering more than 64 cells

    BridgeScratch bridge;

    TrackedVector<uint8_t> used;            // per point
    TrackedVector<float> snappedPositions;  // 3 per point
    TrackedVector<uint8_t> snapped;

    // Un-bridging: loops of positions, 0 the outline; hole records deferred
    // to the end of the output {source primitive, first point, point count}.
    TrackedVector<int32_t> loopPositions;
    TrackedVector<int32_t> loopOffsets;
    TrackedVector<int32_t> loopOf;  // loop per position
    TrackedVector<int32_t> deferredRecords;
    TrackedVector<int32_t> deferredPoints;
    TrackedVector<int32_t> loopStack;
    TrackedVector<uint64_t> edgeKeys;

    TrackedVector<int32_t> slabOf;  // per record, -1 = not built
    TrackedVector<SlabHeader> slabHeaders;
    TrackedVector<double> projected;
    TrackedVector<int32_t> slabOffsets;
    TrackedVector<int32_t> slabEdges;

    TrackedVector<int32_t> sortedPositions;
    TrackedVector<uint8_t> edgeFlags;
};

}  // namespace zv::geo::cleanup
