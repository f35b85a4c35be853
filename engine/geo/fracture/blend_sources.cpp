/*
 * Blends two weighted source lists into one of at most four entries. Both lists are scaled by
 * their share of t and merged so that a source appears once; if more than four remain, the
 * heaviest four are kept and rescaled to sum to 1.
 */
#include <algorithm>
#include <cmath>

#include "geo/fracture/cell_piece.h"

namespace zv::geo::fracture {

namespace {

struct Pair {
    int32_t source;
    double weight;
};

void collect(const SourceEntry& e, double scale, Pair* pairs, int& count) {
    // Two lists of at most four entries each are what keeps the caller's eight pairs sufficient.
    const int used = std::min<int>(e.count, 4);
    for (int k = 0; k < used; ++k) {
        const double w = static_cast<double>(e.weight[k]) * scale;
        if (w == 0.0) {
            continue;
        }
        int found = 0;
        while (found < count && pairs[found].source != e.source[k]) {
            ++found;
        }
        if (found < count) {
            pairs[found].weight += w;
        } else {
            pairs[count++] = {e.source[k], w};
        }
    }
}

// Heavier first; NaN after every number.
bool heavier(const Pair& a, const Pair& b) {
    // A NaN never ranks ahead, which keeps the order consistent for sorting.
    if (std::isnan(a.weight)) {
        return false;
    }
    return std::isnan(b.weight) || a.weight > b.weight;
}

}  // namespace

namespace detail {

SourceEntry blendMany(const SourceEntry& a, const SourceEntry& b, double t) {
    Pair pairs[8];
    int count = 0;
    collect(a, 1.0 - t, pairs, count);
    collect(b, t, pairs, count);
    // Every scaled weight was zero, so the nearer input is returned whole; t = 0.5 picks b.
    if (count == 0) {
        return t < 0.5 ? a : b;
    }
    SourceEntry out;
    // Up to four sources keep their blended weights as they are, without rescaling.
    if (count <= 4) {
        for (int k = 0; k < count; ++k) {
            out.source[k] = pairs[k].source;
            out.weight[k] = static_cast<float>(pairs[k].weight);
        }
        out.count = static_cast<uint8_t>(count);
        return out;
    }
    // Stable insertion sort: the pairs are few and nothing is allocated.
    for (int i = 1; i < count; ++i) {
        const Pair moved = pairs[i];
        int j = i;
        for (; j > 0 && heavier(moved, pairs[j - 1]); --j) {
            pairs[j] = pairs[j - 1];
        }
        pairs[j] = moved;
    }
    // Weights 0.5, 0.2, 0.15, 0.1, 0.05 lose the last one; the sum is 0.95 and the first becomes
    // about 0.526. A sum that is NaN or not positive gives each source 0.25.
    const double sum = pairs[0].weight + pairs[1].weight + pairs[2].weight + pairs[3].weight;
    for (int k = 0; k < 4; ++k) {
        out.source[k] = pairs[k].source;
        out.weight[k] = sum > 0 ? static_cast<float>(pairs[k].weight / sum) : 0.25f;
    }
    out.count = 4;
    return out;
}

}  // namespace detail

}  // namespace zv::geo::fracture
