#pragma once

// How a new element is made from up to four existing elements of the same
// owner: their indices and weights, and which of them supplies the values
// that cannot be blended.

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo {

struct ElementSource {
    static constexpr int32_t kMaxSources = 4;

    // Only the first count entries are used.
    int64_t indices[kMaxSources] = {};
    // Used as given: not normalised, zero allowed.
    float weights[kMaxSources] = {};
    // 0 to 4; 0 means the element has no source.
    int32_t count = 0;
    // Position of the source whose values are copied where blending is not
    // defined; anything outside [0, count) means the heaviest source.
    int32_t copySlot = -1;
};

// Entry i describes element i of the destination owner.
using ElementSources = TrackedVector<ElementSource>;

// One source element, weight 1.
inline ElementSource singleSource(int64_t index) noexcept {
    ElementSource s;
    s.indices[0] = index;
    s.indices[1] = s.indices[2] = s.indices[3] = -1;
    s.weights[0] = 1.0f;
    s.count = 1;
    return s;
}

// The number of used sources, count limited to [0, 4].
inline int32_t usedSources(const ElementSource& s) noexcept {
    return s.count < 0 ? 0 : (s.count > ElementSource::kMaxSources ? ElementSource::kMaxSources : s.count);
}

// Position of the source whose values an element copies, or -1 without one.
// A valid copySlot is honoured only where values are not blended; otherwise
// the only source, or the first of the heaviest (a NaN weight never wins).
inline int32_t chosenSource(const ElementSource& s, bool blendable) noexcept {
    const int32_t count = usedSources(s);
    if (!blendable && s.copySlot >= 0 && s.copySlot < count) {
        return s.copySlot;
    }
    if (count == 0) {
        return -1;
    }
    int32_t best = 0;
    for (int32_t k = 1; k < count; ++k) {
        if (s.weights[k] > s.weights[best]) {
            best = k;
        }
    }
    return best;
}

}  // namespace zv::geo
