#pragma once

// Paged value store: elements of tupleSize components of T in pages of 1024
// elements. Uniform pages cost no page memory, copies share pages until the
// first write that changes them, and every change of contents is visible
// through a 64-bit data id.

#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <cstring>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "core/cook_stop_work.h"
#include "core/memory_tracker.h"
#include "core/page_slot.h"
#include "core/page_values.h"

namespace zv::geo {

// The one counter of data ids; ids start at 1 and never repeat.
extern std::atomic<int64_t> g_data_id_counter;

inline int64_t drawDataId() noexcept {
    return g_data_id_counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Table capacity for n elements: n up to 2, the next power of two up to 512,
// then a multiple of 1024.
int64_t capacityFor(int64_t n) noexcept;

// Runs body(first, last) in parallel over whole pages of [0, count); no call
// crosses the start of a stretch of kStopStretch elements. A loop longer
// than one stretch looks at the current stop at the start of every stretch
// but the first, and its calls run with that stop current.
template <class Body>
void parallelForPages(int64_t count, Body&& body) {
    if (count < 1) {
        return;
    }
    constexpr int64_t kStretchPages = kStopStretch >> kPageShift;
    const int64_t pages = (count + kPageMask) >> kPageShift;
    const CookStop stop = pages > kStretchPages ? CookStop::current() : CookStop();
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, pages, 1),
        [&](const tbb::blocked_range<int64_t>& r) {
            const CookStopScope scope(stop);
            for (int64_t p = r.begin(); p < r.end();) {
                const int64_t next = std::min(r.end(), (p / kStretchPages + 1) * kStretchPages);
                if (p % kStretchPages == 0 && p != 0) {
                    stop.check();
                }
                body(p << kPageShift, std::min(next << kPageShift, count));
                p = next;
            }
        },
        tbb::auto_partitioner());
}

template <PageValue T>
class PageAttribute {
public:
    using ValueType = T;
    // Lanes of the value width in one slot; lane 0 holds the constant tag.
    static constexpr int kLanes = sizeof(T) == 4 ? 4 : 2;

    static constexpr bool isInlineTuple(int64_t t) noexcept { return t <= kLanes - 1; }

    explicit PageAttribute(int64_t tupleSize = 1, const double* defaults = nullptr);
    PageAttribute(const PageAttribute& other);
    PageAttribute& operator=(const PageAttribute& other);
    ~PageAttribute();

    int64_t size() const noexcept { return table_ ? table_->size : 0; }
    int64_t capacity() const noexcept { return table_ ? table_->capacity : 0; }
    int32_t tupleSize() const noexcept { return tupleSize_; }
    int64_t stride() const noexcept { return stride_; }
    const TrackedVector<T>& defaults() const noexcept { return defaults_; }
    PageTable* table() const noexcept { return table_; }
    // Elements per data page: min(capacity, 1024).
    int64_t pageElements() const noexcept { return std::min<int64_t>(capacity(), kPageSize); }

    PageSlot& slot(int64_t page) noexcept { return table_->slots()[page]; }
    const PageSlot& slot(int64_t page) const noexcept { return table_->slots()[page]; }

    // Values of a data page; component c of element i at (i & 1023) * tupleSize + c.
    static T* pageValues(const PageSlot& s) noexcept { return static_cast<T*>(slotMemory(s)); }

    T get(int64_t i, int64_t c) const noexcept {
        const PageSlot& s = slot(i >> kPageShift);
        if (!isConstantSlot(s)) {
            return pageValues(s)[(i & kPageMask) * tupleSize_ + c];
        }
        return constantComponent(s, c, tupleSize_);
    }

    // Writes one component; equal values are not stored. Raises modified.
    void set(int64_t i, int64_t c, T v);
    void set(int64_t i, T v)
        requires(sizeof(T) == 8)
    {
        set(i, 0, v);
    }

    // Every element of [begin, end) takes the tuple; the data id is the
    // caller's to renew.
    void setRange(int64_t begin, int64_t end, const T* tuple);
    // New defaults, n elements all holding them, a new data id.
    void reset(int64_t n, const T* tuple);
    // New elements take the defaults; true when n exceeds the old capacity.
    bool resize(int64_t n);
    // Gives back table capacity: for n pages in use the table keeps
    // capacityFor(n) pages (none for an empty store). Values, size and data id
    // stay; a shared table is left as it is.
    void compactCapacity();

    // The data id, renewed first when a write happened since the last query.
    int64_t dataId() const noexcept {
        if (modified_.load(std::memory_order_relaxed) &&
            modified_.exchange(false, std::memory_order_relaxed)) {
            dataId_.store(drawDataId(), std::memory_order_relaxed);
        }
        return dataId_.load(std::memory_order_relaxed);
    }
    bool modified() const noexcept { return modified_.load(std::memory_order_relaxed); }
    void markModified() noexcept {
        if (!modified_.load(std::memory_order_relaxed)) {
            modified_.store(true, std::memory_order_relaxed);
        }
    }
    // Clears modified and draws a fresh data id.
    void renewDataId() noexcept {
        modified_.store(false, std::memory_order_relaxed);
        dataId_.store(drawDataId(), std::memory_order_relaxed);
    }

    // Component c of a constant slot (inline, zero page or tuple block).
    static T constantComponent(const PageSlot& s, int64_t c, int32_t t) noexcept {
        if (isInlineTuple(t)) {
            T v;
            std::memcpy(&v, reinterpret_cast<const unsigned char*>(&s) + (kLanes - t + c) * sizeof(T),
                        sizeof(T));
            return v;
        }
        if (s.word == 1) {
            return T{};
        }
        return static_cast<const T*>(slotMemory(s))[c];
    }

    // Table management (t is the tuple size).
    static PageTable* resizeTable(PageTable* old, int64_t capacity, int32_t t);
    static void resizePage(PageSlot& s, int64_t keep, int64_t count, int32_t t);
    static void setPageConstant(PageSlot& s, const T* tuple, int32_t t);
    static void compactPage(PageSlot& s, int64_t n, int32_t t);
    static void expandConstantPage(PageSlot& s, int64_t n, int32_t t);

    // Leaves the slot a private data page; a page covered whole keeps no
    // old values.
    void prepareRangeWrite(PageSlot& s, bool whole);

    // Page-range write of [first, last): clamps to the size, renews the data
    // id when the range is not empty, prepares every page and calls
    // body(begin, end, values) for the part [begin, end) on each page, values
    // being the page's data. A page given whole keeps no old values: the
    // body must write every element of it and must not read them.
    template <class Body>
    void writePageRange(int64_t first, int64_t last, Body&& body) {
        first = std::max<int64_t>(first, 0);
        last = std::min(last, size());
        if (first >= last) {
            return;
        }
        renewDataId();
        const int64_t n = size();
        for (int64_t b = first; b < last;) {
            const int64_t pageStart = b & ~kPageMask;
            const int64_t pageEnd = std::min(pageStart + kPageSize, n);
            const int64_t e = std::min(last, pageEnd);
            PageSlot& s = slot(b >> kPageShift);
            prepareRangeWrite(s, b == pageStart && e == pageEnd);
            body(b, e, pageValues(s));
            b = e;
        }
    }

    // Writes elements [firstPage * 1024, min(endPage * 1024, n)) from packed
    // triples indexed by element; one task of a parallelForPages loop.
    void storeVec3Pages(const float* triples, int64_t n, int64_t firstPage, int64_t endPage)
        requires std::same_as<T, float>;

    // Every component of [begin, end) takes value, the range clamped to the
    // size; the caller renews the data id.
    void fillRange(int64_t begin, int64_t end, T value)
        requires std::integral<T>;

    // Copies elements [first, last) of a three-component store, element p of
    // the range at dst + p * stride; nothing for a stride below 3.
    void copyVec3Range(int64_t first, int64_t last, T* dst, int32_t stride) const
        requires(sizeof(T) == 4);

private:
    static constexpr bool blockTuples(int32_t t) noexcept { return !isInlineTuple(t); }
    static void releaseTable(PageTable* table, int32_t t) noexcept;
    // A private data page of count elements, contents undefined.
    static PageSlot allocatePage(int64_t count, int32_t t);
    static PageSlot inlineSlot(const T* tuple, int32_t t) noexcept;
    static PageSlot newTupleBlock(const T* tuple, int32_t t);
    // Installs a private copy of a shared data page.
    static void unsharePage(PageSlot& s, int64_t count, int32_t t);
    // A private table whose slots share the pages of other's table.
    static PageTable* shareTable(const PageAttribute& other);

    // Writes with the element write path; modified is left alone.
    void writeComponent(int64_t i, int64_t c, T v);
    // Every element of [from, to) takes the tuple, page by page: constant and
    // shared pages through setRange, private pages element by element.
    void fillTuple(int64_t from, int64_t to, const T* tuple);
    // Live elements of a page: 1024 before the last live page.
    int64_t liveCount(int64_t page) const noexcept;

    PageTable* table_ = nullptr;
    int32_t tupleSize_;
    int64_t stride_;
    TrackedVector<T> defaults_;
    mutable std::atomic<int64_t> dataId_;
    mutable std::atomic<bool> modified_{false};
};

extern template class PageAttribute<int>;
extern template class PageAttribute<long long>;
extern template class PageAttribute<float>;
extern template class PageAttribute<double>;

}  // namespace zv::geo
