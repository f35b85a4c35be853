#pragma once
// Making every page of an output attribute a private data page, so that
// parallel writers can store into it without copying pages.
#include <algorithm>
#include <cstdint>

#include "core/attribute.h"
#include "core/page_attribute.h"

namespace zv::geo::sweep {

// Over elements [0, count): constant pages expanded, shared pages copied,
// the data id renewed.
template <class T>
void makePagesPrivate(PageAttribute<T>& values, int64_t count) {
    const int64_t size = values.size();
    parallelForPages(std::min(size, count), [&](int64_t lo, int64_t hi) {
        if (lo >= hi) {
            return;
        }
        values.renewDataId();
        for (int64_t p = lo >> kPageShift; (p << kPageShift) < hi; ++p) {
            values.prepareRangeWrite(values.slot(p), false);
        }
    });
}

// A plain store into a page that makePagesPrivate prepared; the caller
// marks the values modified.
template <class T>
void storePrivate(PageAttribute<T>& values, int64_t e, int64_t c, T v) {
    PageAttribute<T>::pageValues(values.slot(e >> kPageShift))[(e & kPageMask) * values.tupleSize() + c] = v;
}

// The pages of a float or double uv; an attribute of another storage, or
// none, is left alone.
void prepareUvPages(Attribute* uv, int64_t count);

}  // namespace zv::geo::sweep
