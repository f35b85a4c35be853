/*
 * Checks a pool of fixed-size slots, both directly through take and give and through makePooled,
 * whose pointers return their slot when they are reset or destroyed. Slots go back to the pool one
 * by one, but memory is released only when no slot is in use. Each pool is declared before the
 * pointers drawn from it, so they are destroyed first.
 */
#include "nodes/params/slot_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <vector>

namespace zv::params {
namespace {

struct Payload {
    // The flag makes construction fail after a slot has already been taken.
    explicit Payload(int64_t v, bool fail = false) : value(v) {
        if (fail) {
            throw std::runtime_error("refused");
        }
    }
    int64_t value;
    char padding[40] = {};
};

TEST(SlotPool, SlotsAreDistinctAlignedAndHoldTheirObjects) {
    SlotPool pool(sizeof(Payload));
    std::vector<PoolPtr<Payload>> held;
    std::set<const void*> seen;
    // Enough objects to need many chunks.
    for (int64_t i = 0; i < 40000; ++i) {
        held.push_back(makePooled<Payload>(pool, i));
        // insert reports false for an address seen before, so two live objects sharing a slot
        // would fail here.
        EXPECT_TRUE(seen.insert(held.back().get()).second);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(held.back().get()) % alignof(std::max_align_t), 0u);
    }
    for (int64_t i = 0; i < 40000; ++i) {
        ASSERT_EQ(held[static_cast<size_t>(i)]->value, i);
    }
}

TEST(SlotPool, GivenBackSlotsAreReused) {
    SlotPool pool(sizeof(Payload));
    PoolPtr<Payload> keep = makePooled<Payload>(pool, 1);
    PoolPtr<Payload> first = makePooled<Payload>(pool, 2);
    void* slot = first.get();
    first.reset();
    // The temporary pointer dies at the end of this statement, so the slot is free again
    // afterwards.
    EXPECT_EQ(makePooled<Payload>(pool, 3).get(), slot);

    // A constructor that throws gives its slot back too.
    void* next = pool.take();
    pool.give(next);
    EXPECT_THROW(makePooled<Payload>(pool, 4, true), std::runtime_error);
    EXPECT_EQ(pool.take(), next);
    pool.give(next);
    EXPECT_EQ(keep->value, 1);
}

TEST(SlotPool, ChunksAreFreedWhenTheLastSlotComesBack) {
    SlotPool pool(sizeof(Payload));
    std::vector<PoolPtr<Payload>> held;
    held.push_back(makePooled<Payload>(pool, 0));
    const uint64_t withOne = MemoryTracker::liveBytes();
    for (int64_t i = 1; i < 5000; ++i) {
        held.push_back(makePooled<Payload>(pool, i));
    }
    const uint64_t withAll = MemoryTracker::liveBytes();
    EXPECT_GE(withAll - withOne, 4999 * sizeof(Payload));
    // The first object still holds a slot, so returning the other 4999 must leave the tracked byte
    // count unchanged.
    held.erase(held.begin() + 1, held.end());
    EXPECT_EQ(MemoryTracker::liveBytes(), withAll);
    const uint64_t beforeLast = MemoryTracker::liveBytes();
    held.clear();
    EXPECT_GE(beforeLast - MemoryTracker::liveBytes(), 5000 * sizeof(Payload));
}

}  // namespace
}  // namespace zv::params
