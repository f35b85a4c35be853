#include "geo/fracture/cell_neighbours.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/cook_stop_work.h"
#include "geo/fracture/convex_cell.h"
#include "geo/fracture/corner_balls.h"
#include "geo/fracture/key_order.h"

namespace zv::geo::fracture {

namespace {

// Four times the largest squared distance from p to a corner of the cell:
// no site farther than this can cut it.
double reach(const ConvexCell& cell, const double* p) {
    double largest = 0;
    for (const CellPoint& q : cell.points()) {
        const double dx = q.x - p[0];
        const double dy = q.y - p[1];
        const double dz = q.z - p[2];
        largest = std::max(largest, dx * dx + dy * dy + dz * dz);
    }
    return 4 * largest;
}

CutPlane bisector(const double* p, const double* q, int32_t neighbour) {
    const double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    CutPlane plane{{d[0] / length, d[1] / length, d[2] / length}, 0, neighbour};
    for (int k = 0; k < 3; ++k) {
        plane.offset += plane.normal[k] * 0.5 * (p[k] + q[k]);
    }
    return plane;
}

// The cells [lo, hi] of an axis within r of g, clipped to the n cells.
struct Span {
    int32_t lo;
    int32_t hi;
};

Span within(int32_t g, int32_t r, int32_t n, int32_t lo, int32_t hi) {
    return {std::max({lo, g - r, 0}), std::min({hi, g + r, n - 1})};
}

// Whether a span reaches a face of the shell of radius r about g.
bool onShellFace(const Span& s, int32_t g, int32_t r) {
    return s.lo == g - r || s.hi == g + r;
}

// The sites of the grid cells at Chebyshev distance r from cell g, as
// (squared distance, site) pairs, without site i, sites at p, sites
// farther than farthest and sites that cannot cut the cell: a cell only
// shrinks, so these would be skipped. The pairs come block by block; their
// order is the caller's to fix.
class ShellGather {
public:
    ShellGather(const SiteGrid& grid, const double* sites, double tooClose, CornerBalls& balls)
        : grid_(grid), sites_(sites), tooClose_(tooClose), balls_(balls) {}

    void gather(int64_t i, const int32_t g[3], int32_t r, double farthest,
                TrackedVector<KeyIndex>& candidates) {
        i_ = i;
        p_ = sites_ + 3 * i;
        g_ = g;
        r_ = r;
        farthest_ = farthest;
        candidates_ = &candidates;
        const int32_t* n = grid_.counts;
        const int32_t* blocks = grid_.blockCounts;
        const int32_t bz0 = std::max(0, g[2] - r) / kBlockCells;
        const int32_t bz1 = std::min(n[2] - 1, g[2] + r) / kBlockCells;
        const int32_t by0 = std::max(0, g[1] - r) / kBlockCells;
        const int32_t by1 = std::min(n[1] - 1, g[1] + r) / kBlockCells;
        const int32_t bx0 = std::max(0, g[0] - r) / kBlockCells;
        const int32_t bx1 = std::min(n[0] - 1, g[0] + r) / kBlockCells;
        for (int32_t bz = bz0; bz <= bz1; ++bz) {
            const Span zs = blockSpan(2, bz);
            for (int32_t by = by0; by <= by1; ++by) {
                const Span ys = blockSpan(1, by);
                const int64_t row = (int64_t{bz} * blocks[1] + by) * blocks[0];
                if (onShellFace(zs, g[2], r) || onShellFace(ys, g[1], r)) {
                    for (int32_t bx = bx0; bx <= bx1; ++bx) {
                        gatherBlock(row + bx, blockSpan(0, bx), ys, zs);
                    }
                    continue;
                }
                // Off the shell's faces in y and z only the blocks holding
                // the two ends of the x rows count.
                if (g[0] - r >= 0) {
                    gatherBlock(row + bx0, blockSpan(0, bx0), ys, zs);
                }
                if (g[0] + r < n[0] && (bx1 != bx0 || g[0] - r < 0)) {
                    gatherBlock(row + bx1, blockSpan(0, bx1), ys, zs);
                }
            }
        }
    }

private:
    Span blockSpan(int axis, int32_t b) const {
        return within(g_[axis], r_, grid_.counts[axis], b * kBlockCells, b * kBlockCells + kBlockCells - 1);
    }

    void gatherBlock(int64_t block, const Span& xs, const Span& ys, const Span& zs) {
        if (grid_.blockSiteCounts[static_cast<size_t>(block)] == 0 ||
            (balls_.active() && !balls_.reachBlock(p_, grid_.blockBoxes.data() + 6 * block))) {
            return;
        }
        const int32_t* n = grid_.counts;
        for (int32_t z = zs.lo; z <= zs.hi; ++z) {
            for (int32_t y = ys.lo; y <= ys.hi; ++y) {
                const int64_t row = int64_t{n[0]} * (int64_t{n[1]} * z + y);
                if (std::abs(z - g_[2]) == r_ || std::abs(y - g_[1]) == r_) {
                    for (int32_t x = xs.lo; x <= xs.hi; ++x) {
                        gatherBucket(row + x);
                    }
                    continue;
                }
                // Inside the shell's faces only the two ends of the x row count,
                // distinct as r > 0 there.
                if (xs.lo == g_[0] - r_) {
                    gatherBucket(row + xs.lo);
                }
                if (xs.hi == g_[0] + r_) {
                    gatherBucket(row + xs.hi);
                }
            }
        }
    }

    void gatherBucket(int64_t bucket) {
        const int32_t end = grid_.cellStarts[static_cast<size_t>(bucket + 1)];
        int32_t e = grid_.cellStarts[static_cast<size_t>(bucket)];
        if (e == end || (balls_.active() && !balls_.reachBucket(p_, grid_.cellBoxes.data() + 6 * bucket))) {
            return;
        }
        for (; e < end; ++e) {
            const int32_t j = grid_.siteIndices[static_cast<size_t>(e)];
            if (j == i_) {
                continue;
            }
            const double* q = grid_.cellSites.data() + 3 * static_cast<size_t>(e);
            const double dx = q[0] - p_[0];
            const double dy = q[1] - p_[1];
            const double dz = q[2] - p_[2];
            const double d2 = dx * dx + dy * dy + dz * dz;
            const double u[3] = {dx, dy, dz};
            if (!(d2 <= tooClose_) && !(d2 > farthest_) &&
                (!balls_.active() || balls_.siteMayCut(q, u, d2))) {
                candidates_->push_back({d2, j});
            }
        }
    }

    const SiteGrid& grid_;
    const double* sites_;
    double tooClose_;
    CornerBalls& balls_;
    int64_t i_ = 0;
    const double* p_ = nullptr;
    const int32_t* g_ = nullptr;
    int32_t r_ = 0;
    double farthest_ = 0;
    TrackedVector<KeyIndex>* candidates_ = nullptr;
};

}  // namespace

void findCellNeighbours(CookBuffers* buffers, const double paddedBox[6], const SiteGrid& grid, double length,
                        int64_t first, int64_t last, const CookStop& stop) {
    const double* sites = buffers->workSites.data();
    const double eps = grid.eps;
    const double tooClose = length * 1e-24 * length;
    ConvexCell cell;
    CornerBalls balls(grid, paddedBox, length, eps);
    ShellGather shell(grid, sites, tooClose, balls);
    TrackedVector<KeyIndex> candidates;
    // The shells around a site whose cell reaches far can hold most of the
    // sites: the clips are counted, a test each; each shell looks as well.
    StopCounter clips(stop, kTestsPerLook);
    for (int64_t i = first; i < last; ++i) {
        const double* p = sites + 3 * i;
        cell.initBox(paddedBox);
        int32_t g[3];
        for (int k = 0; k < 3; ++k) {
            g[k] = gridCoordinate(grid, k, p[k]);
        }
        // Only a clip that cuts changes the cell and its reach.
        double cellReach = reach(cell, p);
        // Every shell looks at the stop: the first one for the site.
        for (int32_t r = 0;; ++r) {
            stop.check();
            candidates.clear();
            if (balls.active()) {
                balls.take(cell, p);
            }
            shell.gather(i, g, r, cellReach + eps, candidates);
            sortKeyIndex(candidates);
            for (const KeyIndex& c : candidates) {
                if (cell.empty()) {
                    break;
                }
                if (c.key > cellReach + eps) {
                    continue;
                }
                clips.add(1);
                if (cell.clip(bisector(p, sites + 3 * static_cast<int64_t>(c.index), c.index), eps)) {
                    cellReach = reach(cell, p);
                }
            }
            if (cell.empty()) {
                break;
            }
            // For r = 0 without a cell size the product is not a number and
            // the search goes on.
            const double covered = r * grid.smallestCellSize;
            if (covered * covered >= cellReach || r >= grid.largestCount) {
                break;
            }
        }
        TrackedVector<int32_t>& list = buffers->neighbours[static_cast<size_t>(i)];
        for (const CellFace& face : cell.faces()) {
            if (face.neighbour >= 0) {
                list.push_back(face.neighbour);
            }
        }
    }
}

}  // namespace zv::geo::fracture
