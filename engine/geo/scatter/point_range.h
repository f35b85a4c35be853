#pragma once

#include <cstdint>

namespace zv::geo::scatter {

// The points [first, next entry's first) lie on primitive slot `slot`; a
// terminator {slot count, point count} follows the last entry.
struct PointRange {
    int32_t slot;
    int32_t first;
};

}  // namespace zv::geo::scatter
