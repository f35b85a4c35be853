#pragma once

// Paged bit set behind every point, vertex and primitive group. Bits live in
// pages of 1024 (sixteen 64-bit words); a page holding one repeated word is a
// constant page and costs no memory, and copies share their data pages until
// one of them writes (copy on write, per page). Whole-array operations and
// counts run in parallel over pages.

#include <atomic>
#include <bit>
#include <cstdint>

namespace zv::geo {

class BitArray {
public:
    enum class Op : int { Or = 0, And = 1, AndNot = 2, Xor = 3, Not = 4 };

    static constexpr int64_t kPageBits = 1024;
    static constexpr int64_t kPageWords = 16;
    static constexpr uint64_t kAllSet = ~uint64_t{0};

    // Page slot: a data page (page = its address, second = the address of its
    // reference count) or a constant page (page = 1, second = the word that
    // every word of the page holds).
    struct Slot {
        uint64_t page;
        uint64_t second;
    };

    BitArray();
    BitArray(const BitArray& other);
    BitArray& operator=(const BitArray& other);
    ~BitArray();

    // Sets the size to max(n, 0), keeping the bits below the smaller size;
    // true when the table had to grow past its capacity.
    bool resize(int64_t n);
    // Sets the size to max(n, 0) with every bit clear.
    void reset(int64_t n);

    bool test(int64_t i) const { return (word(i >> 6) >> (i & 63)) & 1; }
    void set(int64_t i, bool value);
    // Sets or clears [begin, end) clamped to [0, size).
    void setRange(int64_t begin, int64_t end, bool value);

    // Raw page writes for page-parallel writers: they neither take a data id
    // nor touch the cached count (see markChanged). Disjoint pages may be
    // written from several threads at once.
    // Writes page `page` from min(words - page * 16, 16) words of which the
    // first bitCount bits are valid.
    void setPage(int64_t page, const uint64_t* src, int64_t bitCount);
    void fillWords(int64_t first, int64_t last, uint64_t value);
    void maskWord(int64_t wordIndex, uint64_t mask);
    void applyWordMask(int64_t wordIndex, uint64_t mask, bool value);
    // What a raw writer does before it writes: a new data id and an unknown
    // count. Safe to call from several threads at once.
    void markChanged();

    // self = op(self, other), bit by bit; only when both have the same
    // non-zero size.
    void combine(const BitArray& other, Op op);

    // Set bits in [first, last) clamped to [0, size).
    int64_t countRange(int64_t first, int64_t last) const;
    // The cached count, computed and cached when unknown.
    int64_t count();

    // fn(i) for every set bit in [first, last) clamped to [0, size), ascending.
    // fn must not modify this array.
    template <class Fn>
    void forEachSetBit(int64_t first, int64_t last, Fn&& fn) const;

    void releaseTable();
    // Gives back table capacity: for n pages in use the table keeps n pages
    // when n is below 3 or a power of two, else the next power of two up to 8,
    // else the next multiple of 16 (none for an empty array). Bits, size,
    // count and data id stay; a shared table is left as it is.
    void compactCapacity();

    int64_t size() const { return size_; }
    // Words in use, (size + 63) >> 6.
    int64_t words() const { return table_ ? table_->words : 0; }
    int64_t capacity() const { return table_ ? table_->capacity : 0; }
    // -1 while unknown.
    int64_t cachedCount() const { return count_.load(std::memory_order_relaxed); }
    int64_t dataId() const { return dataId_.load(std::memory_order_relaxed); }

    // Word w (0 <= w < words) as stored; bits at or above size carry no meaning.
    uint64_t word(int64_t w) const { return slotWord(slots()[w >> 4], w & 15); }
    Slot pageSlot(int64_t page) const { return slots()[page]; }
    static bool isConstant(const Slot& s) { return (s.page & 1) != 0; }

private:
    struct Table {
        std::atomic<int32_t> refCount;
        int64_t words;
        int64_t capacity;
    };
    using PageCount = std::atomic<int32_t>;

    static Slot* slotsOf(Table* t) { return reinterpret_cast<Slot*>(t + 1); }
    Slot* slots() { return slotsOf(table_); }
    const Slot* slots() const { return reinterpret_cast<const Slot*>(table_ + 1); }

    static uint64_t* pageWords(const Slot& s) { return reinterpret_cast<uint64_t*>(s.page); }
    static PageCount* pageCount(const Slot& s) { return reinterpret_cast<PageCount*>(s.second); }
    static uint64_t slotWord(const Slot& s, int64_t k) { return isConstant(s) ? s.second : pageWords(s)[k]; }
    static bool isPrivate(const Slot& s) { return pageCount(s)->load(std::memory_order_acquire) == 1; }

    static Table* newTable(int64_t capacity);
    static void releaseTable(Table* table);
    static Table* resizeTable(Table* table, int64_t capacity);
    static void reallocatePage(Slot& slot, int64_t keepWords, int64_t newWords);
    static Slot newDataPage(int64_t words);
    static void releasePage(Slot& slot);

    void shareTable(const BitArray& source);
    void newDataId();
    int64_t pageLength() const { return table_->capacity < kPageWords ? table_->capacity : kPageWords; }
    // Grows the table to hold w words (capacity policy of n bits).
    void reserveWords(int64_t n, int64_t w);
    // A private data page for page p: constant pages expanded, shared pages copied.
    uint64_t* privatePage(int64_t p);
    // Writes one word through page preparation; nothing when it is unchanged.
    void writeWord(int64_t w, uint64_t value);
    // Fills [first, last) page by page: constant and shared pages through
    // fillWords, private data pages in place.
    void fillByPage(int64_t first, int64_t last, uint64_t value);
    void fillPageWords(int64_t p, uint64_t value);
    void combinePage(int64_t p, const BitArray& other, Op op);
    int64_t countPart(int64_t p, int64_t first, int64_t last) const;

    Table* table_ = nullptr;
    int64_t size_ = 0;
    std::atomic<int64_t> count_{0};
    std::atomic<int64_t> dataId_{0};
};

template <class Fn>
void BitArray::forEachSetBit(int64_t first, int64_t last, Fn&& fn) const {
    const int64_t begin = first < 0 ? 0 : (first > size_ ? size_ : first);
    const int64_t end = last < begin ? begin : (last > size_ ? size_ : last);
    for (int64_t partBegin = begin; partBegin < end;) {
        const int64_t p = partBegin >> 10;
        const int64_t pageEnd = (p + 1) * kPageBits;
        const int64_t partEnd = end < pageEnd ? end : pageEnd;
        const Slot& s = slots()[p];
        if (isConstant(s) && s.second == 0) {
            partBegin = partEnd;
            continue;
        }
        if (isConstant(s) && s.second == kAllSet) {
            for (int64_t i = partBegin; i < partEnd; ++i) {
                fn(i);
            }
            partBegin = partEnd;
            continue;
        }
        for (int64_t w = partBegin >> 6; w <= (partEnd - 1) >> 6; ++w) {
            uint64_t bits = slotWord(s, w & 15);
            if (w == partBegin >> 6) {
                bits &= kAllSet << (partBegin & 63);
            }
            if (w == (partEnd - 1) >> 6 && (partEnd & 63) != 0) {
                bits &= ~(kAllSet << (partEnd & 63));
            }
            while (bits != 0) {
                fn(w * 64 + std::countr_zero(bits));
                bits &= bits - 1;
            }
        }
        partBegin = partEnd;
    }
}

}  // namespace zv::geo
