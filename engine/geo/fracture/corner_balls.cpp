/*
 * Turns the corners of a cell into balls and sieves them in stages, so that siteMayCut is left
 * with few to test. take fills the full list, reachBlock copies the balls that reach a block, and
 * reachBucket narrows those to one bucket and boxes them in chunks. Each stage reads what the one
 * before left behind, so the calls must come in that order and with the same p. Every list keeps
 * the largest-first order of take, on which the early exits rely.
 */
#include "geo/fracture/corner_balls.h"

#include <cmath>

namespace zv::geo::fracture {

// With lo <= hi at most one difference is positive: for [2, 5], x = 1 gives 1, x = 7 gives 2 and x
// = 3 gives 0.
double CornerBalls::gap(double lo, double x, double hi) {
    const double below = lo - x;
    const double above = x - hi;
    return below > 0 ? below : above > 0 ? above : 0;
}

double CornerBalls::boxDistance(double x, double y, double z, const double lo[3], const double hi[3]) {
    return squared(gap(lo[0], x, hi[0])) + squared(gap(lo[1], y, hi[1])) + squared(gap(lo[2], z, hi[2]));
}

CornerBalls::CornerBalls(const SiteGrid& grid, const double paddedBox[6], double length, double eps) {
    double largest = 0;
    for (int k = 0; k < 6; ++k) {
        largest = std::max({largest, std::fabs(paddedBox[k]), std::fabs(grid.siteBox[k])});
    }
    active_ = eps > 0 && largest <= 1e3 * length;
    // The slack is added to squared distances and so grows with the square of the coordinates,
    // while the pad is a plain length: a largest coordinate of 10 gives 1e-11 and 1e-8.
    slack_ = 1e-13 * largest * largest;
    pad_ = 1e-9 * largest;
}

void CornerBalls::take(const ConvexCell& cell, const double* p) {
    TrackedVector<Ball>& balls = balls_.balls;
    balls.clear();
    for (const CellPoint& v : cell.points()) {
        balls.push_back(
            {v.x, v.y, v.z, squared(v.x - p[0]) + squared(v.y - p[1]) + squared(v.z - p[2]), 0, 0});
    }
    // Ties in r2 are broken by the coordinates so that copies of one corner end up side by side,
    // which std::unique needs to drop them.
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
        // Twice the radius, squared, is four times r2: a ball with r2 = 9 has a span just above 36
        // and misses sites more than about 6 from p.
        b.span = 4 * b.within + slack_;
    }
}

bool CornerBalls::reachBlock(const double* p, const double* box) {
    return keepReaching(p, box, balls_, blockBalls_);
}

bool CornerBalls::reachBucket(const double* p, const double* box) {
    if (!keepReaching(p, box, blockBalls_, bucketBalls_)) {
        // The chunk boxes stay as an earlier bucket left them, but with no ball kept siteMayCut
        // returns before it reads one.
        return false;
    }
    chunkBoxes(p, bucketBalls_);
    return true;
}

bool CornerBalls::keepReaching(const double* p, const double* box, const BallSet& from, BallSet& kept) const {
    double lo[3];
    double hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = box[k] - pad_;
        hi[k] = box[k + 3] + pad_;
    }
    const double nearest = boxDistance(p[0], p[1], p[2], lo, hi);
    kept.balls.clear();
    for (const Ball& b : from.balls) {
        // The span falls with r2 along the list, so every later ball misses the box too.
        if (outreaches(b, nearest)) {
            break;
        }
        if (boxDistance(b.x, b.y, b.z, lo, hi) < b.within) {
            kept.balls.push_back(b);
        }
    }
    return !kept.balls.empty();
}

void CornerBalls::chunkBoxes(const double* p, BallSet& set) {
    const size_t count = set.balls.size();
    set.chunkBoxes.resize(6 * ((count + kChunkBalls - 1) / kChunkBalls));
    for (size_t b = 0; b < count; ++b) {
        double* box = set.chunkBoxes.data() + 6 * (b / kChunkBalls);
        const Ball& ball = set.balls[b];
        const double w[3] = {ball.x - p[0], ball.y - p[1], ball.z - p[2]};
        for (int k = 0; k < 3; ++k) {
            // The first ball of a chunk overwrites whatever resize left there, and the others
            // widen the box. Ten balls make two chunks, the second holding balls 8 and 9.
            box[k] = b % kChunkBalls == 0 ? w[k] : std::min(box[k], w[k]);
            box[k + 3] = b % kChunkBalls == 0 ? w[k] : std::max(box[k + 3], w[k]);
        }
    }
}

}  // namespace zv::geo::fracture
