/*
 * Stores and looks up pairs by probing from a hashed home slot until the key or an empty slot
 * turns up. Probes end because makeRoom runs before each insertion and keeps empty slots
 * available. No method removes a single pair, so a probe can stop at the first empty slot.
 */
#include "core/index_hash_map.h"

#include <algorithm>

#include "core/cook_stop_work.h"

namespace zv::geo {

std::size_t IndexHashMap::homeSlot(int64_t key) const {
    auto h = static_cast<uint64_t>(key);
    h = (h ^ (h >> 33)) * 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    // The mask works as a remainder because the slot count is a power of two; the shifts bring
    // high key bits into the low ones it keeps.
    return static_cast<std::size_t>(h & (keys.size() - 1));
}

bool IndexHashMap::place(int64_t key, int64_t value) {
    const std::size_t mask = keys.size() - 1;
    std::size_t slot = homeSlot(key);
    while (keys[slot] != key) {
        if (keys[slot] == kEmpty) {
            keys[slot] = key;
            values[slot] = value;
            ++count;
            return true;
        }
        slot = (slot + 1) & mask;
    }
    return false;
}

void IndexHashMap::makeRoom(const CookStop& stop) {
    if (keys.empty()) {
        keys.assign(kInitialSlots, kEmpty);
        values.assign(kInitialSlots, -1);
        count = 0;
    } else if (slotCount() < 2 * count + 2) {
        // The test counts the coming pair: 64 slots take a 32nd pair, but with 32 stored the next
        // insertion first grows to 128, even if its key is already present.
        grow(stop);
    }
}

bool IndexHashMap::insert(int64_t key, int64_t value, const CookStop& stop) {
    makeRoom(stop);
    // A kEmpty key meets an empty slot as if it were present.
    return place(key, value);
}

std::optional<int64_t> IndexHashMap::insertOrFind(int64_t key, int64_t value) {
    makeRoom();
    // Without this test kEmpty would match an unused slot and return whatever value lies there.
    if (key == kEmpty) {
        return -1;
    }
    const std::size_t mask = keys.size() - 1;
    std::size_t slot = homeSlot(key);
    while (keys[slot] != key) {
        if (keys[slot] == kEmpty) {
            keys[slot] = key;
            values[slot] = value;
            ++count;
            return std::nullopt;
        }
        slot = (slot + 1) & mask;
    }
    return values[slot];
}

void IndexHashMap::grow(const CookStop& stop) {
    const std::size_t slots = keys.size();
    assignLooking(spareKeys, 2 * slots, kEmpty, stop);
    assignLooking(spareValues, 2 * slots, int64_t{-1}, stop);
    keys.swap(spareKeys);
    values.swap(spareValues);
    count = 0;
    // After the swaps the spares hold the old pairs; place puts them at their new home slots and
    // never grows the map itself.
    for (std::size_t i = 0; i < slots; ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        if (spareKeys[i] != kEmpty) {
            place(spareKeys[i], spareValues[i]);
        }
    }
}

std::optional<int64_t> IndexHashMap::find(int64_t key) const {
    if (keys.empty() || key == kEmpty) {
        return std::nullopt;
    }
    const std::size_t mask = keys.size() - 1;
    std::size_t slot = homeSlot(key);
    while (keys[slot] != key) {
        if (keys[slot] == kEmpty) {
            return std::nullopt;
        }
        slot = (slot + 1) & mask;
    }
    return values[slot];
}

void IndexHashMap::clear() {
    if (keys.empty()) {
        keys.assign(kInitialSlots, kEmpty);
        values.assign(kInitialSlots, -1);
    } else {
        // Old values may stay, since a value is read only under a matching key.
        std::fill(keys.begin(), keys.end(), kEmpty);
    }
    count = 0;
}

}  // namespace zv::geo
