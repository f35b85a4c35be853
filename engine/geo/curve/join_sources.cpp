/*
 * Reduces the weighted source list of a blended control point to the few sources an output element
 * can store, keeping the heaviest and preserving the weight sum.
 */
#include "geo/curve/join_sources.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zv::geo::curve {

ElementSource toElementSource(const BlendedCV& cv) {
    ElementSource out;
    out.indices[0] = out.indices[1] = out.indices[2] = out.indices[3] = -1;
    // The clamp keeps the loops below inside the slot arrays; without sources the result keeps its
    // -1 indices.
    const int32_t s = std::clamp(cv.count, 0, kBlendSlots);
    if (s == 0) {
        return out;
    }
    std::array<int32_t, kBlendSlots> slots{};
    double total = 0.0;
    for (int32_t j = 0; j < s; ++j) {
        slots[static_cast<std::size_t>(j)] = j;
        total += cv.weights[static_cast<std::size_t>(j)];
    }
    const auto magnitude = [&](int32_t slot) {
        return std::fabs(cv.weights[static_cast<std::size_t>(slot)]);
    };
    // Insertion sort: stable, and at most 16 slots.
    for (std::size_t j = 1; j < static_cast<std::size_t>(s); ++j) {
        const int32_t slot = slots[j];
        std::size_t i = j;
        // The strict comparison leaves equal magnitudes in slot order, so the choice among ties is
        // deterministic.
        for (; i > 0 && magnitude(slots[i - 1]) < magnitude(slot); --i) {
            slots[i] = slots[i - 1];
        }
        slots[i] = slot;
    }
    const int32_t taken = std::min(s, ElementSource::kMaxSources);
    double kept = 0.0;
    for (int32_t j = 0; j < taken; ++j) {
        const auto slot = static_cast<std::size_t>(slots[static_cast<std::size_t>(j)]);
        out.indices[j] = cv.sources[slot];
        out.weights[j] = static_cast<float>(cv.weights[slot]);
        kept += cv.weights[slot];
    }
    out.count = taken;
    // Weights can cancel, so a kept sum of zero skips the division. With 0.4, 0.2, 0.2, 0.1, 0.1
    // and four kept, the sum is 0.9 and 0.4 becomes about 0.444.
    if (s > ElementSource::kMaxSources && kept != 0.0) {
        for (int32_t j = 0; j < taken; ++j) {
            out.weights[j] = static_cast<float>(static_cast<double>(out.weights[j]) * total / kept);
        }
    }
    return out;
}

}  // namespace zv::geo::curve
