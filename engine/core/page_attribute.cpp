/*
 * Stores tuples in fixed-size pages behind a reference-counted table, where copies of an attribute
 * share pages until one of them writes. A slot holds either an array of values or a constant: a
 * tuple inside the slot, a separate one-tuple block, or the zero page. Writes go through
 * writeComponent or the fill methods, which expand a constant page or copy a shared one before
 * changing it, and range writes turn uniform pages back into constants. The tuple size decides
 * which slots own memory, so it accompanies a table or slot through these steps.
 */
#include "core/page_attribute.h"

#include <bit>
#include <climits>
#include <new>

#include <tbb/task_arena.h>

#include "core/page_pool.h"

namespace zv::geo {

static_assert(std::endian::native == std::endian::little, "inline constants assume little-endian lanes");

std::atomic<int64_t> g_data_id_counter{0};

// Up to 2 elements the capacity is exact, up to 512 it is the next power of two (3 gives 4, 300
// gives 512), and above that it is rounded up to whole pages. Negative counts give 0, and counts
// too close to INT64_MAX for rounding give INT64_MAX.
int64_t capacityFor(int64_t n) noexcept {
    if (n <= 2) {
        return std::max<int64_t>(n, 0);
    }
    if (n <= 512) {
        return static_cast<int64_t>(std::bit_ceil(static_cast<uint64_t>(n)));
    }
    if (n > INT64_MAX - kPageMask) {
        return INT64_MAX;
    }
    return (n + kPageMask) & ~kPageMask;
}

namespace {

uint64_t valueBytes(int64_t count, int32_t t, std::size_t width) {
    // A store of tuple size 0 still gets a real block, so that a page never
    // reads as a failed allocation.
    const uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(t) * width;
    return std::max<uint64_t>(bytes, width);
}

}  // namespace

template <PageValue T>
PageAttribute<T>::PageAttribute(int64_t tupleSize, const double* defaults)
    : tupleSize_(static_cast<int32_t>(std::clamp<int64_t>(tupleSize, 0, INT32_MAX))),
      stride_(tupleSize_),
      dataId_(drawDataId()) {
    // resize zero-fills the values, so without given defaults new elements start at zero. A given
    // array must hold tupleSize_ values.
    defaults_.resize(static_cast<std::size_t>(tupleSize_));
    if (defaults) {
        for (std::size_t c = 0; c < defaults_.size(); ++c) {
            defaults_[c] = fromDouble<T>(defaults[c]);
        }
    }
}

template <PageValue T>
PageAttribute<T>::PageAttribute(const PageAttribute& other)
    : tupleSize_(other.tupleSize_), stride_(other.stride_), defaults_(other.defaults_), dataId_(0) {
    // The copy gets its own table whose slots refer to the same pages, and it takes over the data
    // id of the source.
    table_ = shareTable(other);
    dataId_.store(other.dataId(), std::memory_order_relaxed);
}

template <PageValue T>
PageAttribute<T>& PageAttribute<T>::operator=(const PageAttribute& other) {
    if (this == &other) {
        return *this;
    }
    // The steps that can throw, copying the defaults and sharing the table, come first; a failure
    // leaves this attribute unchanged.
    TrackedVector<T> defaults = other.defaults_;
    PageTable* table = shareTable(other);
    // The old table must be released with the old tuple size, so this comes before tupleSize_ is
    // overwritten.
    releaseTable(table_, tupleSize_);
    table_ = table;
    tupleSize_ = other.tupleSize_;
    stride_ = other.stride_;
    defaults_ = std::move(defaults);
    dataId_.store(other.dataId(), std::memory_order_relaxed);
    modified_.store(false, std::memory_order_relaxed);
    return *this;
}

template <PageValue T>
PageAttribute<T>::~PageAttribute() {
    releaseTable(table_, tupleSize_);
    table_ = nullptr;
}

template <PageValue T>
void PageAttribute<T>::releaseTable(PageTable* table, int32_t t) noexcept {
    if constexpr (sizeof(T) == 4) {
        releasePageTable32(table, t);
    } else {
        releasePageTable64(table, t);
    }
}

template <PageValue T>
PageTable* PageAttribute<T>::shareTable(const PageAttribute& other) {
    PageTable* source = other.table_;
    if (!source) {
        return nullptr;
    }
    // The extra reference makes resizeTable treat the source as shared: it retains the pages for
    // the new table and drops this reference at the end. If it throws, the reference is still held
    // and has to be taken back here.
    source->refCount.fetch_add(1, std::memory_order_acq_rel);
    try {
        return resizeTable(source, source->capacity, other.tupleSize_);
    } catch (...) {
        source->refCount.fetch_sub(1, std::memory_order_acq_rel);
        throw;
    }
}

template <PageValue T>
PageSlot PageAttribute<T>::allocatePage(int64_t count, int32_t t) {
    const uint64_t bytes = valueBytes(count, t, sizeof(T));
    // A full page of a size the pool serves gets its values and count from the pool, with a tag in
    // the count word that tells it from a heap page. Other pages, including short first pages and
    // tuple blocks, get a heap block and a separate count.
    if (count == kPageSize && poolServes(bytes)) {
        const PoolPage page = allocatePoolPage(bytes);
        if (!page.values) {
            throw std::bad_alloc();
        }
        return PageSlot{reinterpret_cast<std::uintptr_t>(page.values),
                        reinterpret_cast<std::uintptr_t>(page.count) | kPoolPageTag};
    }
    void* values = MemoryTracker::allocate(bytes);
    if (!values) {
        throw std::bad_alloc();
    }
    PageCount* refs;
    try {
        refs = newPageCount();
    } catch (...) {
        // The slot does not exist yet, so nothing else would free the values.
        MemoryTracker::deallocate(values);
        throw;
    }
    return PageSlot{reinterpret_cast<std::uintptr_t>(values), reinterpret_cast<std::uintptr_t>(refs)};
}

template <PageValue T>
PageSlot PageAttribute<T>::inlineSlot(const T* tuple, int32_t t) noexcept {
    using Lane = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
    // The tuple fills the last t lanes and lane 0 holds the constant mark, so t must leave lane 0
    // free. With four lanes, (x, y, z) becomes 1, x, y, z.
    Lane lanes[kLanes] = {};
    lanes[0] = 1;
    std::memcpy(&lanes[kLanes - t], tuple, static_cast<std::size_t>(t) * sizeof(T));
    PageSlot s;
    std::memcpy(&s, lanes, sizeof(s));
    return s;
}

template <PageValue T>
PageSlot PageAttribute<T>::newTupleBlock(const T* tuple, int32_t t) {
    PageSlot s = allocatePage(1, t);
    std::memcpy(slotMemory(s), tuple, static_cast<std::size_t>(t) * sizeof(T));
    // The low bit marks the slot as constant, the same bit that lane 0 sets in an inline slot.
    s.word |= 1;
    return s;
}

template <PageValue T>
void PageAttribute<T>::unsharePage(PageSlot& s, int64_t count, int32_t t) {
    // The copy is complete before the old reference is dropped, so a failed allocation leaves the
    // slot as it was.
    PageSlot copy = allocatePage(count, t);
    std::memcpy(slotMemory(copy), slotMemory(s), static_cast<std::size_t>(count) * t * sizeof(T));
    releaseSlot(s);
    s = copy;
}

// Consumes the caller's reference to old and returns the table that replaces it, which may be old
// itself or null. When it throws, old and that reference are still intact.
template <PageValue T>
PageTable* PageAttribute<T>::resizeTable(PageTable* old, int64_t capacity, int32_t t) {
    if (capacity <= 0) {
        releaseTable(old, t);
        return nullptr;
    }
    const int64_t pages = PageTable::pagesFor(capacity);
    // A sole owner that stays within one page keeps its table and at most resizes that page. A
    // constant slot fits any length and needs no work.
    if (old && old->refCount.load(std::memory_order_acquire) == 1 && old->pageCount() == 1 && pages == 1) {
        PageSlot& first = old->slots()[0];
        if (capacity != old->capacity && !isConstantSlot(first)) {
            resizePage(first, std::min(old->size, capacity), capacity, t);
        }
        old->capacity = capacity;
        old->size = std::min(old->size, capacity);
        return old;
    }

    PageTable* table = PageTable::create(capacity, old ? old->size : 0);
    if (!old) {
        return table;
    }

    const int64_t oldPages = old->pageCount();
    const int64_t oldCapacity = old->capacity;
    const int64_t copied = std::min(pages, oldPages);
    // A sole owner moves its slots into the new table, references included. With other owners both
    // tables keep the pages, so each copied slot that owns memory needs one more reference.
    const bool shared = old->refCount.load(std::memory_order_acquire) != 1;
    PageSlot* slots = table->slots();
    std::memcpy(slots, old->slots(), static_cast<std::size_t>(copied) * sizeof(PageSlot));
    if (shared) {
        for (int64_t i = 0; i < copied; ++i) {
            if (slotOwnsMemory(slots[i], blockTuples(t))) {
                retainSlot(slots[i]);
            }
        }
    }

    table->size = std::min(table->size, capacity);
    // Only the first page can be shorter than kPageSize, and only while the capacity is below one
    // page. Crossing or moving below that limit therefore changes the length of slot 0 and of no
    // other slot.
    const bool refitFirst = capacity != oldCapacity && !isConstantSlot(slots[0]) &&
                            (oldCapacity < kPageSize || capacity < kPageSize);
    if (refitFirst) {
        const int64_t elements = std::min(capacity, kPageSize);
        try {
            resizePage(slots[0], std::min(table->size, elements), elements, t);
        } catch (...) {
            // The references added above are given back. In the unshared case none were added, and
            // old still owns its pages.
            if (shared) {
                for (int64_t i = 0; i < copied; ++i) {
                    if (slotOwnsMemory(slots[i], blockTuples(t))) {
                        releaseSlot(slots[i]);
                    }
                }
            }
            PageTable::destroy(table);
            throw;
        }
    }

    if (shared) {
        releaseTable(old, t);
    } else {
        PageSlot* oldSlots = old->slots();
        // The slots before this point now belong to the new table; just the ones cut off by
        // shrinking are released.
        for (int64_t i = pages; i < oldPages; ++i) {
            if (slotOwnsMemory(oldSlots[i], blockTuples(t))) {
                releaseSlot(oldSlots[i]);
            }
        }
        PageTable::destroy(old);
    }
    return table;
}

// Gives the page room for count elements and preserves the first keep, where keep must not exceed
// count.
template <PageValue T>
void PageAttribute<T>::resizePage(PageSlot& s, int64_t keep, int64_t count, int32_t t) {
    // A heap page with one owner can be resized in place. Pool pages come in a fixed size and
    // shared pages belong to others too, so both are replaced by a copy.
    if (!isPoolSlot(s) && slotCount(s)->load(std::memory_order_acquire) < 2) {
        // valueBytes is never 0, which matters because reallocate would free the block for a size
        // of 0. On failure the old block stays valid and the slot still refers to it.
        void* values = MemoryTracker::reallocate(slotMemory(s), valueBytes(count, t, sizeof(T)));
        if (!values) {
            throw std::bad_alloc();
        }
        s.word = reinterpret_cast<std::uintptr_t>(values);
        return;
    }
    PageSlot page = allocatePage(count, t);
    std::memcpy(slotMemory(page), slotMemory(s), static_cast<std::size_t>(keep) * t * sizeof(T));
    releaseSlot(s);
    s = page;
}

template <PageValue T>
void PageAttribute<T>::setPageConstant(PageSlot& s, const T* tuple, int32_t t) {
    if (isInlineTuple(t)) {
        // The constant is built before the page is released, so tuple may point into that page.
        const PageSlot constant = inlineSlot(tuple, t);
        if (!isConstantSlot(s)) {
            releaseSlot(s);
        }
        s = constant;
        return;
    }
    bool zero = true;
    for (int32_t c = 0; c < t && zero; ++c) {
        zero = pageValuesEqual(tuple[c], T{});
    }

    // Either an array of values or the zero page: there is no tuple block that could be reused.
    if (!isConstantSlot(s) || s.word == 1) {
        const PageSlot constant = zero ? kZeroPage : newTupleBlock(tuple, t);
        if (!isConstantSlot(s)) {
            releaseSlot(s);
        }
        s = constant;
        return;
    }

    T* block = static_cast<T*>(slotMemory(s));
    if (zero) {
        releaseSlot(s);
        s = kZeroPage;
        return;
    }
    // With a single owner the tuple block is overwritten in place, without a new allocation.
    if (slotCount(s)->load(std::memory_order_acquire) == 1) {
        std::memcpy(block, tuple, static_cast<std::size_t>(t) * sizeof(T));
        return;
    }
    // A shared block that already holds this tuple stays shared; otherwise this slot gets a block
    // of its own and the other owners keep theirs.
    bool equal = true;
    for (int32_t c = 0; c < t && equal; ++c) {
        equal = pageValuesEqual(block[c], tuple[c]);
    }
    if (equal) {
        return;
    }
    const PageSlot constant = newTupleBlock(tuple, t);
    releaseSlot(s);
    s = constant;
}

// Turns an array page into a constant when its first n elements are equal, and leaves it alone at
// the first difference. Elements from n on are ignored, so n must cover the live ones.
template <PageValue T>
void PageAttribute<T>::compactPage(PageSlot& s, int64_t n, int32_t t) {
    const T* values = pageValues(s);
    for (int64_t i = 1; i < n; ++i) {
        const T* element = values + i * t;
        for (int32_t c = 0; c < t; ++c) {
            if (!pageValuesEqual(element[c], values[c])) {
                return;
            }
        }
    }
    PageSlot constant;
    if (isInlineTuple(t)) {
        constant = inlineSlot(values, t);
    } else {
        bool zero = true;
        for (int32_t c = 0; c < t && zero; ++c) {
            zero = pageValuesEqual(values[c], T{});
        }
        constant = zero ? kZeroPage : newTupleBlock(values, t);
    }
    // values points into this page, so it can be released only now that the constant has been
    // built.
    releaseSlot(s);
    s = constant;
}

template <PageValue T>
void PageAttribute<T>::expandConstantPage(PageSlot& s, int64_t n, int32_t t) {
    PageSlot page = allocatePage(n, t);
    T* values = pageValues(page);
    // The zero page has no tuple to read from, so its values are cleared directly.
    if (isZeroPage(s)) {
        std::memset(values, 0, static_cast<std::size_t>(n) * t * sizeof(T));
    } else {
        for (int32_t c = 0; c < t; ++c) {
            values[c] = constantComponent(s, c, t);
        }
        // Element 0 now holds the tuple and serves as the source for the rest.
        for (int64_t i = 1; i < n; ++i) {
            std::memcpy(values + i * t, values, static_cast<std::size_t>(t) * sizeof(T));
        }
        // An inline tuple lives in the slot itself and holds no reference to release.
        if (blockTuples(t)) {
            releaseSlot(s);
        }
    }
    s = page;
}

// Writes one component without marking the attribute modified; set does that. Page k holds the
// elements from k << kPageShift on, and i must lie within the table.
template <PageValue T>
void PageAttribute<T>::writeComponent(int64_t i, int64_t c, T v) {
    PageSlot& s = slot(i >> kPageShift);
    const int64_t index = (i & kPageMask) * tupleSize_ + c;
    if (isConstantSlot(s)) {
        // Writing the value a constant page already has keeps it constant and saves the expansion.
        if (pageValuesEqual(constantComponent(s, c, tupleSize_), v)) {
            return;
        }
        expandConstantPage(s, pageElements(), tupleSize_);
        pageValues(s)[index] = v;
        return;
    }
    if (slotCount(s)->load(std::memory_order_acquire) == 1) {
        pageValues(s)[index] = v;
        return;
    }
    // The comparison comes before the copy, so rewriting an equal value does not break the
    // sharing.
    if (pageValuesEqual(pageValues(s)[index], v)) {
        return;
    }
    unsharePage(s, pageElements(), tupleSize_);
    pageValues(s)[index] = v;
}

template <PageValue T>
void PageAttribute<T>::set(int64_t i, int64_t c, T v) {
    writeComponent(i, c, v);
    // The mark is set even when the stored value was already v.
    markModified();
}

// The number of elements in use on a page, for a non-empty attribute. Pages before the last are
// full; on the last a remainder of 0 means that it is full as well.
template <PageValue T>
int64_t PageAttribute<T>::liveCount(int64_t page) const noexcept {
    const int64_t n = size();
    if (page < ((n - 1) >> kPageShift)) {
        return kPageSize;
    }
    const int64_t rest = n & kPageMask;
    return rest == 0 ? kPageSize : rest;
}

template <PageValue T>
void PageAttribute<T>::setRange(int64_t begin, int64_t end, const T* tuple) {
    if (begin >= end) {
        return;
    }
    const int64_t n = size();
    // One past the last page touched: end is rounded up to a page boundary.
    const int64_t lastPage = (end + kPageMask) >> kPageShift;
    for (int64_t k = begin >> kPageShift; k < lastPage; ++k) {
        const int64_t first = k << kPageShift;
        // Clamping to the size lets a partly used last page count as fully covered when the range
        // reaches the end, so it becomes a constant without being written element by element.
        const int64_t limit = std::min(first + kPageSize, n);
        if (first >= begin && limit <= end) {
            setPageConstant(slot(k), tuple, tupleSize_);
            continue;
        }
        const int64_t stop = std::min(end, limit);
        for (int64_t i = std::max(begin, first); i < stop; ++i) {
            for (int32_t c = 0; c < tupleSize_; ++c) {
                writeComponent(i, c, tuple[c]);
            }
        }
        // The partial write may have made the page uniform, for example when its second half now
        // equals its first.
        if (!isConstantSlot(slot(k))) {
            compactPage(slot(k), liveCount(k), tupleSize_);
        }
    }
}

template <PageValue T>
void PageAttribute<T>::fillTuple(int64_t from, int64_t to, const T* tuple) {
    auto fill = [&](int64_t b, int64_t last) {
        while (b < last) {
            // Each round stops at the next page boundary or at the end of the range, whichever
            // comes first.
            const int64_t e = std::min(last, (b & ~kPageMask) + kPageSize);
            const PageSlot& s = slot(b >> kPageShift);
            // Constant and shared pages need the careful path through setRange. A private array
            // page is written directly below and is not compacted afterwards.
            if (isConstantSlot(s) || slotCount(s)->load(std::memory_order_acquire) != 1) {
                setRange(b, e, tuple);
            } else if (tupleSize_ == 1) {
                std::fill_n(pageValues(s) + (b & kPageMask), e - b, tuple[0]);
            } else {
                T* values = pageValues(s);
                for (int64_t i = b; i < e; ++i) {
                    std::copy_n(tuple, tupleSize_, values + (i & kPageMask) * tupleSize_);
                }
            }
            b = e;
        }
    };
    // Large fills write their pages in parallel, each page by one task; the
    // isolation keeps a caller's own tasks from running inside the fill.
    constexpr int64_t kParallelFill = 32 * kPageSize;
    if (to - from < kParallelFill) {
        fill(from, to);
        return;
    }
    tbb::this_task_arena::isolate([&] {
        // Ranges are clipped to start at from; one that ends before it makes fill do nothing.
        parallelForPages(to, [&](int64_t first, int64_t last) { fill(std::max(first, from), last); });
    });
}

template <PageValue T>
bool PageAttribute<T>::resize(int64_t n) {
    n = std::max<int64_t>(n, 0);
    const int64_t oldSize = size();
    const int64_t oldCapacity = capacity();
    if (n != oldSize) {
        renewDataId();
    }
    // Shrinking keeps the table and its capacity; compactCapacity is what gives pages back.
    if ((!table_ && n > 0) || oldCapacity < n) {
        table_ = resizeTable(table_, capacityFor(n), tupleSize_);
    }
    if (table_) {
        // The size has to be set before the fill, because setRange reads it to find where the last
        // page ends.
        table_->size = n;
    }
    // Growth within the old capacity is filled too, since elements cut off by an earlier shrink
    // may still hold old values.
    if (n > oldSize && stride_ > 0) {
        fillTuple(oldSize, n, defaults_.data());
    }
    return n > oldCapacity;
}

template <PageValue T>
void PageAttribute<T>::reset(int64_t n, const T* tuple) {
    n = std::max<int64_t>(n, 0);
    // The caller may pass the defaults themselves, and a vector must not be assigned from its own
    // elements. A null tuple resets the defaults to zero.
    if (tuple != defaults_.data()) {
        if (tuple) {
            defaults_.assign(tuple, tuple + defaults_.size());
        } else {
            std::fill(defaults_.begin(), defaults_.end(), T{});
        }
    }
    if ((!table_ && n > 0) || capacity() < n) {
        table_ = resizeTable(table_, capacityFor(n), tupleSize_);
    }
    if (table_) {
        table_->size = n;
    }
    // Unlike in resize, the id is renewed even when the size stays the same, because the contents
    // are replaced.
    renewDataId();
    if (stride_ > 0) {
        fillTuple(0, n, defaults_.data());
    }
}

template <PageValue T>
void PageAttribute<T>::compactCapacity() {
    // A table with other owners is left alone.
    if (!table_ || table_->refCount.load(std::memory_order_acquire) != 1) {
        return;
    }
    // A one-page table only goes when empty; a larger one has full pages, as
    // has the smaller table, so no page changes its length.
    const int64_t kept = capacityFor(PageTable::pagesFor(table_->size));
    // Page counts are rounded the way element counts are: 5 used pages keep 8, so a table of 16
    // pages shrinks to 8 and one of 8 stays.
    if (kept < table_->pageCount()) {
        table_ = resizeTable(table_, kept << kPageShift, tupleSize_);
    }
}

// The member definitions live in this source file, so these instantiations provide them to the
// rest of the program.
template class PageAttribute<int>;
template class PageAttribute<long long>;
template class PageAttribute<float>;
template class PageAttribute<double>;

}  // namespace zv::geo
