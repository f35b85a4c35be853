#pragma once

// Component 0 of a run of elements of an integer store, each page's slot
// resolved once: the reads of the corner tables that group corners by
// point.

#include <algorithm>
#include <cstdint>

#include "core/page_attribute.h"

namespace zv::geo::topology {

// fn(i, value) for every element i of [first, last), value being its
// component 0.
template <class Fn>
void forPageValues(const PageAttribute<long long>& store, int64_t first, int64_t last, Fn&& fn) {
    const int64_t t = store.tupleSize();
    for (int64_t begin = first; begin < last;) {
        const int64_t end = std::min(last, (begin & ~kPageMask) + kPageSize);
        const PageSlot& s = store.slot(begin >> kPageShift);
        if (isConstantSlot(s)) {
            const long long value = PageAttribute<long long>::constantComponent(s, 0, store.tupleSize());
            for (int64_t i = begin; i < end; ++i) {
                fn(i, value);
            }
        } else {
            const long long* values = PageAttribute<long long>::pageValues(s);
            for (int64_t i = begin; i < end; ++i) {
                fn(i, values[(i & kPageMask) * t]);
            }
        }
        begin = end;
    }
}

}  // namespace zv::geo::topology
