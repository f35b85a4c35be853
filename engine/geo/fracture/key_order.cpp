/*
 * Sorts candidates in place; the index tie-break makes the result independent of std::sort's
 * instability.
 */
#include "geo/fracture/key_order.h"

#include <algorithm>

namespace zv::geo::fracture {

void sortKeyIndex(TrackedVector<KeyIndex>& list) {
    std::sort(list.begin(), list.end(),
              [](const KeyIndex& a, const KeyIndex& b) { return keyIndexLess(a, b); });
}

}  // namespace zv::geo::fracture
