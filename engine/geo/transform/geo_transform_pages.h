#pragma once

// Read-modify-write access to the pages of a paged store, for the routines
// that move values in place (translations and matrix transforms).

#include <algorithm>
#include <cstdint>

#include "core/page_attribute.h"
#include "core/page_slot.h"

namespace zv::geo {

// Calls body(begin, end, values) for the part [begin, end) of [first, last)
// on each page, after making that page private with its values kept;
// values is the page's data (component c of element i at
// (i & 1023) * tupleSize + c). The range is clamped to the store's size and
// the data id renewed when it is not empty.
template <class T, class Body>
void modifyPageRange(PageAttribute<T>& store, int64_t first, int64_t last, Body&& body) {
    first = std::max<int64_t>(first, 0);
    last = std::min(last, store.size());
    if (first >= last) {
        return;
    }
    store.renewDataId();
    for (int64_t b = first; b < last;) {
        const int64_t e = std::min(last, (b & ~kPageMask) + kPageSize);
        PageSlot& s = store.slot(b >> kPageShift);
        store.prepareRangeWrite(s, false);
        body(b, e, PageAttribute<T>::pageValues(s));
        b = e;
    }
}

}  // namespace zv::geo
