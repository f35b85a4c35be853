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
// the ball about that corner through p; a block, a bucket or a site outside
// every ball cannot cut it, now or after later cuts of the shell (the cell
// only shrinks). The slack covers the rounding of these squared distances
// and of the clip's own distances, which stay far below the clip's tolerance
// while the coordinates are within a thousand lengths of the origin; beyond
// that no site is left out.
class CornerBalls {
public:
    CornerBalls(const SiteGrid& grid, const double paddedBox[6], double length, double eps) {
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
        TrackedVector<Ball>& balls = balls_.balls;
        balls.clear();
        for (const CellPoint& v : cell.points()) {
            balls.push_back(
                {v.x, v.y, v.z, squared(v.x - p[0]) + squared(v.y - p[1]) + squared(v.z - p[2]), 0, 0});
        }
        std::sort(balls.begin(), balls.end(), [](const Ball& a, const Ball& b) {
            return a.r2 != b.r2 ? a.r2 > b.r2 : a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
        });
        balls.erase(std::unique(balls.begin(), balls.end(),
                                [](const Ball& a, const Ball& b) {
                                    return a.r2 == b.r2 && a.x == b.x && a.y == b.y && a.z == b.z;
                                }),
                    balls.end());
        for (Ball& b : balls) {
            b.within = b.r2 + slack_;
            b.span = 4 * b.within + slack_;
        }
    }

    // Keeps the balls that reach the box of a block's sites for
    // reachBucket; false when there is none, and no site of the block can
    // cut the cell.
    bool reachBlock(const double* p, const double* box) { return keepReaching(p, box, balls_, blockBalls_); }

    // Keeps the balls of the last block reached that reach the box of the
    // sites of one of its buckets for siteMayCut; false when there is none.
    bool reachBucket(const double* p, const double* box) {
        if (!keepReaching(p, box, blockBalls_, bucketBalls_)) {
            return false;
        }
        chunkBoxes(p, bucketBalls_);
        return true;
    }

    // Whether the site q of the last bucket reached, at u = q - p and
    // squared distance d2 from p, may cut its cell.
    bool siteMayCut(const double* q, const double u[3], double d2) const {
        const TrackedVector<Ball>& balls = bucketBalls_.balls;
        for (size_t first = 0; first < balls.size(); first += kChunkBalls) {
            // Every later ball outreaches the site too.
            if (outreaches(balls[first], d2)) {
                return false;
            }
            if (chunkMisses(first, u, d2)) {
                continue;
            }
            for (size_t b = first; b < std::min(first + kChunkBalls, balls.size()); ++b) {
                const Ball& ball = balls[b];
                if (outreaches(ball, d2)) {
                    return false;
                }
                if (squared(q[0] - ball.x) + squared(q[1] - ball.y) + squared(q[2] - ball.z) < ball.within) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    struct Ball {
        double x, y, z, r2;
        // r2 and the slack, and the reach of outreaches.
        double within, span;
    };

    // Balls, largest first, and for a bucket's the box of the centres less
    // p of each chunk of kChunkBalls, at 6 per chunk.
    struct BallSet {
        TrackedVector<Ball> balls;
        TrackedVector<double> chunkBoxes;
    };

    static constexpr size_t kChunkBalls = 8;

    // A ball through p lies within twice its radius of p: it and every
    // smaller one miss whatever is farther than that.
    static bool outreaches(const Ball& b, double d2) { return b.span < d2; }

    // Whether the site at u from p surely lies outside every ball of the
    // chunk from the ball first of the last bucket reached, whose centres v
    // lie in the chunk's box about p: |q - v|^2 - |p - v|^2 = |u|^2 - 2 u.(v
    // - p), bounded below over the box. The margin dwarfs the rounding of
    // this bound and of the balls' own test, both within a few units in the
    // last place of |u|^2 and r^2.
    bool chunkMisses(size_t first, const double u[3], double d2) const {
        const double* box = bucketBalls_.chunkBoxes.data() + 6 * (first / kChunkBalls);
        double bound = d2;
        for (int k = 0; k < 3; ++k) {
            bound -= 2 * std::max(u[k] * box[k], u[k] * box[k + 3]);
        }
        return bound > slack_ + 1e-10 * (d2 + bucketBalls_.balls[first].r2);
    }

    // Keeps the balls of from, in order, that reach box grown by the pad: a
    // ball that holds a site of the box reaches it, and one that outreaches
    // its nearest point outreaches the site.
    bool keepReaching(const double* p, const double* box, const BallSet& from, BallSet& kept) const {
        double lo[3];
        double hi[3];
        for (int k = 0; k < 3; ++k) {
            lo[k] = box[k] - pad_;
            hi[k] = box[k + 3] + pad_;
        }
        const double nearest = boxDistance(p[0], p[1], p[2], lo, hi);
        kept.balls.clear();
        for (const Ball& b : from.balls) {
            if (outreaches(b, nearest)) {
                break;
            }
            if (boxDistance(b.x, b.y, b.z, lo, hi) < b.within) {
                kept.balls.push_back(b);
            }
        }
        return !kept.balls.empty();
    }

    static void chunkBoxes(const double* p, BallSet& set) {
        const size_t count = set.balls.size();
        set.chunkBoxes.resize(6 * ((count + kChunkBalls - 1) / kChunkBalls));
        for (size_t b = 0; b < count; ++b) {
            double* box = set.chunkBoxes.data() + 6 * (b / kChunkBalls);
            const Ball& ball = set.balls[b];
            const double w[3] = {ball.x - p[0], ball.y - p[1], ball.z - p[2]};
            for (int k = 0; k < 3; ++k) {
                box[k] = b % kChunkBalls == 0 ? w[k] : std::min(box[k], w[k]);
                box[k + 3] = b % kChunkBalls == 0 ? w[k] : std::max(box[k + 3], w[k]);
            }
        }
    }

    // How far x lies outside [lo, hi].
    static double gap(double lo, double x, double hi) {
        const double below = lo - x;
        const double above = x - hi;
        return below > 0 ? below : above > 0 ? above : 0;
    }

    static double boxDistance(double x, double y, double z, const double lo[3], const double hi[3]) {
        return squared(gap(lo[0], x, hi[0])) + squared(gap(lo[1], y, hi[1])) + squared(gap(lo[2], z, hi[2]));
    }

    BallSet balls_;
    BallSet blockBalls_;
    BallSet bucketBalls_;
    bool active_ = false;
    double slack_ = 0;
    double pad_ = 0;
};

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
            shell.gather(i, g, r, cellReach + eps, candidates);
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
