/*
 * Hands out equal-sized slots, first from a linked list of returned ones, then from the unused
 * rest of the newest chunk, and allocates a chunk only when both are empty. The live count decides
 * when all chunks go back to the tracker.
 */
#include "nodes/params/slot_pool.h"

#include <algorithm>

namespace zv::params {
namespace {

constexpr size_t kFirstChunkSlots = 8;
constexpr size_t kLargestChunkSlots = 16384;

// A free slot stores a pointer, hence the minimum. With 16-byte alignment, 20 bytes become 32.
size_t roundedSlotSize(size_t size) {
    constexpr size_t align = alignof(std::max_align_t);
    return std::max((size + align - 1) / align * align, sizeof(void*));
}

}  // namespace

SlotPool::SlotPool(size_t slotSize)
    : slotSize_(roundedSlotSize(slotSize)), nextChunkSlots_(kFirstChunkSlots) {}

// No destructors run for objects still in slots, so they must be gone before the pool.
SlotPool::~SlotPool() {
    freeChunks();
}

void* SlotPool::take() {
    void* slot = given_;
    if (slot) {
        given_ = *static_cast<void**>(slot);
    } else {
        if (freshLeft_ == 0) {
            // Growing the list first means push_back cannot throw and leak the new chunk.
            if (chunks_.size() == chunks_.capacity()) {
                chunks_.reserve(std::max<size_t>(4, chunks_.capacity() * 2));
            }
            void* chunk = MemoryTracker::allocate(static_cast<uint64_t>(slotSize_) * nextChunkSlots_);
            if (!chunk) {
                throw std::bad_alloc();
            }
            chunks_.push_back(chunk);
            fresh_ = static_cast<char*>(chunk);
            freshLeft_ = nextChunkSlots_;
            nextChunkSlots_ = std::min(nextChunkSlots_ * 2, kLargestChunkSlots);
        }
        slot = fresh_;
        fresh_ += slotSize_;
        --freshLeft_;
    }
    ++live_;
    return slot;
}

void SlotPool::give(void* slot) noexcept {
    *static_cast<void**>(slot) = given_;
    given_ = slot;
    if (--live_ == 0) {
        freeChunks();
    }
}

void SlotPool::freeChunks() noexcept {
    for (void* chunk : chunks_) {
        MemoryTracker::deallocate(chunk);
    }
    chunks_.clear();
    given_ = nullptr;
    fresh_ = nullptr;
    freshLeft_ = 0;
    nextChunkSlots_ = kFirstChunkSlots;
}

}  // namespace zv::params
