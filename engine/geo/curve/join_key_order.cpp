/*
 * An insertion sort over keyed entries that jumps back in doubling steps and then bisects the last
 * gap, so an entry already in order costs one comparison.
 */
#include "geo/curve/join_key_order.h"

#include <algorithm>
#include <iterator>

namespace zv::geo::curve {

void sortByKey(TrackedVector<KeyedControlPoint>& order, std::size_t first, std::size_t last) {
    const auto less = [](const KeyedControlPoint& a, const KeyedControlPoint& b) {
        return a.key < b.key;
    };
    const auto begin = order.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = order.begin() + static_cast<std::ptrdiff_t>(last);
    for (auto it = begin + (first < last ? 1 : 0); it < end; ++it) {
        if (!less(*it, *(it - 1))) {
            continue;
        }
        const KeyedControlPoint moved = *it;
        // Galloping back from it, every entry from above on is past moved.
        auto above = it - 1;
        std::ptrdiff_t step = 1;
        // With keys 1 5 9 13 17 and then 3, above goes from 17 to 13 to 5, and the bisection of
        // what lies below lands just after 1.
        while (above - begin >= step && less(moved, *(above - step))) {
            above -= step;
            step *= 2;
        }
        const auto from = above - begin >= step ? above - step : begin;
        const auto to = std::upper_bound(from, above, moved, less);
        std::move_backward(to, it, it + 1);
        *to = moved;
    }
}

}  // namespace zv::geo::curve
