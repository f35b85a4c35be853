#pragma once
// The key order of a joined record's control points, which come out of the
// joining nearly sorted.
#include <cstddef>

#include "core/memory_tracker.h"
#include "geo/curve/join_scratch.h"

namespace zv::geo::curve {

// Stable ascending keys of order[first, last): ties keep their order. Only
// the points of a refinement and the wrap points are out of place, so each
// entry is searched for among the few it passes.
void sortByKey(TrackedVector<KeyedControlPoint>& order, std::size_t first, std::size_t last);

}  // namespace zv::geo::curve
