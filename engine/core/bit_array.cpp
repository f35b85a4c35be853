/*
 * Stores bits in a table of page slots and carries out writes, set operations and counts on them.
 * Each array has its own table, while data pages may be shared between tables and carry their own
 * reference count. A writer first gets a private page or replaces the page by a constant one.
 * Capacity changes go through resizeTable, which moves or shares the slots, and the fill functions
 * decide whether a page turns constant or is overwritten in place. Changes made through resize,
 * reset, set, setRange and combine draw a new data id and keep the cached count right or mark it
 * unknown.
 */
#include "core/bit_array.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>
#include <tbb/partitioner.h>

#include "core/memory_tracker.h"
#include "core/page_attribute.h"

namespace zv::geo {

namespace {

// An odd page value marks a constant; data pages are word-aligned, so their addresses are even and
// bit 0 tells the two kinds apart.
constexpr BitArray::Slot kClearPage{1, 0};

int64_t clampTo(int64_t v, int64_t lo, int64_t hi) {
    return std::max(lo, std::min(hi, v));
}

// Capacity in words for n requested bits: exact up to 128 bits, a power of
// two up to 512 bits, whole pages beyond.
int64_t capacityForBits(int64_t n) {
    // For example 300 bits need 5 words and get 8, 600 bits need 10 and get 16, and 1100 bits need
    // 18 and get 32.
    const int64_t w = (std::max<int64_t>(n, 0) + 63) >> 6;
    if (n <= 128) {
        return w;
    }
    if (n <= 512) {
        return static_cast<int64_t>(std::bit_ceil(static_cast<uint64_t>(w)));
    }
    return (w + 15) & ~int64_t{15};
}

// Pages a compacted table keeps for n pages in use.
int64_t compactedPages(int64_t n) {
    // For example 2 pages stay 2, 5 become 8, 9 become 16 and 17 become 32.
    if (n < 3) {
        return n;
    }
    if (n <= 8) {
        return static_cast<int64_t>(std::bit_ceil(static_cast<uint64_t>(n)));
    }
    return (n + 15) & ~int64_t{15};
}

// Turns the tracker's null result into an exception, so that callers can use the block unchecked.
void* allocateOrThrow(uint64_t bytes) {
    void* p = MemoryTracker::allocate(bytes);
    if (!p) {
        throw std::bad_alloc();
    }
    return p;
}

// Not looks at a alone; b is ignored.
uint64_t applyOp(uint64_t a, uint64_t b, BitArray::Op op) {
    switch (op) {
        case BitArray::Op::Or:
            return a | b;
        case BitArray::Op::And:
            return a & b;
        case BitArray::Op::AndNot:
            return a & ~b;
        case BitArray::Op::Xor:
            return a ^ b;
        case BitArray::Op::Not:
            return ~a;
    }
    return a;
}

}  // namespace

BitArray::BitArray() {
    newDataId();
}

// The copy holds the same bits, so it takes over the data id and the cached count instead of
// drawing a new id.
BitArray::BitArray(const BitArray& other)
    : size_(other.size_), count_(other.cachedCount()), dataId_(other.dataId()) {
    shareTable(other);
}

BitArray& BitArray::operator=(const BitArray& other) {
    if (this == &other) {
        return *this;
    }
    // This is the step that can throw, so it runs before size, count and id are touched.
    shareTable(other);
    size_ = other.size_;
    count_.store(other.cachedCount(), std::memory_order_relaxed);
    dataId_.store(other.dataId(), std::memory_order_relaxed);
    return *this;
}

BitArray::~BitArray() {
    releaseTable(table_);
}

void BitArray::newDataId() {
    dataId_.store(drawDataId(), std::memory_order_relaxed);
}

void BitArray::markChanged() {
    newDataId();
    count_.store(-1, std::memory_order_relaxed);
}

// One block holds the header and, right behind it, the slots, rounded up to whole pages: 20 words
// take 2 slots. Pages start as constant zero, so a new table needs no data pages, and words stays
// 0 until the caller sets it.
BitArray::Table* BitArray::newTable(int64_t capacity) {
    const int64_t pages = (capacity + 15) >> 4;
    void* block = allocateOrThrow(sizeof(Table) + static_cast<uint64_t>(pages) * sizeof(Slot));
    auto* t = ::new (block) Table{{1}, 0, capacity};
    std::fill_n(slotsOf(t), pages, kClearPage);
    return t;
}

// The page and its reference count are two allocations; when the second fails the first is given
// back. The words are left uninitialised, so the caller must fill them.
BitArray::Slot BitArray::newDataPage(int64_t words) {
    void* page = allocateOrThrow(static_cast<uint64_t>(words) * sizeof(uint64_t));
    void* count = MemoryTracker::allocate(sizeof(PageCount));
    if (!count) {
        MemoryTracker::deallocate(page);
        throw std::bad_alloc();
    }
    ::new (count) PageCount(1);
    return Slot{reinterpret_cast<uint64_t>(page), reinterpret_cast<uint64_t>(count)};
}

// Drops this slot's reference and frees page and count with the last one. A released data slot
// becomes a clear constant, so releasing it again does nothing; a constant slot keeps its word.
void BitArray::releasePage(Slot& slot) {
    if (isConstant(slot)) {
        return;
    }
    PageCount* count = pageCount(slot);
    if (count->fetch_sub(1, std::memory_order_acq_rel) == 1) {
        MemoryTracker::deallocate(pageWords(slot));
        MemoryTracker::deallocate(count);
    }
    slot = kClearPage;
}

void BitArray::releaseTable(Table* table) {
    // Pages are released with the last table reference only, because a table holds one reference
    // on each data page for all its users.
    if (!table || table->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return;
    }
    Slot* s = slotsOf(table);
    for (int64_t p = 0, pages = (table->capacity + 15) >> 4; p < pages; ++p) {
        releasePage(s[p]);
    }
    MemoryTracker::deallocate(table);
}

void BitArray::releaseTable() {
    releaseTable(table_);
    table_ = nullptr;
}

void BitArray::compactCapacity() {
    if (!table_ || table_->refCount.load(std::memory_order_acquire) != 1) {
        return;
    }
    // A one-page table only goes when empty; a larger one has full pages, as
    // has the smaller table, so no page changes its length.
    const int64_t kept = compactedPages((size_ + kPageBits - 1) >> 10);
    if (kept < (table_->capacity + 15) >> 4) {
        table_ = resizeTable(table_, kept * kPageWords);
    }
}

// Changes the length of a data page. A page with one user is reallocated and keeps its count
// block; a shared one must not change under its other users, so keepWords words go into a new page
// and the old reference is dropped. Words past the kept ones are uninitialised.
void BitArray::reallocatePage(Slot& slot, int64_t keepWords, int64_t newWords) {
    const uint64_t bytes = static_cast<uint64_t>(newWords) * sizeof(uint64_t);
    if (pageCount(slot)->load(std::memory_order_acquire) < 2) {
        void* page = MemoryTracker::reallocate(pageWords(slot), bytes);
        if (!page) {
            throw std::bad_alloc();
        }
        slot.page = reinterpret_cast<uint64_t>(page);
        return;
    }
    Slot fresh = newDataPage(newWords);
    std::memcpy(pageWords(fresh), pageWords(slot), static_cast<std::size_t>(keepWords) * sizeof(uint64_t));
    releasePage(slot);
    slot = fresh;
}

// Takes over the caller's reference to table and returns the table to use from then on, null for
// capacity 0. If it throws, the old table and the reference are still the caller's. Words beyond
// the old ones are not cleared here.
BitArray::Table* BitArray::resizeTable(Table* table, int64_t capacity) {
    if (capacity == 0) {
        releaseTable(table);
        return nullptr;
    }
    if (!table) {
        return newTable(capacity);
    }
    const int64_t oldCapacity = table->capacity;
    const int64_t oldPages = (oldCapacity + 15) >> 4;
    const int64_t newPages = (capacity + 15) >> 4;
    const bool shared = table->refCount.load(std::memory_order_acquire) > 1;
    Slot* oldSlots = slotsOf(table);
    // With one user and one page before and after, the table block itself can stay and just the
    // page's length changes, for example from 2 words to 8. A constant page has no storage, so
    // only the numbers change.
    if (!shared && oldPages == 1 && newPages == 1) {
        if (capacity != oldCapacity && !isConstant(oldSlots[0])) {
            reallocatePage(oldSlots[0], std::min(table->words, capacity), capacity);
        }
        table->capacity = capacity;
        table->words = std::min(table->words, capacity);
        return table;
    }

    Table* fresh = newTable(capacity);
    Slot* newSlots = slotsOf(fresh);
    const int64_t kept = std::min(oldPages, newPages);
    std::copy_n(oldSlots, kept, newSlots);
    fresh->words = std::min(table->words, capacity);
    // The old table lives on and keeps its references, so every copied data slot needs one of its
    // own. Without sharing the references simply move to the new table.
    if (shared) {
        for (int64_t p = 0; p < kept; ++p) {
            if (!isConstant(newSlots[p])) {
                pageCount(newSlots[p])->fetch_add(1, std::memory_order_relaxed);
            }
        }
    }
    // The first page holds min(capacity, 16) words; it changes length when
    // either capacity is below a page.
    const bool refitFirst = capacity != oldCapacity && !isConstant(oldSlots[0]) &&
                            (capacity < kPageWords || oldCapacity < kPageWords);
    if (refitFirst) {
        // Growing from 8 to 32 words, for example, lengthens the first page from 8 words to 16;
        // the second page starts as a clear constant.
        const int64_t pageLen = std::min(capacity, kPageWords);
        try {
            reallocatePage(newSlots[0], std::min(fresh->words, pageLen), pageLen);
        } catch (...) {
            // The counts taken above are handed back without a check for zero, since the old table
            // still holds a reference to each of these pages.
            for (int64_t p = 0; shared && p < kept; ++p) {
                if (!isConstant(newSlots[p])) {
                    pageCount(newSlots[p])->fetch_sub(1, std::memory_order_relaxed);
                }
            }
            MemoryTracker::deallocate(fresh);
            throw;
        }
    }
    if (shared) {
        releaseTable(table);
    } else {
        // The kept pages now belong to the new table, so just those cut off are released. The old
        // block is then freed directly, as releaseTable would release the moved pages too.
        for (int64_t p = newPages; p < oldPages; ++p) {
            releasePage(oldSlots[p]);
        }
        MemoryTracker::deallocate(table);
    }
    return fresh;
}

void BitArray::shareTable(const BitArray& source) {
    if (this == &source) {
        return;
    }
    // The own table is built before the old one goes, so that a failed
    // allocation leaves this array as it was.
    Table* own = nullptr;
    if (source.table_) {
        // The extra reference makes resizeTable see a shared table, so it builds a separate table
        // of equal capacity whose slots share the data pages. It then drops this reference itself;
        // after a throw it has not, which the handler makes up for.
        source.table_->refCount.fetch_add(1, std::memory_order_relaxed);
        try {
            own = resizeTable(source.table_, source.table_->capacity);
        } catch (...) {
            source.table_->refCount.fetch_sub(1, std::memory_order_relaxed);
            throw;
        }
    }
    releaseTable(table_);
    table_ = own;
}

// The test uses the words needed, the growth the bit count, so that a table that is large enough
// is never replaced or shrunk here.
void BitArray::reserveWords(int64_t n, int64_t w) {
    if (w > capacity()) {
        table_ = resizeTable(table_, capacityForBits(n));
    }
}

// The whole page length is filled or copied, including words past those in use, because a later
// resize may bring them into use. The new page is allocated before the slot changes, so a failure
// leaves the old page in place.
uint64_t* BitArray::privatePage(int64_t p) {
    Slot& s = slots()[p];
    const int64_t len = pageLength();
    if (isConstant(s)) {
        Slot fresh = newDataPage(len);
        std::fill_n(pageWords(fresh), len, s.second);
        s = fresh;
    } else if (!isPrivate(s)) {
        Slot fresh = newDataPage(len);
        std::copy_n(pageWords(s), len, pageWords(fresh));
        releasePage(s);
        s = fresh;
    }
    return pageWords(s);
}

void BitArray::writeWord(int64_t w, uint64_t value) {
    // Skipping an equal word keeps a constant page constant and a shared page shared.
    if (word(w) == value) {
        return;
    }
    privatePage(w >> 4)[w & 15] = value;
}

void BitArray::maskWord(int64_t wordIndex, uint64_t mask) {
    writeWord(wordIndex, word(wordIndex) & mask);
}

void BitArray::applyWordMask(int64_t wordIndex, uint64_t mask, bool value) {
    const uint64_t w = word(wordIndex);
    writeWord(wordIndex, value ? (w | mask) : (w & ~mask));
}

void BitArray::fillWords(int64_t first, int64_t last, uint64_t value) {
    if (first >= last) {
        return;
    }
    const int64_t used = words();
    for (int64_t p = first >> 4, end = (last + 15) >> 4; p < end; ++p) {
        const int64_t pageStart = p * kPageWords;
        const int64_t e = std::min(pageStart + kPageWords, used);
        Slot& s = slots()[p];
        // Coverage is judged by the words in use: with 18 words, a fill up to word 18 covers the
        // second page although it has just two. Such a page needs no storage and becomes constant.
        if (pageStart >= first && e <= last) {
            releasePage(s);
            s = Slot{1, value};
            continue;
        }
        for (int64_t w = std::max(first, pageStart), stop = std::min(last, e); w < stop; ++w) {
            writeWord(w, value);
        }
        if (isConstant(s)) {
            continue;
        }
        const uint64_t* page = pageWords(s);
        const int64_t n = std::max<int64_t>(e - pageStart, 0);
        // A partial fill can leave the page with one repeated word, in which case its storage is
        // given back. Words past those in use are not compared.
        if (std::all_of(page, page + n, [page](uint64_t v) { return v == page[0]; })) {
            const uint64_t uniform = page[0];
            releasePage(s);
            s = Slot{1, uniform};
        }
    }
}

void BitArray::fillByPage(int64_t first, int64_t last, uint64_t value) {
    for (int64_t w = first; w < last;) {
        const int64_t p = w >> 4;
        const int64_t stop = std::min(last, (p + 1) * kPageWords);
        const Slot& s = slots()[p];
        // The constant test must come first, because second is a reference count address only in a
        // data page's slot. A private page is overwritten in place and keeps its storage even when
        // it ends up uniform.
        if (isConstant(s) || !isPrivate(s)) {
            fillWords(w, stop, value);
        } else {
            std::fill(pageWords(s) + (w & 15), pageWords(s) + (w & 15) + (stop - w), value);
        }
        w = stop;
    }
}

void BitArray::fillPageWords(int64_t p, uint64_t value) {
    fillByPage(p * kPageWords, std::min(p * kPageWords + kPageWords, words()), value);
}

bool BitArray::resize(int64_t n) {
    const int64_t newSize = std::max<int64_t>(n, 0);
    if (newSize == size_) {
        return false;
    }
    const int64_t w = (newSize + 63) >> 6;
    // Taken before reserveWords, which raises the capacity.
    const bool grew = w > capacity();
    newDataId();
    reserveWords(n, w);
    const int64_t oldSize = size_;
    if (table_) {
        table_->words = w;
    }
    size_ = newSize;
    // The cut-off bits may have been set, so the count is unknown. They stay in the last word,
    // where they carry no meaning until a later growth clears them.
    if (newSize < oldSize) {
        count_.store(-1, std::memory_order_relaxed);
        return grew;
    }
    // New bits must read as clear. Growing from 70 to 200 bits clears words 2 and 3 here, and the
    // mask below keeps bits 0 to 5 of word 1. No set bit is added, so the cached count still
    // holds.
    fillByPage((oldSize + 63) >> 6, w, 0);
    if ((oldSize & 63) != 0) {
        maskWord(oldSize >> 6, ~(kAllSet << (oldSize & 63)));
    }
    return grew;
}

void BitArray::reset(int64_t n) {
    const int64_t newSize = std::max<int64_t>(n, 0);
    const int64_t w = (newSize + 63) >> 6;
    reserveWords(n, w);
    if (table_) {
        table_->words = w;
    }
    size_ = newSize;
    fillByPage(0, w, 0);
    count_.store(0, std::memory_order_relaxed);
    newDataId();
}

// Needs 0 <= i < size. Writing the value a bit already has changes nothing, not even the data id;
// otherwise a known count moves by one and an unknown one stays -1.
void BitArray::set(int64_t i, bool value) {
    const int64_t w = i >> 6;
    const uint64_t old = word(w);
    const uint64_t bit = uint64_t{1} << (i & 63);
    const uint64_t now = value ? (old | bit) : (old & ~bit);
    if (now == old) {
        return;
    }
    writeWord(w, now);
    newDataId();
    const int64_t c = cachedCount();
    if (c != -1) {
        count_.store(value ? c + 1 : c - 1, std::memory_order_relaxed);
    }
}

void BitArray::setRange(int64_t begin, int64_t end, bool value) {
    const int64_t first = clampTo(begin, 0, size_);
    const int64_t last = std::max(first, std::min(size_, end));
    if (first == last) {
        return;
    }
    markChanged();
    const int64_t w0 = first >> 6;
    const int64_t w1 = (last - 1) >> 6;
    // The masks select the range's bits in its first and last word. For [70, 130) in 200 bits that
    // is bits 6 to 63 of word 1 and bits 0 and 1 of word 2, with no whole word between.
    const uint64_t headMask = kAllSet << (first & 63);
    const uint64_t tailMask = (last & 63) == 0 ? kAllSet : ~(kAllSet << (last & 63));
    // Whole head and tail words go with the fill, so that pages covered whole
    // become constant; bits at or above size in the last word carry no meaning.
    const bool headWhole = (first & 63) == 0;
    const bool tailWhole = (last & 63) == 0 || last == size_;
    // Within one word the two masks have to be intersected; applying them one after the other
    // would also touch bits outside the range.
    if (w0 == w1 && !(headWhole && tailWhole)) {
        applyWordMask(w0, headMask & tailMask, value);
        return;
    }
    if (!headWhole) {
        applyWordMask(w0, headMask, value);
    }
    fillByPage(headWhole ? w0 : w0 + 1, tailWhole ? w1 + 1 : w1, value ? kAllSet : 0);
    if (!tailWhole) {
        applyWordMask(w1, tailMask, value);
    }
}

void BitArray::setPage(int64_t page, const uint64_t* src, int64_t bitCount) {
    const int64_t validWords = (bitCount + 63) >> 6;
    bool allClear = true;
    bool allSet = true;
    for (int64_t k = 0; k < validWords; ++k) {
        const bool partial = k == validWords - 1 && (bitCount & 63) != 0;
        // Bits past bitCount must not decide whether the page is uniform: with bitCount 70 the
        // second word is judged by its low 6 bits.
        const uint64_t mask = partial ? ~(kAllSet << (bitCount & 63)) : kAllSet;
        const uint64_t v = src[k] & mask;
        allClear = allClear && v == 0;
        allSet = allSet && v == mask;
    }
    const int64_t start = page * kPageWords;
    const int64_t stop = std::min(start + kPageWords, words());
    if (allClear || allSet) {
        fillByPage(start, stop, allSet ? kAllSet : 0);
        return;
    }
    Slot& s = slots()[page];
    // The old contents are not copied, as every word in use is overwritten below. The new page is
    // allocated before the old one is released.
    if (isConstant(s) || !isPrivate(s)) {
        Slot fresh = newDataPage(pageLength());
        releasePage(s);
        s = fresh;
    }
    std::copy_n(src, stop - start, pageWords(s));
}

void BitArray::combine(const BitArray& other, Op op) {
    if (other.size_ != size_ || size_ == 0) {
        return;
    }
    markChanged();
    const int64_t pages = (size_ + kPageBits - 1) >> 10;
    // Each task changes the slot of its own page alone, so the pages need no lock; id and count
    // were dealt with once beforehand.
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, pages, 1),
        [&](const tbb::blocked_range<int64_t>& r) {
            for (int64_t p = r.begin(); p < r.end(); ++p) {
                combinePage(p, other, op);
            }
        },
        tbb::auto_partitioner());
}

void BitArray::combinePage(int64_t p, const BitArray& other, Op op) {
    // Both slots are copied, so the choices below rest on the state before this page is written.
    const Slot s = slots()[p];
    const Slot o = other.slots()[p];
    const bool selfConstant = isConstant(s);
    const bool otherConstant = isConstant(o);
    auto general = [&] {
        const int64_t n = std::min(words() - p * kPageWords, kPageWords);
        // The result is built in a local buffer because setPage may release or overwrite the page
        // being read. For 1500 bits, page 1 passes 476 valid bits.
        uint64_t local[kPageWords];
        for (int64_t k = 0; k < n; ++k) {
            local[k] = applyOp(slotWord(s, k), slotWord(o, k), op);
        }
        setPage(p, local, std::min(size_ - p * kPageBits, kPageBits));
    };

    if (op == Op::Not) {
        if (selfConstant) {
            fillPageWords(p, ~s.second);
        } else {
            general();
        }
        return;
    }
    // An all-clear or all-set operand settles the page without reading data words, except for Xor
    // of ones with a data page, which has to be inverted word by word. Constants with another word
    // fall through.
    if (otherConstant && (o.second == 0 || o.second == kAllSet)) {
        const bool ones = o.second == kAllSet;
        switch (op) {
            case Op::Or:
                if (ones) {
                    fillPageWords(p, kAllSet);
                }
                return;
            case Op::And:
                if (!ones) {
                    fillPageWords(p, 0);
                }
                return;
            case Op::AndNot:
                if (ones) {
                    fillPageWords(p, 0);
                }
                return;
            case Op::Xor:
                if (!ones) {
                    return;
                }
                if (selfConstant) {
                    fillPageWords(p, ~s.second);
                } else {
                    general();
                }
                return;
            case Op::Not:
                return;
        }
    }
    if (selfConstant && (s.second == 0 || s.second == kAllSet)) {
        const bool ones = s.second == kAllSet;
        // Ones stay ones under Or, and zeros stay zeros under And and AndNot, so the page is left
        // as it is.
        if ((ones && op == Op::Or) || (!ones && (op == Op::And || op == Op::AndNot))) {
            return;
        }
        general();
        return;
    }
    // Both arrays still share this data page, so the operands are equal: Or and And give the page
    // itself, AndNot and Xor give zero.
    if (!otherConstant && !selfConstant && s.page == o.page) {
        if (op == Op::AndNot || op == Op::Xor) {
            fillPageWords(p, 0);
        }
        return;
    }
    general();
}

// Counts a non-empty range that lies within page p. Uniform zero and all-set pages are answered
// without a loop; in other pages the first and last word are masked to the range.
int64_t BitArray::countPart(int64_t p, int64_t first, int64_t last) const {
    const Slot& s = slots()[p];
    if (isConstant(s) && s.second == 0) {
        return 0;
    }
    if (isConstant(s) && s.second == kAllSet) {
        return last - first;
    }
    int64_t n = 0;
    const int64_t w0 = first >> 6;
    const int64_t w1 = (last - 1) >> 6;
    for (int64_t w = w0; w <= w1; ++w) {
        uint64_t bits = slotWord(s, w & 15);
        if (w == w0) {
            bits &= kAllSet << (first & 63);
        }
        if (w == w1 && (last & 63) != 0) {
            bits &= ~(kAllSet << (last & 63));
        }
        n += std::popcount(bits);
    }
    return n;
}

int64_t BitArray::countRange(int64_t first, int64_t last) const {
    const int64_t begin = clampTo(first, 0, size_);
    const int64_t end = std::max(begin, std::min(size_, last));
    if (begin == end) {
        return 0;
    }
    // The range is cut at page borders: [1000, 2100) is counted as 24 bits of page 0, 1024 of page
    // 1 and 52 of page 2.
    return tbb::parallel_reduce(
        tbb::blocked_range<int64_t>(begin >> 10, ((end - 1) >> 10) + 1, 1), int64_t{0},
        [&](const tbb::blocked_range<int64_t>& r, int64_t sum) {
            for (int64_t p = r.begin(); p < r.end(); ++p) {
                sum += countPart(p, std::max(p * kPageBits, begin), std::min(p * kPageBits + kPageBits, end));
            }
            return sum;
        },
        [](int64_t a, int64_t b) { return a + b; }, tbb::auto_partitioner());
}

int64_t BitArray::count() {
    const int64_t cached = cachedCount();
    if (cached != -1) {
        return cached;
    }
    const int64_t c = countRange(0, size_);
    count_.store(c, std::memory_order_relaxed);
    return c;
}

}  // namespace zv::geo
