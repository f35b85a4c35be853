#pragma once
// Page-by-page writes of a chain's new point attributes, one task per range
// of whole pages, storing what element-by-element writes would store.
#include <cstdint>
#include <type_traits>
#include <variant>

#include "core/attribute.h"
#include "core/page_attribute.h"
#include "core/page_slot.h"

namespace zv::geo::deform {

inline PageAttribute<int>& intValues(Attribute* attribute) {
    return std::get<PageAttribute<int>>(attribute->values);
}

inline PageAttribute<float>& floatValues(Attribute* attribute) {
    return std::get<PageAttribute<float>>(attribute->values);
}

// Elements [first, last) of a store that holds only zeros, first on a page
// start, each tuple written by value(k, tuple) in ascending k. Zeros ahead
// of a page's first non-zero value are stored as +0: element writes leave a
// zero page untouched until a value differs from 0.
template <class T, class Value>
void writeEach(PageAttribute<T>& store, int64_t first, int64_t last, Value&& value) {
    const int32_t t = store.tupleSize();
    store.writePageRange(first, last, [&](int64_t b, int64_t e, T* values) {
        for (int64_t k = b; k < e; ++k) {
            value(k, values + (k & kPageMask) * t);
        }
        if constexpr (std::is_floating_point_v<T>) {
            if ((b & kPageMask) == 0) {
                for (int64_t i = 0; i < (e - b) * t && values[i] == T(0); ++i) {
                    values[i] = T(0);
                }
            }
        }
    });
}

}  // namespace zv::geo::deform
