/*
 * Resets the recorded edits, numbers names and maps class codes to owner codes.
 */
#include "wrangle/geo_edits.h"

#include <algorithm>

namespace zv::wrangle {

void GeoEdits::clear() {
    writes.clear();
    attribAdds.clear();
    values.clear();
    stringValues.clear();
    names.clear();
    pointAdds.clear();
    primAdds.clear();
    vertexAdds.clear();
    removals.clear();
    std::fill(&added[0][0], &added[0][0] + 3 * 1024, 0);
}

// Equal names share one index, found by linear search; clear() empties the list, so earlier
// indices no longer hold.
int32_t GeoEdits::nameIndex(std::string_view name) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (std::string_view(names[i]) == name) {
            return static_cast<int32_t>(i);
        }
    }
    names.emplace_back(name);
    return static_cast<int32_t>(names.size() - 1);
}

// Swaps 1 and 2, keeps 3 and turns any other class into 0.
uint8_t ownerOfClass(int32_t cls) {
    switch (cls) {
        case 1:
            return 2;
        case 2:
            return 1;
        case 3:
            return 3;
        default:
            return 0;
    }
}

}  // namespace zv::wrangle
