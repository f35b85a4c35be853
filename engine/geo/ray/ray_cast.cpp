/*
 * Finds where a ray meets the collision polygons by walking the scratch's box hierarchy with a
 * fixed stack, testing the polygons of the leaves it reaches and keeping the best hit. Box tests
 * use slightly widened distance limits so that rounding does not discard a hit, while the hit
 * itself is held to the exact range. A sampled cast scatters the direction, runs the same walk per
 * sample and combines the hits into one. Casts only read the built scratch and keep their state
 * locally, so they can run in parallel if each caller brings its own hit list.
 */
#include "geo/ray/ray_cast.h"

#include <algorithm>
#include <cmath>

#include "core/math/bilinear.h"
#include "core/math/mix64.h"

namespace zv::geo::ray {

namespace {

constexpr double kBoxSlack = 1.0000000000000004;
// Each inner step replaces its entry by at most two, so the stack grows by at most one entry per
// hierarchy level.
constexpr int kCastStackSize = 128;
constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;

// The margin is relative: 1000 becomes 1000 - 1e-9, and 0 stays 0.
double lowerBound(double tmin) {
    return tmin - std::abs(tmin) * 1e-12;
}

// The absolute term keeps a margin even at 0, and an infinite limit stays infinite.
double upperBound(double x) {
    return x + std::abs(x) * 1e-12 + 1e-12;
}

// Touching intervals must survive rounding: with far at 2, near has to exceed it by about 9e-16
// before the box is rejected.
bool beyond(double near, double far) {
    return near > far * kBoxSlack + 1e-300;
}

// rayBoxEntry, inlined into the walks, which call it for every box they test.
[[gnu::always_inline]] inline bool boxEntry(const Box& box, const math::Vec3d& origin,
                                            const math::Vec3d& inverseDir, double& near, double& far) {
    for (int axis = 0; axis < 3; ++axis) {
        const double t0 = (box.min[axis] - origin[axis]) * inverseDir[axis];
        const double t1 = (box.max[axis] - origin[axis]) * inverseDir[axis];
        // A zero direction component has an infinite inverse, and 0 times infinity is NaN when the
        // origin lies exactly on a box plane. The axis then sets no distance limit; the origin
        // only has to lie between the planes, bounds included.
        if (std::isnan(t0) || std::isnan(t1)) {
            if (origin[axis] < box.min[axis] || origin[axis] > box.max[axis]) {
                return false;
            }
            continue;
        }
        near = std::max(near, std::min(t0, t1));
        far = std::min(far, std::max(t0, t1));
        if (beyond(near, far)) {
            return false;
        }
    }
    return true;
}

// Ray against triangle (p0, p1, p2): true with t and the weights w1, w2 of
// p1 and p2.
bool hitTriangle(const math::Vec3d& o, const math::Vec3d& d, const math::Vec3d& p0, const math::Vec3d& p1,
                 const math::Vec3d& p2, double& t, double& w1, double& w2) {
    // Solves o + t*d = p0 + w1*e1 + w2*e2 by determinants. The sign of det is not tested, so both
    // sides of the triangle can be hit.
    const math::Vec3d e1 = p1 - p0;
    const math::Vec3d e2 = p2 - p0;
    const math::Vec3d pv = math::cross(d, e2);
    const double det = math::dot(e1, pv);
    // Rejects degenerate triangles and rays parallel to the plane; the negated form also catches a
    // NaN determinant.
    if (!(std::abs(det) > 1e-300)) {
        return false;
    }
    const math::Vec3d s = o - p0;
    w1 = math::dot(s, pv) / det;
    // The small tolerance keeps a ray along a shared edge from slipping between two triangles.
    // Callers clamp the weights afterwards and check the range of t.
    if (w1 < -1e-9 || w1 > 1.000000001) {
        return false;
    }
    const math::Vec3d qv = math::cross(s, e1);
    w2 = math::dot(d, qv) / det;
    if (w2 < -1e-9 || w1 + w2 > 1.000000001) {
        return false;
    }
    t = math::dot(e2, qv) / det;
    return true;
}

// The state of one cast. Scratch, origin and direction are held by reference and must outlive it.
struct Caster {
    const Scratch& scratch;
    const math::Vec3d& origin;
    const math::Vec3d& dir;
    bool lookfar;
    double tmin;
    double tmax;
    RayHit best;

    bool holding() const { return best.prim >= 0; }

    // A closest search shrinks its limit to the best hit so far. A farthest search has to keep
    // tmax, since later hits may lie beyond the current one.
    double farBound() const { return upperBound(!lookfar && holding() ? std::min(best.t, tmax) : tmax); }

    void offer(int32_t k, double t, double u, double v) {
        if (t < tmin || t > tmax) {
            return;
        }
        // Ties go to the lower index, which makes the result independent of visiting order:
        // polygons 7 and 3 both at t = 2 give 3 either way.
        const bool accept = !holding() || (t != best.t && (lookfar ? t > best.t : t < best.t)) ||
                            (t == best.t && k < best.prim);
        if (accept) {
            best = {k, t, u, v};
        }
    }

    void intersect(int32_t k) {
        const int32_t first = scratch.cornerStart[static_cast<size_t>(k)];
        // The entry after k marks the end of its corners, so cornerStart needs one more entry than
        // there are polygons.
        const int m = scratch.cornerStart[static_cast<size_t>(k) + 1] - first;
        const math::Vec3d* c = scratch.corners.data() + first;
        if (m == 4) {
            double t[2];
            double u[2];
            double v[2];
            // A bilinear patch can be crossed twice; both roots are offered, and offer picks by
            // range and search direction.
            const int roots = math::intersectBilinear(c[0], c[1], c[2], c[3], origin, dir, 1e-9, t, u, v);
            for (int r = 0; r < roots; ++r) {
                offer(k, t[r], std::clamp(u[r], 0.0, 1.0), std::clamp(v[r], 0.0, 1.0));
            }
        } else if (m == 3) {
            double t;
            double w1;
            double w2;
            if (hitTriangle(origin, dir, c[0], c[1], c[2], t, w1, w2)) {
                const double u = std::clamp(w1, 0.0, 1.0);
                // Limiting v to 1 - u keeps the two weights from summing above 1 after the
                // tolerance.
                offer(k, t, u, std::clamp(w2, 0.0, 1.0 - u));
            }
        } else if (m >= 1) {
            // Other polygons are tested as a fan of triangles around the centroid, one per edge,
            // with the modulo closing the last edge.
            const math::Vec3d& centre = scratch.primCentroids[static_cast<size_t>(k)];
            for (int j = 0; j < m; ++j) {
                double t;
                double wj;
                double wj1;
                if (!hitTriangle(origin, dir, centre, c[j], c[(j + 1) % m], t, wj, wj1)) {
                    continue;
                }
                const double a = std::clamp(wj, 0.0, 1.0);
                const double b = std::clamp(wj1, 0.0, 1.0 - a);
                // Splits the corner weights into a place on the edge and a centroid weight. With 5
                // corners, j = 2, a = 0.3 and b = 0.1, f is 0.25, u is 2.25 / 5 = 0.45 and v is
                // 0.6. At the centroid itself both weights are 0, and f is set to 0 to avoid
                // dividing by zero.
                const double f = a + b == 0 ? 0.0 : b / (a + b);
                offer(k, t, (j + f) / m, 1 - a - b);
            }
        }
    }

    void leaf(const Scratch::Node& node, const math::Vec3d& inv) {
        for (int32_t i = node.first; i < node.first + node.count; ++i) {
            const int32_t k = scratch.leafOrder[static_cast<size_t>(i)];
            // The box of an axis-aligned flat polygon has no thickness, so it is padded before the
            // test. The far limit is read anew per polygon, letting a hit in this leaf rule out
            // its later ones.
            const Box padded = paddedBox(scratch.primBounds[static_cast<size_t>(k)]);
            double near = lowerBound(tmin);
            double far = farBound();
            if (boxEntry(padded, origin, inv, near, far)) {
                intersect(k);
            }
        }
    }

    RayHit run() {
        // Without polygons there is no root node to read.
        if (scratch.prims.empty()) {
            return best;
        }
        const math::Vec3d inv{1.0 / dir.x, 1.0 / dir.y, 1.0 / dir.z};
        const auto boxOf = [&](int32_t n) {
            const Scratch::Node& node = scratch.nodes[static_cast<size_t>(n)];
            return Box{node.min, node.max};
        };
        struct Entry {
            int32_t node;
            double entry;
        };
        Entry stack[kCastStackSize];
        int size = 0;
        double near = lowerBound(tmin);
        double far = upperBound(tmax);
        if (!boxEntry(boxOf(0), origin, inv, near, far)) {
            return best;
        }
        stack[size++] = {0, near};
        while (size > 0) {
            Entry& top = stack[size - 1];
            // The entry was pushed under an older limit: one entered at 8 is dropped unopened once
            // a hit at 5 is held.
            if (!lookfar && holding() && beyond(top.entry, upperBound(std::min(best.t, tmax)))) {
                --size;
                continue;
            }
            const Scratch::Node& node = scratch.nodes[static_cast<size_t>(top.node)];
            if (node.left < 0) {
                --size;
                leaf(node, inv);
                continue;
            }
            const double bound = farBound();
            double eL = lowerBound(tmin);
            double fL = bound;
            const bool hitL = boxEntry(boxOf(node.left), origin, inv, eL, fL);
            double eR = lowerBound(tmin);
            double fR = bound;
            const bool hitR = boxEntry(boxOf(node.right), origin, inv, eR, fR);
            if (size > kCastStackSize - 1) {
                --size;
                continue;
            }
            // Visiting the nearer child first finds close hits early, which lets more of the
            // waiting entries be dropped. A farthest search takes the later entry first but skips
            // nothing by it.
            const bool leftFirst = lookfar ? eL >= eR : eL <= eR;
            const int32_t firstChild = leftFirst ? node.left : node.right;
            const int32_t otherChild = leftFirst ? node.right : node.left;
            const bool firstHit = leftFirst ? hitL : hitR;
            const bool otherHit = leftFirst ? hitR : hitL;
            if (otherHit) {
                // The other child overwrites the parent's entry and the first child goes on top of
                // it, so the first is opened next.
                top = {otherChild, leftFirst ? eR : eL};
            } else {
                --size;
            }
            if (firstHit) {
                stack[size++] = {firstChild, leftFirst ? eL : eR};
            }
        }
        return best;
    }
};

double unitOffset(uint64_t q) {
    // The upper 53 bits fill a double exactly and map to [-1, 1): q = 0 gives -1, and q with only
    // its top bit set gives 0.
    return 2.0 * static_cast<double>(q >> 11) * 0x1p-53 - 1.0;
}

}  // namespace

bool rayBoxEntry(const Box& box, const math::Vec3d& origin, const math::Vec3d& inverseDir, double& near,
                 double& far) {
    return boxEntry(box, origin, inverseDir, near, far);
}

RayHit castRay(const Scratch& scratch, const math::Vec3d& origin, const math::Vec3d& dir, bool lookfar,
               double tmin, double tmax) {
    Caster caster{scratch, origin, dir, lookfar, tmin, tmax, RayHit{}};
    return caster.run();
}

RayHit combineHits(const TrackedVector<RayHit>& hits, int combine) {
    double combined = 0;
    if (combine == kCombineAverage) {
        for (const RayHit& h : hits) {
            combined += h.t;
        }
        // hits must not be empty, here or for the front and back reads below.
        combined /= static_cast<double>(hits.size());
    } else {
        TrackedVector<double> ts;
        ts.reserve(hits.size());
        for (const RayHit& h : hits) {
            ts.push_back(h.t);
        }
        std::sort(ts.begin(), ts.end());
        // An even count takes the upper middle: distances 1, 2, 5, 9 give 5. Any value not named
        // here or above acts as longest.
        combined = combine == kCombineShortest ? ts.front()
                   : combine == kCombineMedian ? ts[ts.size() / 2]
                                               : ts.back();
    }
    RayHit result = hits.front();
    for (const RayHit& h : hits) {
        // An average usually matches no real hit, so polygon and parameters come from the closest
        // one. For 1, 2, 5, 9 the average 4.25 borrows those of the hit at 5. The strict
        // comparison keeps the first of equals.
        if (std::abs(h.t - combined) < std::abs(result.t - combined)) {
            result = h;
        }
    }
    result.t = combined;
    return result;
}

RayHit castSampledRay(const Scratch& scratch, int64_t pointIndex, const math::Vec3d& origin,
                      const math::Vec3d& dir, const CastSettings& settings, TrackedVector<RayHit>& hits) {
    if (settings.samples == 1 || settings.jitter == 0) {
        return castRay(scratch, origin, dir, settings.lookfar, settings.tmin, settings.tmax);
    }
    hits.clear();
    // The random stream depends only on point index, sample number and seed, so results repeat
    // however the points are spread over threads. The unsigned arithmetic wraps by definition.
    const uint64_t base = static_cast<uint64_t>(pointIndex) * 131u + kGolden;
    const uint64_t seedBits = static_cast<uint64_t>(settings.seed) * kGolden;
    for (int i = 0; i < settings.samples; ++i) {
        uint64_t s = math::mix64((math::mix64(base + static_cast<uint64_t>(i)) ^ seedBits) + kGolden);
        math::Vec3d offset;
        // Draws from the cube until an offset falls inside the unit ball, which spreads the
        // offsets evenly over it. The count bounds the loop; if every draw fails, the last one is
        // used.
        for (int draw = 0; draw < 32; ++draw) {
            const uint64_t a = math::mix64(s + kGolden);
            const uint64_t b = math::mix64(a + kGolden);
            const uint64_t c = math::mix64(b + kGolden);
            s = c;
            offset = {unitOffset(a), unitOffset(b), unitOffset(c)};
            if (math::lengthSquared(offset) <= 1.0) {
                break;
            }
        }
        math::Vec3d d = dir + settings.jitter * offset;
        const double len = math::length(d);
        // Jitter can cancel the direction almost entirely, leaving nothing to normalise; such a
        // sample is skipped.
        if (!(len > 1e-300)) {
            continue;
        }
        // Unit length keeps t a true distance, comparable between samples and with tmin and tmax.
        d = d / len;
        const RayHit h = castRay(scratch, origin, d, settings.lookfar, settings.tmin, settings.tmax);
        // Misses are left out of the combination: 3 hits from 8 samples are averaged over 3.
        if (h.prim >= 0) {
            hits.push_back(h);
        }
    }
    if (hits.empty()) {
        return RayHit{};
    }
    return combineHits(hits, settings.combine);
}

}  // namespace zv::geo::ray
