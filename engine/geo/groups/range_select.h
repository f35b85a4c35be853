#pragma once

// Picking elements by position inside ordered pieces: a span given by start
// and end, start and length or one of several equal partitions, optionally
// inverted, thinned by keeping `amount` of every `total` positions shifted
// by `offset`, in every piece or in one chosen piece.

#include <cstdint>

#include "core/memory_tracker.h"

namespace zv::geo::groups {

struct RangeSettings {
    // 0 start/end, 1 relative to start/end, 2 start and length, 3 partitions.
    int32_t method = 0;
    int64_t start = 0;
    int64_t end = 0;
    int64_t length = 0;
    int32_t partition = 0;
    int32_t numPartitions = 0;
    bool invert = false;
    int64_t amount = 0;
    int64_t total = 1;
    int64_t offset = 0;
    bool usePartNumber = false;
    int32_t partNumber = 0;
    bool keepOthers = true;
};

// Fills result, piece by piece, with the picked elements. Piece k holds
// elements[offsets[k]] to elements[offsets[k + 1] - 1]; null elements is the
// one identity piece of offsets[1] elements.
void selectRanges(const RangeSettings& s, const TrackedVector<int32_t>& offsets, const int32_t* elements,
                  TrackedVector<int32_t>& result);

}  // namespace zv::geo::groups
