#pragma once

// The input elements that the primitives and the detail of a fit's output
// take their attribute values and group memberships from: output primitive
// i below the kept count copies kept primitive i, a fitted curve takes
// nothing; the detail copies the input's.

#include <cstddef>
#include <cstdint>

#include "core/element_source.h"
#include "core/memory_tracker.h"

namespace zv::geo::fit {

struct FitPrimitiveSource {
    const TrackedVector<int64_t>& keptPrimitives;

    ElementSource operator()(int64_t i) const {
        const auto kept = static_cast<int64_t>(keptPrimitives.size());
        return i < kept ? singleSource(keptPrimitives[static_cast<std::size_t>(i)]) : ElementSource{};
    }
};

struct FitDetailSource {
    ElementSource operator()(int64_t i) const { return singleSource(i); }
};

}  // namespace zv::geo::fit
