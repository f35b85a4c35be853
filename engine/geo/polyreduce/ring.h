#pragma once

// The neighbours of a point across its alive triangles.

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::polyreduce {

// A triangle corner: its point, the point's next corner (-1 none) and the
// input corner whose attributes it carries (-1 none), together so that a
// triangle's corners share one or two cache lines.
struct Corner {
    int32_t point;
    int32_t next;
    int32_t origin;

    bool operator==(const Corner&) const = default;
};

struct RingEntry {
    int32_t point;
    // Alive triangles around the centre holding both points.
    int32_t count;
    // The centre's corners in the first and second of them (-1 while there is one).
    int32_t first;
    int32_t second;
};

constexpr int32_t nextCorner(int32_t c) {
    return c % 3 == 2 ? c - 2 : c + 1;
}

constexpr int32_t previousCorner(int32_t c) {
    return c % 3 == 0 ? c + 2 : c - 1;
}

// A plain list searched linearly while small; a large ring (a point of many
// triangles) is also indexed by point, so that building and searching it
// stay linear in its size.
class Ring {
public:
    // Entries before the index is built.
    static constexpr size_t kLinearLimit = 24;

    Ring() { entries_.reserve(32); }

    // Replaces the ring with the neighbours of the point whose corner list
    // starts at head: for each corner in an alive triangle, the next corner's
    // point, then the previous corner's. Returns the number of alive
    // triangles visited.
    int build(int32_t head, const TrackedVector<Corner>& cornerData,
              const TrackedVector<uint8_t>& triangleAlive);

    // The entry of a point, or null.
    const RingEntry* find(int32_t point) const {
        const int32_t i = indexOf(point);
        return i < 0 ? nullptr : &entries_[static_cast<size_t>(i)];
    }
    bool contains(int32_t point) const { return find(point) != nullptr; }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const RingEntry* begin() const { return entries_.data(); }
    const RingEntry* end() const { return entries_.data() + entries_.size(); }

private:
    // The entry number of a point, or -1.
    int32_t indexOf(int32_t point) const {
        if (slots_.empty()) {
            for (size_t i = 0; i < entries_.size(); ++i) {
                if (entries_[i].point == point) {
                    return static_cast<int32_t>(i);
                }
            }
            return -1;
        }
        return slots_[slot(point)] - 1;
    }
    void add(int32_t point, int32_t corner) {
        const int32_t i = indexOf(point);
        if (i < 0) {
            append(point, corner);
        } else if (++entries_[static_cast<size_t>(i)].count == 2) {
            entries_[static_cast<size_t>(i)].second = corner;
        }
    }
    // A new entry of one triangle.
    void append(int32_t point, int32_t corner);
    void index();
    // Slot of a point in the index: its entry or the empty slot it would take.
    size_t slot(int32_t point) const;

    TrackedVector<RingEntry> entries_;
    // Open addressing over entry numbers plus one (0 empty); empty while the
    // ring is small.
    TrackedVector<int32_t> slots_;
};

}  // namespace zv::geo::polyreduce
