#include "geo/meshbool/edge_table.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <numeric>

namespace zv::geo::meshbool {
namespace {

constexpr size_t kGrain = 4096;

int findRoot(TrackedVector<int>& parent, int i) {
    while (parent[static_cast<size_t>(i)] != i) {
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        i = parent[static_cast<size_t>(i)];
    }
    return i;
}

}  // namespace

EdgeTable::EdgeTable(const TrackedVector<int>& triangles, size_t pointCount)
    : triangles_(triangles), points_(pointCount), offsets_(pointCount + 1, 0), halfedges_(triangles.size()) {
    for (int p : triangles) {
        ++offsets_[static_cast<size_t>(p) + 1];
    }
    std::partial_sum(offsets_.begin(), offsets_.end(), offsets_.begin());
    TrackedVector<int> next(offsets_.begin(), offsets_.end() - 1);
    for (size_t h = 0; h < triangles.size(); ++h) {
        halfedges_[static_cast<size_t>(next[static_cast<size_t>(triangles[h])]++)] = static_cast<int>(h);
    }
}

int EdgeTable::count(int a, int b, int& found) const {
    int n = 0;
    for (int i = offsets_[static_cast<size_t>(a)]; i < offsets_[static_cast<size_t>(a) + 1]; ++i) {
        const int h = halfedges_[static_cast<size_t>(i)];
        if (to(static_cast<size_t>(h)) == b) {
            found = h;
            ++n;
        }
    }
    return n;
}

bool EdgeTable::closed() const {
    std::atomic<bool> open{false};
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, triangles_.size(), kGrain), [&](const tbb::blocked_range<size_t>& r) {
            int found = -1;
            for (size_t h = r.begin(); h < r.end() && !open.load(std::memory_order_relaxed); ++h) {
                if (count(from(h), to(h), found) != 1 || count(to(h), from(h), found) != 1) {
                    open.store(true, std::memory_order_relaxed);
                }
            }
        });
    return !open.load();
}

bool EdgeTable::pinched() const {
    const size_t n = triangles_.size();
    // The corner at the start of each halfedge in the triangle across it.
    TrackedVector<int> across(n, -1);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, n, kGrain), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t h = r.begin(); h < r.end(); ++h) {
            int reverse = -1;
            if (count(to(h), from(h), reverse) == 1) {
                const size_t g = static_cast<size_t>(reverse);
                across[h] = static_cast<int>(g % 3 == 2 ? g - 2 : g + 1);
            }
        }
    });
    // Corners (named by the halfedge leaving them) around one point join
    // across the edges they share.
    TrackedVector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    for (size_t h = 0; h < n; ++h) {
        if (across[h] >= 0) {
            const int a = findRoot(parent, static_cast<int>(h));
            const int b = findRoot(parent, across[h]);
            parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        }
    }
    TrackedVector<int> fan(points_, -1);
    for (size_t h = 0; h < n; ++h) {
        int& root = fan[static_cast<size_t>(from(h))];
        const int r = findRoot(parent, static_cast<int>(h));
        if (root >= 0 && root != r) {
            return true;
        }
        root = r;
    }
    return false;
}

}  // namespace zv::geo::meshbool
