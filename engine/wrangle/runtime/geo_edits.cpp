/*
 * Keeps the edit log reusable between batches and gives each attribute or group name one index,
 * found through a hash map that trails the names list.
 */
#include "wrangle/runtime/geo_edits.h"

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
    nameIds_.clear();
    indexed_ = 0;
    if (counted_) {
        std::fill(&added_[0][0], &added_[0][0] + 3 * 1024, 0);
        counted_ = false;
    }
}

int32_t GeoEdits::nameIndex(std::string_view name) {
    // A list that shrank behind the index (moved from, cleared) is indexed again.
    if (names.size() < indexed_) {
        // The map may describe names that are gone, so it is rebuilt from the start.
        nameIds_.clear();
        indexed_ = 0;
    }
    for (; indexed_ < names.size(); ++indexed_) {
        // try_emplace keeps an existing entry, so a duplicate name resolves to its first index.
        nameIds_.try_emplace(names[indexed_], static_cast<int32_t>(indexed_));
    }
    if (const auto it = nameIds_.find(name); it != nameIds_.end()) {
        return it->second;
    }
    const auto index = static_cast<int32_t>(names.size());
    names.emplace_back(name);
    nameIds_.try_emplace(names.back(), index);
    indexed_ = names.size();
    return index;
}

// Primitive and vertex swap numbers between the two schemes; unknown classes become points.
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
