#pragma once

// The union-find forest of piece labelling and the numbering of its roots.

#include <cstdint>
#include <numeric>

#include "core/memory_tracker.h"

namespace zv::geo::groups {

inline void resetForest(TrackedVector<int32_t>& parent, int64_t n) {
    parent.resize(static_cast<std::size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
}

// The root of x, with path halving.
inline int32_t findRoot(TrackedVector<int32_t>& parent, int32_t x) {
    while (parent[x] != x) {
        parent[x] = parent[parent[x]];
        x = parent[x];
    }
    return x;
}

// The root of b goes under the root of a.
inline void linkRoots(TrackedVector<int32_t>& parent, int32_t a, int32_t b) {
    const int32_t ra = findRoot(parent, a);
    const int32_t rb = findRoot(parent, b);
    if (ra != rb) {
        parent[rb] = ra;
    }
}

// rootNumber over the domain: -1, then the next piece number for every root
// that inRange accepts, in ascending index order.
template <class InRange>
void numberRoots(TrackedVector<int32_t>& parent, TrackedVector<int32_t>& rootNumber, InRange&& inRange) {
    rootNumber.assign(parent.size(), -1);
    int32_t next = 0;
    const auto n = static_cast<int32_t>(parent.size());
    for (int32_t i = 0; i < n; ++i) {
        if (inRange(i) && findRoot(parent, i) == i) {
            rootNumber[i] = next++;
        }
    }
}

}  // namespace zv::geo::groups
