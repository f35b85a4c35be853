#pragma once

// Page loops between an attribute's value pages and element-major rows:
// each page is resolved once, constant pages broadcast their tuple, and
// every page written is made private first.

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <variant>

#include "core/attribute.h"
#include "core/page_attribute.h"
#include "core/page_values.h"

namespace zv::geo::smooth {

// Components 0 to width - 1 of elements [0, count) into out, element i at
// out + i * stride. Elements beyond the attribute's size are not touched.
inline void readRows(const Attribute& a, int64_t count, int64_t width, double* out, int64_t stride) {
    std::visit(
        [&](const auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            const int64_t n = std::min(count, store.size());
            const int32_t t = store.tupleSize();
            const int64_t w = std::min<int64_t>(width, t);
            parallelForPages(n, [&](int64_t first, int64_t last) {
                for (int64_t b = first; b < last;) {
                    const int64_t e = std::min(last, (b & ~kPageMask) + kPageSize);
                    const PageSlot& slot = store.slot(b >> kPageShift);
                    if (isConstantSlot(slot)) {
                        for (int64_t c = 0; c < w; ++c) {
                            const double v = static_cast<double>(store.constantComponent(slot, c, t));
                            for (int64_t i = b; i < e; ++i) {
                                out[i * stride + c] = v;
                            }
                        }
                    } else {
                        const T* values = store.pageValues(slot);
                        for (int64_t i = b; i < e; ++i) {
                            const T* row = values + (i & kPageMask) * t;
                            for (int64_t c = 0; c < w; ++c) {
                                out[i * stride + c] = static_cast<double>(row[c]);
                            }
                        }
                    }
                    b = e;
                }
            });
        },
        a.values);
}

// For each element i of [0, count) whose row(i) is not null, components 0
// to width - 1 become row(i)[c], converted to the attribute's storage. The
// attribute takes a fresh data id first, and every page of the range is
// made private whether or not an element of it changes.
template <class Row>
void writeRows(Attribute& a, int64_t count, int64_t width, Row&& row) {
    std::visit(
        [&](auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            const int64_t n = std::min(count, store.size());
            if (n < 1) {
                return;
            }
            store.renewDataId();
            const int32_t t = store.tupleSize();
            const int64_t w = std::min<int64_t>(width, t);
            parallelForPages(n, [&](int64_t first, int64_t last) {
                for (int64_t b = first; b < last;) {
                    const int64_t e = std::min(last, (b & ~kPageMask) + kPageSize);
                    PageSlot& slot = store.slot(b >> kPageShift);
                    store.prepareRangeWrite(slot, false);
                    T* values = store.pageValues(slot);
                    for (int64_t i = b; i < e; ++i) {
                        const auto* source = row(i);
                        if (!source) {
                            continue;
                        }
                        T* target = values + (i & kPageMask) * t;
                        for (int64_t c = 0; c < w; ++c) {
                            target[c] = fromDouble<T>(static_cast<double>(source[c]));
                        }
                    }
                    b = e;
                }
            });
        },
        a.values);
}

}  // namespace zv::geo::smooth
