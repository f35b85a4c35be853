/*
 * Gathers the points around one point by walking its corner list, and keeps a hash table over the
 * entries once they outgrow kLinearLimit. Slots hold an entry's index plus one, so zero marks a
 * free slot.
 */
#include "geo/polyreduce/ring.h"

#include <bit>

namespace zv::geo::polyreduce {

int Ring::build(int32_t head, const TrackedVector<Corner>& cornerData,
                const TrackedVector<uint8_t>& triangleAlive) {
    entries_.clear();
    slots_.clear();
    int triangles = 0;
    for (int32_t c = head; c >= 0; c = cornerData[static_cast<size_t>(c)].next) {
        if (!triangleAlive[static_cast<size_t>(c / 3)]) {
            continue;
        }
        ++triangles;
        add(cornerData[static_cast<size_t>(nextCorner(c))].point, c);
        add(cornerData[static_cast<size_t>(previousCorner(c))].point, c);
    }
    return triangles;
}

// Expects a point without an entry, since it adds one unchecked.
void Ring::append(int32_t point, int32_t corner) {
    entries_.push_back({point, 1, corner, -1});
    if (!slots_.empty()) {
        // Keeping the table at most half full leaves free slots for probing to stop at. Nine
        // entries index into 64 slots; the 33rd entry rebuilds with 256.
        if (2 * entries_.size() > slots_.size()) {
            index();
        } else {
            slots_[slot(point)] = static_cast<int32_t>(entries_.size());
        }
    } else if (entries_.size() > kLinearLimit) {
        index();
    }
}

void Ring::index() {
    slots_.assign(std::bit_ceil(4 * entries_.size()), 0);
    for (size_t i = 0; i < entries_.size(); ++i) {
        slots_[slot(entries_[i].point)] = static_cast<int32_t>(i + 1);
    }
}

size_t Ring::slot(int32_t point) const {
    const size_t mask = slots_.size() - 1;
    // The mask works because index makes the size a power of two.
    size_t s = (static_cast<uint32_t>(point) * size_t{0x9E3779B97F4A7C15u}) >> 20 & mask;
    while (slots_[s] != 0 && entries_[static_cast<size_t>(slots_[s] - 1)].point != point) {
        s = (s + 1) & mask;
    }
    return s;
}

}  // namespace zv::geo::polyreduce
