#pragma once

// Reading a paged store element by element in mostly increasing order: the
// values of the page last read are kept at hand, so that only a change of
// page looks up its slot.

#include <cstdint>

#include "core/page_attribute.h"

namespace zv::geo::skin {

template <class S>
class PageReader {
public:
    explicit PageReader(const PageAttribute<S>& store) : store_(store), size_(store.tupleSize()) {}

    S get(int64_t i, int64_t c) {
        if ((i >> kPageShift) != page_) {
            page_ = i >> kPageShift;
            const PageSlot& s = store_.slot(page_);
            values_ = isConstantSlot(s) ? nullptr : PageAttribute<S>::pageValues(s);
        }
        return values_ ? values_[(i & kPageMask) * size_ + c] : store_.get(i, c);
    }

private:
    const PageAttribute<S>& store_;
    int64_t size_;
    int64_t page_ = -1;
    const S* values_ = nullptr;
};

}  // namespace zv::geo::skin
