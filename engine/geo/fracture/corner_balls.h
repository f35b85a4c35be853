#pragma once

// The corners of a Voronoi cell as balls through its site p. A site q cuts
// the cell only where a corner lies beyond the bisector, that is when q lies
// inside the ball about that corner through p; a block, a bucket or a site
// outside every ball cannot cut it, now or after later cuts of the shell
// (the cell only shrinks). The slack covers the rounding of these squared
// distances and of the clip's own distances, which stay far below the
// clip's tolerance while the coordinates are within a thousand lengths of
// the origin; beyond that the balls are not active and leave no site out.

#include <algorithm>
#include <cstddef>

#include "core/memory_tracker.h"
#include "geo/fracture/convex_cell.h"
#include "geo/fracture/site_grid.h"

namespace zv::geo::fracture {

class CornerBalls {
public:
    CornerBalls(const SiteGrid& grid, const double paddedBox[6], double length, double eps);

    bool active() const { return active_; }

    // The corners of the cell (each once, though faces share them),
    // farthest from p first.
    void take(const ConvexCell& cell, const double* p);

    // Keeps the balls that reach the box of a block's sites (six doubles,
    // as SiteGrid keeps them) for reachBucket; false when there is none, and
    // no site of the block can cut the cell.
    bool reachBlock(const double* p, const double* box);

    // Keeps the balls of the last block reached that reach the box of the
    // sites of one of its buckets for siteMayCut; false when there is none.
    bool reachBucket(const double* p, const double* box);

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

    static double squared(double x) { return x * x; }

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
    bool keepReaching(const double* p, const double* box, const BallSet& from, BallSet& kept) const;

    static void chunkBoxes(const double* p, BallSet& set);

    // How far x lies outside [lo, hi].
    static double gap(double lo, double x, double hi);
    // The squared distance from (x, y, z) to the box [lo, hi].
    static double boxDistance(double x, double y, double z, const double lo[3], const double hi[3]);

    BallSet balls_;
    BallSet blockBalls_;
    BallSet bucketBalls_;
    bool active_ = false;
    double slack_ = 0;
    double pad_ = 0;
};

}  // namespace zv::geo::fracture
