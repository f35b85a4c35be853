/*
 * Creates page tables and frees them by reference count. The last holder of a table releases each
 * slot that owns memory before the block itself goes, so a page still shared with another table
 * merely loses one reference.
 */
#include "core/page_slot.h"

#include <new>

#include "core/memory_tracker.h"
#include "core/page_pool.h"

namespace zv::geo {

PageTable* PageTable::create(int64_t capacity, int64_t size) {
    const int64_t pages = pagesFor(capacity);
    void* block =
        MemoryTracker::allocate(sizeof(PageTable) + static_cast<uint64_t>(pages) * sizeof(PageSlot));
    if (!block) {
        throw std::bad_alloc();
    }
    auto* table = ::new (block) PageTable{};
    table->refCount.store(1, std::memory_order_relaxed);
    table->size = size;
    table->capacity = capacity;
    PageSlot* slots = table->slots();
    for (int64_t i = 0; i < pages; ++i) {
        ::new (&slots[i]) PageSlot(kZeroPage);
    }
    return table;
}

void PageTable::destroy(PageTable* table) noexcept {
    table->~PageTable();
    MemoryTracker::deallocate(table);
}

void releaseSlot(const PageSlot& s) noexcept {
    PageCount* count = slotCount(s);
    // Acquire-release ordering lets the last holder see the other holders' writes before it frees
    // the memory.
    if (count->fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return;
    }
    // A pool page's count lies inside its run and goes back with the page; otherwise the count is
    // a separate allocation, freed below.
    if (isPoolSlot(s)) {
        freePoolPage(count);
        return;
    }
    MemoryTracker::deallocate(slotMemory(s));
    count->~PageCount();
    MemoryTracker::deallocate(count);
}

PageCount* newPageCount() {
    void* block = MemoryTracker::allocate(sizeof(PageCount));
    if (!block) {
        throw std::bad_alloc();
    }
    return ::new (block) PageCount(1);
}

namespace {

void releaseTable(PageTable* table, bool blockTuples) noexcept {
    if (!table || table->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1) {
        return;
    }
    const int64_t pages = table->pageCount();
    PageSlot* slots = table->slots();
    for (int64_t i = 0; i < pages; ++i) {
        if (slotOwnsMemory(slots[i], blockTuples)) {
            releaseSlot(slots[i]);
        }
    }
    PageTable::destroy(table);
}

}  // namespace

void releasePageTable32(PageTable* table, int32_t tupleSize) noexcept {
    // Of four 4-byte lanes one holds the tag, so 3 components fit inline and 4 need a tuple block.
    releaseTable(table, tupleSize >= 4);
}

void releasePageTable64(PageTable* table, int32_t tupleSize) noexcept {
    // Two 8-byte lanes leave room for one component beside the tag.
    releaseTable(table, tupleSize >= 2);
}

}  // namespace zv::geo
