// The executor's strings: a string value in a register is an index here.
#pragma once

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::wrangle {

class StringPool {
public:
    // The string at index, or a shared empty string for an index outside the pool.
    const TrackedString& get(int32_t index) const {
        static const TrackedString empty;
        return index >= 0 && static_cast<size_t>(index) < items.size() ? items[index] : empty;
    }
    size_t size() const { return items.size(); }

    TrackedVector<TrackedString> items;
};

}  // namespace zv::wrangle
