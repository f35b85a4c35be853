#pragma once

// What the skin operator keeps from one cook to the next: its lists, the
// plan of its output base and its converted sources, emptied and refilled
// by every cook so that their storage is reused.

#include <cstdint>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "core/subset_plan.h"
#include "core/unfilled_vector.h"

namespace zv::geo::skin {

struct SkinScratch {
    explicit SkinScratch(StringsTable* strings)
        : strings(strings), selection(strings, {}, AttributeOwner::Primitive, 0, false, false) {}
    SkinScratch(const SkinScratch&) = delete;
    SkinScratch& operator=(const SkinScratch&) = delete;

    // The table of the converted sources and the working details.
    StringsTable* strings;

    // U and V cross sections, primitive numbers of their sources, in
    // selection order.
    TrackedVector<int32_t> uPrims;
    TrackedVector<int32_t> vPrims;
    // Each an ordered list of U cross sections skinned into one grid.
    TrackedVector<TrackedVector<int32_t>> sets;
    // Per primitive of input 0: 1 when the skin consumes it.
    TrackedVector<char> skinnedPrims;
    SubsetPlan plan;
    // The inputs with their curves turned into polygons, when they had any.
    TrackedPtr<Detail> uSource;
    TrackedPtr<Detail> vSource;
    ElementGroup selection;
    TrackedVector<double> attribDefaults;
    UnfilledVector<double> blendValues;
    // Running sums of the grids' new points, vertices and primitives.
    TrackedVector<long long> pointOffsets;
    TrackedVector<long long> vertexOffsets;
    TrackedVector<long long> primOffsets;
};

}  // namespace zv::geo::skin
