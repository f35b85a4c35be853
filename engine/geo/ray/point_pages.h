#pragma once

// Page-parallel writes into point attribute pages: each range renews the
// data id and makes its pages private (old values kept) before its body runs.

#include <algorithm>
#include <cstdint>

#include "core/page_attribute.h"

namespace zv::geo::ray {

// whole(begin, end) tells that body writes every component of elements
// [begin, end), a page's elements: that page's old values are not kept.
template <class T, class Whole, class Body>
void writePointPages(PageAttribute<T>& store, int64_t pointCount, Whole&& whole, Body&& body) {
    const int64_t n = std::min(pointCount, store.size());
    parallelForPages(n, [&](int64_t first, int64_t last) {
        store.renewDataId();
        for (int64_t page = first >> kPageShift; page <= (last - 1) >> kPageShift; ++page) {
            const int64_t begin = page << kPageShift;
            const int64_t end = std::min(begin + kPageSize, store.size());
            store.prepareRangeWrite(store.slot(page), end <= last && whole(begin, end));
        }
        body(first, last);
    });
}

template <class T, class Body>
void writePointPages(PageAttribute<T>& store, int64_t pointCount, Body&& body) {
    writePointPages(
        store, pointCount, [](int64_t, int64_t) { return false; }, body);
}

// The tuple of element p on a private data page.
template <class T>
T* privateTuple(PageAttribute<T>& store, int64_t p) {
    return PageAttribute<T>::pageValues(store.slot(p >> kPageShift)) + (p & kPageMask) * store.tupleSize();
}

}  // namespace zv::geo::ray
