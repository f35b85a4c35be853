/*
 * Groups the halfedges of a triangle list by start point with a counting sort, then finds for each
 * halfedge the one that runs back along it. The constructor does all the matching, and later calls
 * just read its tables: closed() scans reverse_, and pinched() joins corners across it with a
 * union-find local to the call. A reverse of -1 stands for none as well as for several, so neither
 * test has to count again.
 */
#include "geo/meshbool/edge_table.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <numeric>

#include "core/cook_stop_work.h"

namespace zv::geo::meshbool {
namespace {

constexpr size_t kGrain = 4096;

int findEdgeRoot(TrackedVector<int>& parent, int i) {
    while (parent[static_cast<size_t>(i)] != i) {
        // Path halving: i is hung on its grandparent, so long chains shorten while they are
        // walked.
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        i = parent[static_cast<size_t>(i)];
    }
    return i;
}

}  // namespace

EdgeTable::EdgeTable(const TrackedVector<int>& triangles, size_t pointCount, const CookStop& stop)
    : triangles_(triangles),
      points_(pointCount),
      stop_(stop),
      offsets_(pointCount + 1, 0),
      halfedges_(triangles.size()),
      reverse_(triangles.size(), -1) {
    for (size_t h = 0; h < triangles.size(); ++h) {
        checkStretch(stop, static_cast<int64_t>(h));
        ++offsets_[static_cast<size_t>(triangles[h]) + 1];
    }
    // After the sum, the halfedges of point p fill offsets_[p] up to offsets_[p + 1]. For
    // triangles 0 1 2 and 0 2 1 the counts 2, 2, 2 become offsets 0, 2, 4, 6, and halfedges_
    // becomes 0 3 1 5 2 4.
    std::partial_sum(offsets_.begin(), offsets_.end(), offsets_.begin());
    TrackedVector<int> next(offsets_.begin(), offsets_.end() - 1);
    for (size_t h = 0; h < triangles.size(); ++h) {
        checkStretch(stop, static_cast<int64_t>(h));
        halfedges_[static_cast<size_t>(next[static_cast<size_t>(triangles[h])]++)] = static_cast<int>(h);
    }
    // Candidates are the halfedges that leave h's end; those that end at h's start run back along
    // it. An iteration writes reverse_[h] alone, so the ranges do not overlap.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, triangles.size(), kGrain),
                      [&](const tbb::blocked_range<size_t>& r) {
                          // Each range looks first: a thread may take many short ones.
                          stop.check();
                          for (size_t h = r.begin(); h < r.end(); ++h) {
                              checkStretch(stop, static_cast<int64_t>(h - r.begin()));
                              const int a = to(h);
                              const int b = from(h);
                              int found = -1;
                              int count = 0;
                              for (int i = offsets_[static_cast<size_t>(a)];
                                   i < offsets_[static_cast<size_t>(a) + 1]; ++i) {
                                  const int g = halfedges_[static_cast<size_t>(i)];
                                  if (to(static_cast<size_t>(g)) == b) {
                                      found = g;
                                      ++count;
                                  }
                              }
                              reverse_[h] = count == 1 ? found : -1;
                          }
                      });
}

// A directed edge used twice leaves its reverse, or itself, without one reverse.
bool EdgeTable::closed() const {
    return std::all_of(reverse_.begin(), reverse_.end(), [](int g) { return g >= 0; });
}

bool EdgeTable::pinched() const {
    const size_t n = triangles_.size();
    // Corners (named by the halfedge leaving them) around one point join
    // across the edges they share: the corner at the start of a halfedge and
    // the one at the end of its reverse.
    TrackedVector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    for (size_t h = 0; h < n; ++h) {
        checkStretch(stop_, static_cast<int64_t>(h));
        const int g = reverse_[h];
        if (g >= 0) {
            const int a = findEdgeRoot(parent, static_cast<int>(h));
            // The halfedge after g starts where h starts, so the two joined corners lie at the
            // same point. The step wraps within the triangle: after g = 5 comes 3.
            const int b = findEdgeRoot(parent, g % 3 == 2 ? g - 2 : g + 1);
            parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        }
    }
    TrackedVector<int> fan(points_, -1);
    for (size_t h = 0; h < n; ++h) {
        checkStretch(stop_, static_cast<int64_t>(h));
        int& root = fan[static_cast<size_t>(from(h))];
        const int r = findEdgeRoot(parent, static_cast<int>(h));
        // fan keeps the first root met at a point. A different root there means triangles that
        // share the point but are not linked through shared edges. Points without triangles stay
        // at -1.
        if (root >= 0 && root != r) {
            return true;
        }
        root = r;
    }
    return false;
}

}  // namespace zv::geo::meshbool
