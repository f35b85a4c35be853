#pragma once

// The working set of one fuse node: selections and per-point tables kept
// with their capacity between cooks. Every cook resizes and refills what it
// reads.

#include <cstdint>
#include <utility>

#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "core/subset_plan.h"
#include "geo/normals/normals.h"

namespace zv::geo::cleanup {

// The pairs [begin, end) of one occupied cell of CellTable, by its key;
// end 0 marks an empty slot.
struct CellSlot {
    uint64_t key = 0;
    int32_t begin = 0;
    int32_t end = 0;
};

// A target point with its position, in the order of the cell table's pairs.
struct CellPoint {
    double position[3];
    int32_t index;
};

// Target points by cell: (key, point) pairs sorted by key, points of one key
// ascending, the key of a cell mixing the key of its block of 4 x 4 x 4 cells
// with the cell's index in the block, (x & 3) << 4 | (y & 3) << 2 | (z & 3),
// which its low six bits hold; the points with their positions in pair order,
// so that a cell's targets are read from one stretch of memory; the cells in
// an open-addressing table of a power of two slots, placed by the top bits of
// their keys; and a filter word per hash of block keys, a bit per cell index,
// which rules most empty cells out before the table is read.
struct CellTable {
    TrackedVector<std::pair<uint64_t, int32_t>> pairs;
    // The pairs by bucket while they are sorted.
    TrackedVector<std::pair<uint64_t, int32_t>> bucketed;
    UnfilledVector<CellPoint> points;
    UnfilledVector<CellSlot> slots;
    int32_t slotShift = 64;
    TrackedVector<uint64_t> occupied;
    int32_t occupiedShift = 64;
};

struct FuseScratch {
    FuseScratch();

    ElementGroup querySelection;
    ElementGroup targetSelection;
    ElementGroup searchSelection;
    TrackedVector<int32_t> bestTarget;    // -1 = none
    TrackedVector<int32_t> parent;        // union-find
    TrackedVector<int32_t> destination;   // fuse destination, identity at the start
    TrackedVector<int32_t> clusterIndex;  // -1 = in no cluster
    TrackedVector<int32_t> clusterOffsets;
    TrackedVector<int32_t> clusterMembers;
    TrackedVector<int32_t> finalTarget;  // -1 = not snapped
    TrackedVector<int32_t> rootCluster;
    TrackedVector<int32_t> rootSize;
    TrackedVector<int32_t> gridPoints;
    TrackedVector<TrackedString> mergeStrings;
    TrackedVector<uint8_t> snapped;
    CellTable cells;
    TrackedVector<double> queryPositions;              // 3 per point
    TrackedVector<double> targetPositions;             // 3 per target point
    TrackedVector<TrackedVector<int32_t>> candidates;  // per block of 1024 query points
    TrackedVector<uint8_t> deferredBlocks;             // a block over its budget, picked at pick time
    TrackedVector<int32_t> candidateCounts;
    TrackedVector<double> gridPositions;  // 3 per point
    // Representative per target point, then the positions of the string merge.
    TrackedVector<int32_t> representatives;
    TrackedVector<uint8_t> used;
    TrackedVector<uint8_t> degenerate;
    SubsetPlan plan;
    TrackedVector<float> normals;
    normals::NormalScratch normalScratch;
};

}  // namespace zv::geo::cleanup
