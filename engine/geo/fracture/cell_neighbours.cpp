#include "geo/fracture/cell_neighbours.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geo/fracture/convex_cell.h"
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

double squared(double x) {
    return x * x;
}

// The corners of a cell as balls through its site p. A site q cuts the cell
// only where a corner lies beyond the bisector, that is when q lies inside
// the ball about that corner through p; a bucket or a site outside every
// ball cannot cut it, now or after later cuts of the shell (the cell only
// shrinks). The slack covers the rounding of these squared distances and of
// the clip's own distances, which stay far below the clip's tolerance while
// the coordinates are within a thousand lengths of the origin; beyond that
// no site is left out.
class CornerBalls {
public:
    CornerBalls(const SiteGrid& grid, const double paddedBox[6], double length, double eps) : grid_(grid) {
        double largest = 0;
        for (int k = 0; k < 6; ++k) {
            largest = std::max({largest, std::fabs(paddedBox[k]), std::fabs(grid.siteBox[k])});
        }
        active_ = eps > 0 && largest <= 1e3 * length;
        slack_ = 1e-13 * largest * largest;
        pad_ = 1e-9 * largest;
    }

    bool active() const { return active_; }

    // The corners of the cell (each once, though faces share them),
    // farthest from p first.
    void take(const ConvexCell& cell, const double* p) {
        balls_.clear();
        for (const CellPoint& v : cell.points()) {
            balls_.push_back(
                {v.x, v.y, v.z, squared(v.x - p[0]) + squared(v.y - p[1]) + squared(v.z - p[2])});
        }
        std::sort(balls_.begin(), balls_.end(), [](const Ball& a, const Ball& b) {
            return a.r2 != b.r2 ? a.r2 > b.r2 : a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
        });
        balls_.erase(std::unique(balls_.begin(), balls_.end(),
                                 [](const Ball& a, const Ball& b) {
                                     return a.r2 == b.r2 && a.x == b.x && a.y == b.y && a.z == b.z;
                                 }),
                     balls_.end());
    }

    // Keeps the balls that reach the bucket at cell (x, y, z) for siteMayCut;
    // false when there is none, and no site of the bucket can cut the cell.
    bool reachBucket(const double* p, const int32_t cell[3]) {
        double lo[3];
        double hi[3];
        for (int k = 0; k < 3; ++k) {
            const int32_t count = grid_.counts[k];
            const double origin = grid_.siteBox[k];
            lo[k] = (cell[k] == 0 ? origin : origin + cell[k] * grid_.cellSize[k]) - pad_;
            hi[k] =
                (cell[k] == count - 1 ? grid_.siteBox[k + 3] : origin + (cell[k] + 1) * grid_.cellSize[k]) +
                pad_;
        }
        const double nearest = boxDistance(p[0], p[1], p[2], lo, hi);
        reaching_.clear();
        for (const Ball& b : balls_) {
            if (outreaches(b, nearest)) {
                break;
            }
            if (boxDistance(b.x, b.y, b.z, lo, hi) < b.r2 + slack_) {
                reaching_.push_back(b);
            }
        }
        return !reaching_.empty();
    }

    // Whether the site q of the last bucket reached, at squared distance d2
    // from p, may cut its cell.
    bool siteMayCut(const double* q, double d2) const {
        for (const Ball& b : reaching_) {
            if (outreaches(b, d2)) {
                return false;
            }
            if (squared(q[0] - b.x) + squared(q[1] - b.y) + squared(q[2] - b.z) < b.r2 + slack_) {
                return true;
            }
        }
        return false;
    }

private:
    struct Ball {
        double x, y, z, r2;
    };

    // A ball through p lies within twice its radius of p: it and every
    // smaller one miss whatever is farther than that.
    bool outreaches(const Ball& b, double d2) const { return 4 * (b.r2 + slack_) + slack_ < d2; }

    static double boxDistance(double x, double y, double z, const double lo[3], const double hi[3]) {
        const double at[3] = {x, y, z};
        double d2 = 0;
        for (int k = 0; k < 3; ++k) {
            d2 += squared(std::max({lo[k] - at[k], 0.0, at[k] - hi[k]}));
        }
        return d2;
    }

    const SiteGrid& grid_;
    TrackedVector<Ball> balls_;
    TrackedVector<Ball> reaching_;
    bool active_ = false;
    double slack_ = 0;
    double pad_ = 0;
};

// The sites of the grid cells at Chebyshev distance r from cell g, as
// (squared distance, site) pairs, without site i, sites at p, sites
// farther than farthest and sites that cannot cut the cell: a cell only
// shrinks, so these would be skipped.
void gatherShell(const SiteGrid& grid, const double* sites, int64_t i, const int32_t g[3], int32_t r,
                 double tooClose, double farthest, CornerBalls& balls, TrackedVector<KeyIndex>& candidates) {
    const int32_t* n = grid.counts;
    const double* p = sites + 3 * i;
    for (int32_t z = std::max(0, g[2] - r); z <= std::min(n[2] - 1, g[2] + r); ++z) {
        for (int32_t y = std::max(0, g[1] - r); y <= std::min(n[1] - 1, g[1] + r); ++y) {
            // Inside the shell's faces only the two ends of the x row count.
            const bool onFace = std::abs(z - g[2]) == r || std::abs(y - g[1]) == r;
            const int32_t step = onFace ? 1 : 2 * r;
            for (int32_t x = g[0] - r; x <= g[0] + r; x += step) {
                if (x < 0 || x >= n[0]) {
                    continue;
                }
                const int64_t bucket = int64_t{n[0]} * (int64_t{n[1]} * z + y) + x;
                const int32_t end = grid.cellStarts[static_cast<size_t>(bucket + 1)];
                int32_t e = grid.cellStarts[static_cast<size_t>(bucket)];
                const int32_t cell[3] = {x, y, z};
                if (e == end || (balls.active() && !balls.reachBucket(p, cell))) {
                    continue;
                }
                for (; e < end; ++e) {
                    const int32_t j = grid.siteIndices[static_cast<size_t>(e)];
                    if (j == i) {
                        continue;
                    }
                    const double* q = grid.cellSites.data() + 3 * static_cast<size_t>(e);
                    const double dx = q[0] - p[0];
                    const double dy = q[1] - p[1];
                    const double dz = q[2] - p[2];
                    const double d2 = dx * dx + dy * dy + dz * dz;
                    if (!(d2 <= tooClose) && !(d2 > farthest) &&
                        (!balls.active() || balls.siteMayCut(q, d2))) {
                        candidates.push_back({d2, j});
                    }
                }
            }
        }
    }
}

}  // namespace

void findCellNeighbours(CookBuffers* buffers, const double paddedBox[6], const SiteGrid& grid, double length,
                        int64_t first, int64_t last, const CookStop& stop) {
    const double* sites = buffers->workSites.data();
    const double eps = grid.eps;
    const double tooClose = length * 1e-24 * length;
    ConvexCell cell;
    CornerBalls balls(grid, paddedBox, length, eps);
    TrackedVector<KeyIndex> candidates;
    for (int64_t i = first; i < last; ++i) {
        stop.check();
        const double* p = sites + 3 * i;
        cell.initBox(paddedBox);
        int32_t g[3];
        for (int k = 0; k < 3; ++k) {
            g[k] = gridCoordinate(grid, k, p[k]);
        }
        // Only a clip that cuts changes the cell and its reach.
        double cellReach = reach(cell, p);
        for (int32_t r = 0;; ++r) {
            candidates.clear();
            if (balls.active()) {
                balls.take(cell, p);
            }
            gatherShell(grid, sites, i, g, r, tooClose, cellReach + eps, balls, candidates);
            sortKeyIndex(candidates);
            for (const KeyIndex& c : candidates) {
                if (cell.empty()) {
                    break;
                }
                if (c.key > cellReach + eps) {
                    continue;
                }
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
