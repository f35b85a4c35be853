#include "geo/fracture/key_order.h"

#include <algorithm>
#include <cmath>

namespace zv::geo::fracture {

bool keyIndexLess(const KeyIndex& a, const KeyIndex& b) {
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

void sortKeyIndex(TrackedVector<KeyIndex>& list) {
    std::sort(list.begin(), list.end(), keyIndexLess);
}

}  // namespace zv::geo::fracture
