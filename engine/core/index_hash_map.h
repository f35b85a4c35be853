#pragma once

#include <cstdint>
#include <optional>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"

namespace zv::geo {

// Open-addressing map from 64-bit keys to 64-bit values with linear probing.
// The slot count is 0 before first use, then a power of two from 64 up; at
// most half of the slots are occupied after an insert. Growth keeps the
// previous generation of arrays as spares so that the next growth reuses them.
class IndexHashMap {
public:
    // Key of an empty slot; it can never be stored.
    static constexpr int64_t kEmpty = -1;
    static constexpr int64_t kInitialSlots = 64;

    // True when the pair was stored; false when the key is already present
    // (its value is left unchanged) or is kEmpty. A growth on the way looks
    // at the stop as grow does.
    bool insert(int64_t key, int64_t value, const CookStop& stop = {});
    // One probe for both: nullopt when the pair was stored, else the value
    // already under the key (left unchanged). kEmpty is never stored and
    // gives -1.
    std::optional<int64_t> insertOrFind(int64_t key, int64_t value);
    // Doubles the slot count and re-inserts every pair; a map without slots
    // stays without slots. Makes the new slots and re-inserts a stretch at a
    // time with looks at the stop between: a stop while the slots are made
    // leaves the map as it was, one while the pairs are re-inserted leaves
    // only some of them (clear it before its next use).
    void grow(const CookStop& stop = {});
    std::optional<int64_t> find(int64_t key) const;
    // No pairs; makes the first 64 slots when there are none, else keeps the
    // slot count.
    void clear();

    int64_t slotCount() const { return static_cast<int64_t>(keys.size()); }

    TrackedVector<int64_t> keys;
    TrackedVector<int64_t> values;
    TrackedVector<int64_t> spareKeys;
    TrackedVector<int64_t> spareValues;
    int64_t count = 0;

private:
    std::size_t homeSlot(int64_t key) const;
    // Stores a pair known to fit; false when the key is found on the way.
    bool place(int64_t key, int64_t value);
    // Slots made or grown for one more pair.
    void makeRoom(const CookStop& stop = {});
};

}  // namespace zv::geo
