#include "geo/spatial/box_tree.h"

namespace zv::geo::spatial {

namespace {

// (nodeCount(n), nodeCount(n + 1)) in O(log n): the halves of n and n + 1
// are k and k + 1.
std::pair<int32_t, int32_t> nodeCountPair(int64_t n) {
    if (n <= kLeafItems) {
        return {1, n + 1 <= kLeafItems ? 1 : 3};
    }
    const auto [a, b] = nodeCountPair(n / 2);
    if (n % 2 == 0) {
        return {1 + 2 * a, 1 + a + b};
    }
    return {1 + a + b, 1 + 2 * b};
}

}  // namespace

int32_t nodeCount(int64_t n) {
    return nodeCountPair(n).first;
}

}  // namespace zv::geo::spatial
