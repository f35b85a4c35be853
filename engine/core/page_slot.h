#pragma once

// Page tables and page slots shared by the paged value stores.
//
// A slot is two words. Data page: word points to the values (bit 0 clear),
// refCount points to the page's atomic reference count, with bit 0 set when
// the page comes from the page pool (page_pool.h). Constant page: bit 0
// of word set; a tuple small enough is stored inside the slot, right-aligned
// in lanes of the value width with lane 0 holding the tag; a larger tuple
// lives in a tuple block (word = block | 1, refCount = the block's count).
// The zero page {1, 0} reads as 0 in every component.

#include <atomic>
#include <cstdint>

namespace zv::geo {

inline constexpr int kPageShift = 10;
inline constexpr int64_t kPageSize = 1024;
inline constexpr int64_t kPageMask = kPageSize - 1;

using PageCount = std::atomic<int32_t>;

struct PageSlot {
    uint64_t word = 1;
    uint64_t refCount = 0;
};

inline constexpr PageSlot kZeroPage{1, 0};

// One tracked block: this header followed by (capacity + 1023) >> 10 slots.
struct PageTable {
    std::atomic<int32_t> refCount;
    int64_t size;
    int64_t capacity;

    PageSlot* slots() noexcept { return reinterpret_cast<PageSlot*>(this + 1); }
    const PageSlot* slots() const noexcept { return reinterpret_cast<const PageSlot*>(this + 1); }
    int64_t pageCount() const noexcept { return pagesFor(capacity); }

    static constexpr int64_t pagesFor(int64_t capacity) noexcept {
        return (capacity >> kPageShift) + ((capacity & kPageMask) != 0);
    }

    // A table with count 1 and every slot the zero page; throws on exhaustion.
    static PageTable* create(int64_t capacity, int64_t size);
    // Frees the block without touching the slots.
    static void destroy(PageTable* table) noexcept;
};

inline bool isConstantSlot(const PageSlot& s) noexcept {
    return (s.word & 1) != 0;
}

inline bool isZeroPage(const PageSlot& s) noexcept {
    return s.word == 1 && s.refCount == 0;
}

// Whether the slot holds a data page or a tuple block. Tuples that cannot be
// stored inline make every constant other than the zero page a tuple block.
inline bool slotOwnsMemory(const PageSlot& s, bool blockTuples) noexcept {
    return blockTuples ? s.word != 1 : (s.word & 1) == 0;
}

inline constexpr uint64_t kPoolPageTag = 1;

inline bool isPoolSlot(const PageSlot& s) noexcept {
    return (s.word & 1) == 0 && (s.refCount & kPoolPageTag) != 0;
}

inline PageCount* slotCount(const PageSlot& s) noexcept {
    return reinterpret_cast<PageCount*>(static_cast<std::uintptr_t>(s.refCount & ~kPoolPageTag));
}

inline void* slotMemory(const PageSlot& s) noexcept {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(s.word & ~uint64_t{1}));
}

// Adds one reference to a slot that owns memory.
inline void retainSlot(const PageSlot& s) noexcept {
    slotCount(s)->fetch_add(1, std::memory_order_relaxed);
}

// Drops one reference of a slot that owns memory; the last frees it.
void releaseSlot(const PageSlot& s) noexcept;

// A new count of 1, through the tracker; throws on exhaustion.
PageCount* newPageCount();

// Drop one table reference; at zero the owned slots are released and the
// table freed. 32 is for int and float stores, 64 for long long and double.
void releasePageTable32(PageTable* table, int32_t tupleSize) noexcept;
void releasePageTable64(PageTable* table, int32_t tupleSize) noexcept;

}  // namespace zv::geo
