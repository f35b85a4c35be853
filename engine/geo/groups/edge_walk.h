#pragma once

// Walks over the edges of an edge group that look at the stop between
// stretches of the group's list, so that the walk itself pays nothing per
// edge.

#include <algorithm>
#include <cstdint>

#include "core/cook_stop_work.h"
#include "core/edge_group.h"

namespace zv::geo::groups {

// fn(a, b) for every live edge of group in list order, as forEachEdge
// calls it; fn must leave group's list as it is.
template <class Fn>
void forEachEdgeLooking(const EdgeGroup& group, const CookStop& stop, Fn&& fn) {
    const TrackedVector<EdgeGroup::Edge>& edges = group.edges();
    const auto n = static_cast<int64_t>(edges.size());
    for (int64_t first = 0; first < n; first += kStopStretch) {
        checkStretch(stop, first);
        const int64_t last = std::min(n, first + kStopStretch);
        for (int64_t i = first; i < last; ++i) {
            const EdgeGroup::Edge& e = edges[static_cast<std::size_t>(i)];
            if (e.a >= 0) {
                fn(e.a, e.b);
            }
        }
    }
}

}  // namespace zv::geo::groups
