#pragma once

// Edge groups carried onto an output whose points are some of the input's.

#include <cstddef>
#include <cstdint>

#include "core/detail.h"
#include "core/valid_name.h"

namespace zv::geo::groups {

// Every edge group of in under a valid name that out does not have yet, with
// the edges whose two points pointMap keeps (index >= 0) and that
// keepEdge(a, b) accepts, renumbered through pointMap.
template <class PointMap, class KeepEdge>
void carryEdgeGroups(Detail& out, const Detail& in, const PointMap& pointMap, const KeepEdge& keepEdge) {
    const StringsTable* strings = in.edgeGroups.strings;
    const auto pointCount = static_cast<int64_t>(pointMap.size());
    TrackedString name;
    for (const TrackedPtr<EdgeGroup>& group : in.edgeGroups.live) {
        name.clear();
        if (!strings || !strings->get(group->nameId(), name) || !isValidName(name) ||
            out.edgeGroups.find(name)) {
            continue;
        }
        EdgeGroup* made = out.edgeGroups.create(name, group->internal());
        if (!made) {
            continue;
        }
        group->forEachEdge([&](int64_t a, int64_t b) {
            if (a < 0 || b < 0 || a >= pointCount || b >= pointCount) {
                return;
            }
            const int64_t na = pointMap[static_cast<std::size_t>(a)];
            const int64_t nb = pointMap[static_cast<std::size_t>(b)];
            if (na >= 0 && nb >= 0 && keepEdge(a, b)) {
                made->add(na, nb);
            }
        });
    }
}

}  // namespace zv::geo::groups
