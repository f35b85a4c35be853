#pragma once

// Page-parallel writes into point attribute pages: each range renews the
// data id and makes its pages private (old values kept) before its body runs.

#include <algorithm>
#include <cstdint>

#include "core/page_attribute.h"

namespace zv::geo::ray {

template <class T, class Body>
void writePointPages(PageAttribute<T>& store, int64_t pointCount, Body&& body) {
    const int64_t n = std::min(pointCount, store.size());
    parallelForPages(n, [&](int64_t first, int64_t last) {
        store.renewDataId();
        for (int64_t page = first >> kPageShift; page <= (last - 1) >> kPageShift; ++page) {
            store.prepareRangeWrite(store.slot(page), false);
        }
        body(first, last);
    });
}

// The tuple of element p on a private data page.
template <class T>
T* privateTuple(PageAttribute<T>& store, int64_t p) {
    return PageAttribute<T>::pageValues(store.slot(p >> kPageShift)) + (p & kPageMask) * store.tupleSize();
}

}  // namespace zv::geo::ray
