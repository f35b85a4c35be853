#pragma once
// Choosing the cross section of a backbone element by attribute: the
// backbone attribute and, when the cross sections carry a primitive
// attribute of the same name, a map from its values to their primitives.
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"

namespace zv::geo::sweep {

template <class K>
using FirstWinsMap = std::unordered_map<K, int32_t, std::hash<K>, std::equal_to<K>,
                                        TrackingAllocator<std::pair<const K, int32_t>>>;

struct OrderAttrib {
    const Attribute* valueAttrib = nullptr;
    const Attribute* stringAttrib = nullptr;
    int32_t owner = 3;
    bool found = false;
    bool mapped = false;
    FirstWinsMap<int64_t> valueMap;
    FirstWinsMap<int32_t> stringMap;

    // Empties the maps and clears the flags and attributes.
    void reset();
    // The cross-section primitive of backbone element e (a point, vertex,
    // primitive or 0, by owner), -1 for none. crossGroup is the filtering
    // cross-section selection or null; crossCount the cross-section
    // primitive count.
    int64_t lookup(int64_t e, const ElementGroup* crossGroup, int64_t crossCount) const;
};

// Resets and builds the look-up for the attribute name of the backbones,
// over the selected cross sections in list order; false when the backbones
// have no usable attribute of that name (the copy order then falls back to
// cycling per vertex).
bool buildOrderAttrib(OrderAttrib& order, std::string_view name, const Detail& backbones,
                      const Detail& crossSections, const TrackedVector<int32_t>& crossList);

}  // namespace zv::geo::sweep
