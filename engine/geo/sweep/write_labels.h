#pragma once
// The integer label attributes and the end-caps group a sweep adds to its
// output.
#include <array>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/sweep/settings.h"
#include "geo/sweep/sweep_scratch.h"

namespace zv::geo::sweep {

// The name of each label; empty for one not asked for.
struct LabelRequest {
    // By PointLabel: row, column, curve number, cross-section number.
    std::array<TrackedString, 4> pointLabels;
    // Row, then column.
    std::array<TrackedString, 2> primitiveLabels;
    bool endCaps = false;
    TrackedString endCapsGroup;
};

// Each label whose name is a valid attribute name becomes an integer
// attribute, every element -1 before the label is written; a point label
// named "P" goes into component 0 of the positions the same way. Then the
// end-caps group when asked for.
void writeLabels(Detail& out, const Settings& settings, const LabelRequest& request, const Scratch& scratch);

}  // namespace zv::geo::sweep
