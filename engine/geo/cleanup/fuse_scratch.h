#pragma once

// The working set of one fuse node: selections and per-point tables kept
// with their capacity between cooks. Every cook resizes and refills what it
// reads.

#include <cstdint>
#include <utility>

#include "core/element_group.h"
#include "core/index_hash_map.h"
#include "core/memory_tracker.h"
#include "core/subset_plan.h"
#include "geo/normals/normals.h"

namespace zv::geo::cleanup {

// Target points by cell: (cell key, point) pairs sorted by key, points of
// one key ascending; each key's pairs [begin, end) as end << 32 | begin; and
// a bit per hash of the occupied keys, which rules most empty cells out
// before the map is read.
struct CellTable {
    TrackedVector<std::pair<uint64_t, int32_t>> pairs;
    IndexHashMap pairRange;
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
    TrackedVector<double> mergeValues;
    TrackedVector<double> mergeResult;
    TrackedVector<int32_t> mergePicks;
    // Representative per target point, then the positions of the string merge.
    TrackedVector<int32_t> representatives;
    TrackedVector<uint8_t> used;
    TrackedVector<uint8_t> degenerate;
    SubsetPlan plan;
    TrackedVector<float> normals;
    NormalScratch normalScratch;
};

}  // namespace zv::geo::cleanup
