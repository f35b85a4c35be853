#pragma once

// Candidate lists of (key, index) pairs, ordered ascending by key with ties
// by the smaller index; NaN keys come after every number.

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::fracture {

struct KeyIndex {
    double key;
    int32_t index;
};

bool keyIndexLess(const KeyIndex& a, const KeyIndex& b);

void sortKeyIndex(TrackedVector<KeyIndex>& list);

}  // namespace zv::geo::fracture
