#pragma once

// Candidate lists of (key, index) pairs, ordered ascending by key with ties
// by the smaller index; NaN keys come after every number.

#include <cmath>
#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::fracture {

struct KeyIndex {
    double key;
    int32_t index;
};

inline bool keyIndexLess(const KeyIndex& a, const KeyIndex& b) {
    const bool aNan = std::isnan(a.key);
    const bool bNan = std::isnan(b.key);
    if (aNan != bNan) {
        return bNan;
    }
    if (!aNan && a.key != b.key) {
        return a.key < b.key;
    }
    return a.index < b.index;
}

void sortKeyIndex(TrackedVector<KeyIndex>& list);

}  // namespace zv::geo::fracture
