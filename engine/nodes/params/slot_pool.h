// Storage for many objects of one size that come and go together, such as a
// multiparm's instances: slots carved from chunks that double in size up to a
// limit, so that a large list holds a few large blocks, which the memory
// tracker keeps for reuse once they are freed. Given-back slots are reused;
// the chunks are freed when the last slot comes back.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "core/memory_tracker.h"

namespace zv::params {

class SlotPool {
public:
    explicit SlotPool(size_t slotSize);
    ~SlotPool();
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    // Uninitialised storage for one object; throws std::bad_alloc.
    void* take();
    // Gives back a slot whose object has been destroyed.
    void give(void* slot) noexcept;

private:
    void freeChunks() noexcept;

    size_t slotSize_;
    TrackedVector<void*> chunks_;
    void* given_ = nullptr;  // given-back slots, each holding the next one
    char* fresh_ = nullptr;  // never used slots of the newest chunk
    size_t freshLeft_ = 0;
    size_t live_ = 0;
    size_t nextChunkSlots_;
};

// Destroys an object and gives its memory back to the pool it was taken
// from, or to the tracker when it was made by makeTracked (no pool).
template <class T>
struct PoolDeleter {
    SlotPool* pool = nullptr;

    void operator()(T* p) const noexcept {
        static_assert(!std::is_polymorphic_v<T>, "the block must start at the object");
        if (!p) {
            return;
        }
        p->~T();
        if (pool) {
            pool->give(p);
        } else {
            MemoryTracker::deallocate(p);
        }
    }
};

template <class T>
using PoolPtr = std::unique_ptr<T, PoolDeleter<T>>;

// An object made by makeTracked, held through a PoolPtr.
template <class T>
PoolPtr<T> adoptTracked(TrackedPtr<T> p) {
    return PoolPtr<T>(p.release());
}

// Constructs an object in a slot of the pool; the slot goes back when the constructor throws.
template <class T, class... Args>
PoolPtr<T> makePooled(SlotPool& pool, Args&&... args) {
    static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types need their own allocator");
    void* slot = pool.take();
    try {
        return PoolPtr<T>(::new (slot) T(std::forward<Args>(args)...), PoolDeleter<T>{&pool});
    } catch (...) {
        pool.give(slot);
        throw;
    }
}

}  // namespace zv::params
