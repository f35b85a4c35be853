#pragma once
// Page-by-page writes of a chain's new point attributes, one task per range
// of whole pages, storing what element-by-element writes would store.
#include <algorithm>
#include <cstdint>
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

// Elements [first, last) of a store, first on a page start, each tuple
// written by value(k, tuple) in ascending k. On a new store of zero
// defaults the pages end as element writes leave them, which store nothing
// until a value differs from 0: a page of zeros stays constant, and zeros
// ahead of a page's first non-zero value stay +0.
template <class T, class Value>
void writeEach(PageAttribute<T>& store, int64_t first, int64_t last, Value&& value) {
    const int32_t t = store.tupleSize();
    const bool zeroDefaults =
        std::all_of(store.defaults().begin(), store.defaults().end(), [](T v) { return v == T(0); });
    for (int64_t b = first; b < last;) {
        const int64_t e = std::min({(b | kPageMask) + 1, last, store.size()});
        if (e <= b) {
            return;
        }
        bool zeros = false;
        store.writePageRange(b, e, [&](int64_t pb, int64_t pe, T* values) {
            for (int64_t k = pb; k < pe; ++k) {
                value(k, values + (k & kPageMask) * t);
            }
            if ((pb & kPageMask) != 0) {
                return;
            }
            int64_t i = 0;
            while (i < (pe - pb) * t && values[i] == T(0)) {
                values[i++] = T(0);
            }
            zeros = i == (pe - pb) * t;
        });
        if (zeros && zeroDefaults && e == std::min(b + kPageSize, store.size())) {
            PageAttribute<T>::setPageConstant(store.slot(b >> kPageShift), store.defaults().data(), t);
        }
        b = e;
    }
}

}  // namespace zv::geo::deform
