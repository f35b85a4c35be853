/*
 * Moves values between paged attribute storage and flat arrays, a page or part of a page at a
 * time. A slot is either constant, with one tuple standing for the whole page, or points to values
 * that other slots may share by reference count. Writing therefore needs a page of the slot's own
 * first, while reading handles both forms as they are.
 */
#include "core/page_attribute.h"

namespace zv::geo {

// Leaves the slot with a page that no other slot shares. With whole set, the caller must write
// every value of the page, since the old ones are not carried over.
template <PageValue T>
void PageAttribute<T>::prepareRangeWrite(PageSlot& s, bool whole) {
    const int64_t elements = pageElements();
    if (isConstantSlot(s)) {
        if (!whole) {
            expandConstantPage(s, elements, tupleSize_);
            return;
        }
        const PageSlot page = allocatePage(elements, tupleSize_);
        // A constant slot has a reference to give back only when tuples of this size live in
        // blocks and its word is not 1.
        if (blockTuples(tupleSize_) && s.word != 1) {
            releaseSlot(s);
        }
        s = page;
        return;
    }
    // A count of one allows writing in place; the acquire load keeps the writes that follow from
    // moving ahead of this check.
    if (slotCount(s)->load(std::memory_order_acquire) == 1) {
        return;
    }
    if (!whole) {
        unsharePage(s, elements, tupleSize_);
        return;
    }
    // Allocating before releasing leaves the slot on its old page if the allocation throws.
    const PageSlot page = allocatePage(elements, tupleSize_);
    releaseSlot(s);
    s = page;
}

// Pages are half-open and cut to both n and the size: with 1024-element pages, n 1500 and size
// 3000, pages 1 to 2 store elements 1024 to 1499.
template <PageValue T>
void PageAttribute<T>::storeVec3Pages(const float* triples, int64_t n, int64_t firstPage, int64_t endPage)
    requires std::same_as<T, float>
{
    if (tupleSize_ != 3) {
        return;
    }
    const int64_t count = size();
    const int64_t first = std::max<int64_t>(0, std::min(count, firstPage << kPageShift));
    const int64_t last = std::min({n, endPage << kPageShift, count});
    writePageRange(first, last, [triples](int64_t b, int64_t e, float* values) {
        // The source is indexed from element 0 of the attribute, the destination from its page
        // start: element 1030 goes from float 3090 to float 18.
        std::memcpy(values + (b & kPageMask) * 3, triples + b * 3,
                    static_cast<std::size_t>(e - b) * 3 * sizeof(float));
    });
}

// A reversed range becomes empty: with size 100, begin 120 and end 50 both clamp to 100.
template <PageValue T>
void PageAttribute<T>::fillRange(int64_t begin, int64_t end, T value)
    requires std::integral<T>
{
    begin = std::clamp<int64_t>(begin, 0, size());
    end = std::clamp<int64_t>(end, begin, size());
    constexpr int32_t kStackTuple = 16;
    if (tupleSize_ <= kStackTuple) {
        T tuple[kStackTuple];
        std::fill_n(tuple, tupleSize_, value);
        setRange(begin, end, tuple);
    } else {
        const TrackedVector<T> tuple(static_cast<std::size_t>(tupleSize_), value);
        setRange(begin, end, tuple.data());
    }
}

// The stride counts values, not bytes, and values past the third in each step stay untouched.
// Output starts at the clamped begin, so a negative first puts element 0 at dst.
template <PageValue T>
void PageAttribute<T>::copyVec3Range(int64_t first, int64_t last, T* dst, int32_t stride) const
    requires(sizeof(T) == 4)
{
    if (stride < 3 || !dst || tupleSize_ != 3) {
        return;
    }
    const int64_t count = size();
    const int64_t begin = std::max<int64_t>(0, std::min(count, first));
    const int64_t end = std::min(count, last);
    for (int64_t a = begin; a < end;) {
        // Stops at the end of the page or of the range, whichever comes first, so one slot serves
        // the whole run.
        const int64_t b = std::min(end, (a & ~kPageMask) + kPageSize);
        const PageSlot& s = slot(a >> kPageShift);
        T* out = dst + (a - begin) * stride;
        if (isConstantSlot(s)) {
            const T v0 = constantComponent(s, 0, 3);
            const T v1 = constantComponent(s, 1, 3);
            const T v2 = constantComponent(s, 2, 3);
            for (int64_t i = a; i < b; ++i, out += stride) {
                out[0] = v0;
                out[1] = v1;
                out[2] = v2;
            }
        } else if (stride == 3) {
            std::memcpy(out, pageValues(s) + (a & kPageMask) * 3,
                        static_cast<std::size_t>(b - a) * 3 * sizeof(T));
        } else {
            const T* in = pageValues(s) + (a & kPageMask) * 3;
            for (int64_t i = a; i < b; ++i, out += stride, in += 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        }
        a = b;
    }
}

template void PageAttribute<int>::prepareRangeWrite(PageSlot&, bool);
template void PageAttribute<long long>::prepareRangeWrite(PageSlot&, bool);
template void PageAttribute<float>::prepareRangeWrite(PageSlot&, bool);
template void PageAttribute<double>::prepareRangeWrite(PageSlot&, bool);
template void PageAttribute<float>::storeVec3Pages(const float*, int64_t, int64_t, int64_t);
template void PageAttribute<int>::fillRange(int64_t, int64_t, int);
template void PageAttribute<long long>::fillRange(int64_t, int64_t, long long);
template void PageAttribute<int>::copyVec3Range(int64_t, int64_t, int*, int32_t) const;
template void PageAttribute<float>::copyVec3Range(int64_t, int64_t, float*, int32_t) const;

}  // namespace zv::geo
