#pragma once

// The keys and slots of the cell table of the snap search.

#include <cstdint>

#include "geo/cleanup/fuse_scratch.h"

namespace zv::geo::cleanup {

// The low bits of a cell key that hold the cell's index in its block.
inline constexpr uint64_t kCellBits = 63;
inline constexpr uint64_t kCellMix = 0xD6E8FEB86659FD93ull;

// The key of a cell: its block's key with the cell's index mixed into the
// top bits and stored in the low six.
inline uint64_t tableKey(uint64_t block, uint64_t cell) {
    return ((block ^ (cell * kCellMix)) & ~kCellBits) | cell;
}

inline uint64_t blockOfKey(uint64_t key) {
    return (key & ~kCellBits) ^ (((key & kCellBits) * kCellMix) & ~kCellBits);
}

// Keys are hashes already: their top bits place them, so that the sorted
// pairs fill the table in slot order.
inline uint64_t hashOf(uint64_t key, int32_t shift) {
    return key >> shift;
}

// Sorts cells.pairs by key, then point, in parallel: pairs go to buckets by
// the top bits of their keys, each bucket sorted alone.
void sortCellPairs(CellTable& cells);

// The slots and filter words of cells.pairs, sorted by key: each cell in the
// slot that inserting the cells one at a time in key order with linear
// probing gives, built in parallel.
void fillCellSlots(CellTable& cells);

}  // namespace zv::geo::cleanup
