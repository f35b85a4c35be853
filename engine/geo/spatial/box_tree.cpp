#include "geo/spatial/box_tree.h"

#include <bit>

namespace zv::geo::spatial {

// The ranges d levels down hold k = n >> d items or k + 1, the larger ones
// n - (k << d) of them. At the first level with k <= 4 every range is a
// leaf, except that ranges of five (k = 4) split once more into two.
int32_t nodeCount(int64_t n) {
    if (n <= kLeafItems) {
        return 1;
    }
    const auto u = static_cast<uint64_t>(n);
    const int width = std::bit_width(u);
    const int depth = (u >> (width - 3)) == kLeafItems ? width - 3 : width - 2;
    const uint64_t k = u >> depth;
    const uint64_t larger = u - (k << depth);
    const uint64_t leaves = (uint64_t{1} << depth) + (k == kLeafItems ? larger : 0);
    return static_cast<int32_t>(2 * leaves - 1);
}

}  // namespace zv::geo::spatial
