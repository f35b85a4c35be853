#pragma once

// The input elements each element of a wire output takes its attribute
// values and group memberships from: a kept element from its input element,
// a wire point from the input points it was built from, wire vertices and
// primitives from nothing.

#include <algorithm>
#include <cstdint>

#include "core/element_source.h"
#include "geo/wire/poly_wire_scratch.h"

namespace zv::geo::wire {

// Elements [0, kept.size()) from the listed input elements, the rest from
// nothing.
struct KeptSource {
    const TrackedVector<int32_t>& kept;

    ElementSource operator()(int64_t i) const {
        return i < static_cast<int64_t>(kept.size()) ? singleSource(kept[static_cast<std::size_t>(i)])
                                                     : ElementSource{};
    }
};

// Kept points from themselves, wire points from their tube batch's sources.
struct WirePointSource {
    const PolyWireScratch& s;

    ElementSource operator()(int64_t i) const {
        const auto kept = static_cast<int64_t>(s.keptPoints.size());
        if (i < kept) {
            return singleSource(s.keptPoints[static_cast<std::size_t>(i)]);
        }
        const int64_t x = i - kept;
        const auto* begin = s.batchPointStart.data();
        const auto* end = begin + s.batchPointStart.size();
        const auto b = static_cast<std::size_t>(std::upper_bound(begin, end, x) - begin - 1);
        return s.batches[b].pointSources[static_cast<std::size_t>(x - s.batchPointStart[b])];
    }
};

struct DetailSource {
    ElementSource operator()(int64_t) const { return singleSource(0); }
};

}  // namespace zv::geo::wire
