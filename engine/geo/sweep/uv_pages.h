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

// Plain stores into pages that makePagesPrivate prepared, the current
// page kept between stores; the caller marks the values modified.
template <class T>
class PrivateWriter {
public:
    explicit PrivateWriter(PageAttribute<T>& values) : values_(values), tuple_(values.tupleSize()) {}

    void set(int64_t e, int64_t c, T v) {
        const int64_t page = e >> kPageShift;
        if (page != page_) {
            page_ = page;
            data_ = PageAttribute<T>::pageValues(values_.slot(page));
        }
        data_[(e & kPageMask) * tuple_ + c] = v;
    }

private:
    PageAttribute<T>& values_;
    int64_t tuple_;
    int64_t page_ = -1;
    T* data_ = nullptr;
};

// The pages of a float or double uv; an attribute of another storage, or
// none, is left alone.
void prepareUvPages(Attribute* uv, int64_t count);

}  // namespace zv::geo::sweep
