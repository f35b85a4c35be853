/*
 * Finds, for each selected point, what a ray along its direction hits or the nearest spot on the
 * collision polygons, and can move the point accordingly. findAllPointHits readies the pages of P,
 * then runs findPointHits on short ranges in parallel. That calls project or nearest, which fill a
 * Found, and stores the outcome in the scratch's per-point buffers. The (u, v) produced here must
 * follow the convention that cornerWeights reads.
 */
#include "geo/ray/point_hits.h"

#include <algorithm>
#include <cmath>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "core/cook_stop_work.h"
#include "core/math/bilinear.h"
#include "core/math/closest.h"
#include "geo/ray/corner_weights.h"

namespace zv::geo::ray {

namespace {

constexpr int kStackSize = 128;
constexpr int kFixedWeights = 64;
constexpr int64_t kSearchGrain = 256;

// Outcome for one point. prim is a position in the scratch arrays; t is the distance along dir,
// which has unit length, or is zero when the nearest spot is the point itself.
struct Found {
    int32_t prim = -1;
    double t = 0;
    double u = 0;
    double v = 0;
    math::Vec3d dir;
    math::Vec3d normal;
};

// Zero inside the box, otherwise the squared gaps summed over the axes: p (3, 0, 5) against a box
// from 0 to 1 on each axis gives 4 + 0 + 16 = 20. Nothing in the box can be nearer than this,
// which is what lets nearest skip it.
double boxDistanceSquared(const math::Vec3d& p, const math::Vec3d& lo, const math::Vec3d& hi) {
    double d2 = 0;
    for (int axis = 0; axis < 3; ++axis) {
        double gap = 0;
        if (p[axis] < lo[axis]) {
            gap = lo[axis] - p[axis];
        } else if (p[axis] > hi[axis]) {
            gap = p[axis] - hi[axis];
        }
        d2 += gap * gap;
    }
    return d2;
}

// Partial derivatives of the bilinear patch at (u, v).
void bilinearTangents(const math::Vec3d* c, double u, double v, math::Vec3d& pu, math::Vec3d& pv) {
    // u runs from c[0] towards c[3], v from c[0] towards c[1].
    pu = (1 - v) * (c[3] - c[0]) + v * (c[2] - c[1]);
    pv = (1 - u) * (c[1] - c[0]) + u * (c[2] - c[3]);
}

// Newton's method on half the squared distance over (u, v), started at the patch centre. It hands
// over to closestOnBilinear when the matrix is not clearly positive definite, a step strays too
// far, the result lies off the patch or 64 steps do not settle.
double closestOnWarpedQuad(const math::Vec3d* c, const math::Vec3d& q, double& u, double& v,
                           math::Vec3d& closest) {
    const math::Vec3d puv = c[0] - c[1] + c[2] - c[3];
    double a0 = 0.5;
    double b0 = 0.5;
    for (int step = 0; step < 64; ++step) {
        const math::Vec3d p = math::bilinearPoint(c[0], c[1], c[2], c[3], a0, b0);
        math::Vec3d pu;
        math::Vec3d pv;
        bilinearTangents(c, a0, b0, pu, pv);
        const math::Vec3d r = p - q;
        const double a = math::dot(pu, pu);
        // The patch is linear in u and in v taken alone, so its one second derivative is puv,
        // which enters just the mixed term.
        const double b = math::dot(pu, pv) + math::dot(r, puv);
        const double cc = math::dot(pv, pv);
        const double gu = math::dot(pu, r);
        const double gv = math::dot(pv, r);
        const double det = a * cc - b * b;
        if (!(det > 1e-300)) {
            break;
        }
        const double du = -(cc * gu - b * gv) / det;
        const double dv = -(a * gv - b * gu) / det;
        a0 += du;
        b0 += dv;
        if (!(a0 > -0.5 && a0 < 1.5 && b0 > -0.5 && b0 < 1.5)) {
            break;
        }
        if (std::abs(du) < 1e-14 && std::abs(dv) < 1e-14) {
            const auto inside = [](double x) {
                return x >= -1e-9 && x <= 1.000000001;
            };
            // Up to 1e-9 past an edge counts as rounding and is clamped below; anything further is
            // left to the fallback.
            if (!inside(a0) || !inside(b0)) {
                break;
            }
            u = std::clamp(a0, 0.0, 1.0);
            v = std::clamp(b0, 0.0, 1.0);
            closest = math::bilinearPoint(c[0], c[1], c[2], c[3], u, v);
            return math::lengthSquared(closest - q);
        }
    }
    const double d2 = math::closestOnBilinear(c[0], c[1], c[2], c[3], q, u, v);
    closest = math::bilinearPoint(c[0], c[1], c[2], c[3], u, v);
    return d2;
}

// The closest point of q on triangle (a, b, c) with its weights.
double closestOnTri(const math::Vec3d& q, const math::Vec3d& a, const math::Vec3d& b, const math::Vec3d& c,
                    double w[3], math::Vec3d& closest) {
    math::closestOnTriangle(q, a, b, c, w[0], w[1], w[2]);
    closest = w[0] * a + w[1] * b + w[2] * c;
    return math::lengthSquared(closest - q);
}

bool selected(const PointHitSettings& s, int64_t p) {
    return s.everyPoint || (s.group != nullptr && s.group->contains(p));
}

math::Vec3d pointDirection(const PointHitSettings& s, int64_t p) {
    if (s.dirSource == kDirVector) {
        return s.dir;
    }
    if (s.dirAttrib == nullptr) {
        return {};
    }
    return {s.dirAttrib->getAsDouble(p, 0), s.dirAttrib->getAsDouble(p, 1), s.dirAttrib->getAsDouble(p, 2)};
}

bool project(const Scratch& scratch, const PointHitSettings& s, int64_t p, const math::Vec3d& pos,
             TrackedVector<RayHit>& hits, Found& found) {
    math::Vec3d dir = pointDirection(s, p);
    const double l2 = math::lengthSquared(dir);
    // Negated so that a NaN direction fails like a zero one, which is also what a missing
    // direction attribute gives.
    if (!(l2 > 0)) {
        return false;
    }
    dir = dir / std::sqrt(l2);
    if (s.dirType == kReverse) {
        dir = -dir;
    }
    RayHit hit = castSampledRay(scratch, p, pos, dir, s.cast, hits);
    if (s.dirType == kBidirectional) {
        const RayHit back = castSampledRay(scratch, p, pos, -dir, s.cast, hits);
        // The backward hit wins when it is the only one or strictly better, so a tie stays
        // forward. With hits at 5 ahead and 2 behind, the default takes the back one and flips
        // dir, while farthest keeps the front one.
        const bool takeBack =
            back.prim >= 0 && (hit.prim < 0 || (s.farthest ? back.t > hit.t : back.t < hit.t));
        if (takeBack) {
            hit = back;
            dir = -dir;
        }
    }
    if (hit.prim < 0) {
        return false;
    }
    found = {hit.prim, hit.t, hit.u, hit.v, dir, scratch.primNormals[static_cast<size_t>(hit.prim)]};
    const int32_t first = scratch.cornerStart[static_cast<size_t>(hit.prim)];
    // A quad's normal can vary over its surface, so it is taken from the tangents at the hit;
    // where these are parallel or vanish, the stored normal stays.
    if (scratch.cornerStart[static_cast<size_t>(hit.prim) + 1] - first == 4) {
        const math::Vec3d* c = scratch.corners.data() + first;
        math::Vec3d pu;
        math::Vec3d pv;
        bilinearTangents(c, hit.u, hit.v, pu, pv);
        const math::Vec3d n = math::cross(pu, pv);
        const double len = math::length(n);
        if (len > 1e-300) {
            found.normal = n / len;
        }
    }
    return true;
}

bool nearest(const Scratch& scratch, const PointHitSettings& s, const math::Vec3d& pos, Found& found) {
    if (scratch.prims.empty()) {
        return false;
    }
    double radius = s.maxDistance * s.maxDistance;
    int32_t best = -1;
    double bestU = 0;
    double bestV = 0;
    // Each entry keeps its box's distance, found when it was pushed: a node
    // the shrinking radius has passed is dropped without being read.
    int32_t stack[kStackSize];
    double stackDistance[kStackSize];
    int size = 0;
    const Scratch::Node& root = scratch.nodes[0];
    stack[size] = 0;
    stackDistance[size++] = boxDistanceSquared(pos, root.min, root.max);
    while (size > 0) {
        // Strictly greater: a node exactly at the radius may still hold an equally near polygon
        // with a lower k.
        if (stackDistance[size - 1] > radius) {
            --size;
            continue;
        }
        const Scratch::Node& node = scratch.nodes[static_cast<size_t>(stack[size - 1])];
        if (node.left >= 0) {
            if (size > kStackSize - 1) {
                --size;
                continue;
            }
            const Scratch::Node& l = scratch.nodes[static_cast<size_t>(node.left)];
            const Scratch::Node& r = scratch.nodes[static_cast<size_t>(node.right)];
            const double dl = boxDistanceSquared(pos, l.min, l.max);
            const double dr = boxDistanceSquared(pos, r.min, r.max);
            // The nearer child goes on top and is visited first, which shrinks the radius early
            // and lets more of the farther nodes be dropped.
            const bool leftNext = dl <= dr;
            stack[size - 1] = leftNext ? node.right : node.left;
            stackDistance[size - 1] = leftNext ? dr : dl;
            stack[size] = leftNext ? node.left : node.right;
            stackDistance[size++] = leftNext ? dl : dr;
            continue;
        }
        --size;
        for (int32_t i = node.first; i < node.first + node.count; ++i) {
            const int32_t k = scratch.leafOrder[static_cast<size_t>(i)];
            const Box& b = scratch.primBounds[static_cast<size_t>(k)];
            if (boxDistanceSquared(pos, b.min, b.max) > radius) {
                continue;
            }
            if (scratch.primPlanar[static_cast<size_t>(k)] != 0) {
                const math::Vec3d& c0 =
                    scratch.corners[static_cast<size_t>(scratch.cornerStart[static_cast<size_t>(k)])];
                // Distance to the polygon's plane, which is never more than the distance to the
                // polygon itself: 3 above the plane with a squared radius of 4, 9 > 4 skips the
                // costlier test. This relies on a unit normal.
                const double plane = math::dot(pos - c0, scratch.primNormals[static_cast<size_t>(k)]);
                if (plane * plane > radius) {
                    continue;
                }
            }
            double u = 0;
            double v = 0;
            math::Vec3d closest;
            const double d2 = closestOnPolygon(scratch, k, pos, u, v, closest);
            // On equal distances the lowest k wins, so the choice does not depend on the order of
            // the walk. A first hit may lie exactly at maxDistance.
            if (!(d2 < radius || (d2 == radius && (best < 0 || k < best)))) {
                continue;
            }
            // closestOnPolygon returns u = -1 for a flat quad. Its parameters are worked out here,
            // for accepted candidates alone, by locating closest on the bilinear patch.
            if (u < 0) {
                const math::Vec3d* c = scratch.corners.data() + scratch.cornerStart[static_cast<size_t>(k)];
                math::closestOnBilinear(c[0], c[1], c[2], c[3], closest, u, v);
            }
            best = k;
            bestU = u;
            bestV = v;
            radius = d2;
        }
    }
    if (best < 0) {
        return false;
    }
    const int32_t first = scratch.cornerStart[static_cast<size_t>(best)];
    const int m = scratch.cornerStart[static_cast<size_t>(best) + 1] - first;
    double fixed[kFixedWeights];
    TrackedVector<double> spill;
    double* w = fixed;
    if (m > kFixedWeights) {
        spill.assign(static_cast<size_t>(m), 0.0);
        w = spill.data();
    }
    // The spot is rebuilt from the weights and distance and direction are measured to it, so
    // moving by t along dir lands where the stored (u, v) points.
    cornerWeights(m, bestU, bestV, w);
    math::Vec3d x{};
    for (int j = 0; j < m; ++j) {
        x += w[j] * scratch.corners[static_cast<size_t>(first + j)];
    }
    const math::Vec3d delta = x - pos;
    const double h2 = math::lengthSquared(delta);
    const double h = std::sqrt(h2);
    found = {best,
             h,
             bestU,
             bestV,
             h2 > 0 ? delta / h : math::Vec3d{},
             scratch.primNormals[static_cast<size_t>(best)]};
    return true;
}

}  // namespace

// Works by corner count: a triangle directly, a flat quad as two triangles, a warped quad as a
// bilinear patch, larger polygons as a fan round the centroid. Without corners it returns kInf and
// leaves the outputs untouched.
double closestOnPolygon(const Scratch& scratch, int32_t k, const math::Vec3d& q, double& u, double& v,
                        math::Vec3d& closest) {
    const int32_t first = scratch.cornerStart[static_cast<size_t>(k)];
    const int m = scratch.cornerStart[static_cast<size_t>(k) + 1] - first;
    const math::Vec3d* c = scratch.corners.data() + first;
    double w[3];
    if (m == 4) {
        if (scratch.primPlanar[static_cast<size_t>(k)] == 0) {
            return closestOnWarpedQuad(c, q, u, v, closest);
        }
        math::Vec3d second;
        double w2[3];
        const double d1 = closestOnTri(q, c[0], c[1], c[2], w, closest);
        const double d2 = closestOnTri(q, c[0], c[2], c[3], w2, second);
        u = -1;
        v = 0;
        if (d2 < d1) {
            closest = second;
            return d2;
        }
        return d1;
    }
    if (m == 3) {
        const double d2 = closestOnTri(q, c[0], c[1], c[2], w, closest);
        u = w[1];
        v = w[2];
        return d2;
    }
    if (m <= 0) {
        return kInf;
    }
    const math::Vec3d& centre = scratch.primCentroids[static_cast<size_t>(k)];
    double best = kInf;
    for (int j = 0; j < m; ++j) {
        math::Vec3d point;
        const double d2 = closestOnTri(q, centre, c[j], c[(j + 1) % m], w, point);
        if (!(d2 < best)) {
            continue;
        }
        best = d2;
        closest = point;
        // u is the position round the outline, v the pull towards the centroid: for m = 5, j = 2
        // and w = (0.2, 0.2, 0.6), f is 0.75, u is 2.75 / 5 = 0.55 and v is 0.2. At the centroid
        // itself sum is 0, so f is set to 0 instead of dividing.
        const double sum = w[1] + w[2];
        const double f = sum == 0 ? 0.0 : w[2] / sum;
        u = (j + f) / m;
        v = w[0];
    }
    return best;
}

void findPointHits(Scratch& scratch, const PointHitSettings& s, int64_t pointCount, int64_t first,
                   int64_t last) {
    PageAttribute<float>& P = *s.P;
    last = std::min(last, pointCount);
    if (first >= last) {
        return;
    }
    TrackedVector<RayHit> hits;
    const int64_t stored = P.size();
    // A ray that grazes a surface may test a great many primitives: the
    // points count their rays, or their one nearest-point query.
    StopCounter searches(s.stop, kQueriesPerLook);
    // With one sample or no jitter a cast counts as one ray; four jittered samples in both
    // directions count as 8 per point.
    const bool sampled = s.cast.samples != 1 && s.cast.jitter != 0;
    const int64_t queries = s.method != kMethodProject ? 1
                                                       : (sampled ? int64_t{s.cast.samples} : 1) *
                                                             (s.dirType == kBidirectional ? 2 : 1);
    for (int64_t p = first; p < last; ++p) {
        searches.add(queries);
        const size_t i = static_cast<size_t>(p);
        const bool take = p < stored && selected(s, p);
        scratch.processed[i] = take ? 1 : 0;
        Found found;
        bool hit = false;
        math::Vec3d pos;
        if (take) {
            pos = {P.get(p, 0), P.get(p, 1), P.get(p, 2)};
            hit = s.method == kMethodProject ? project(scratch, s, p, pos, hits, found)
                                             : nearest(scratch, s, pos, found);
        }
        // A miss resets the buffers, so nothing from an earlier search remains. processed stays 1
        // for a selected point that missed, which tells it apart from one that was not searched.
        if (!hit) {
            scratch.hitPrim[i] = -1;
            scratch.hitUV[i] = {0.0f, 0.0f};
            scratch.hitDist[i] = 0.0f;
            scratch.hitNormal[i] = {0.0f, 0.0f, 0.0f};
            continue;
        }
        scratch.hitPrim[i] = found.prim;
        scratch.hitUV[i] = {static_cast<float>(found.u), static_cast<float>(found.v)};
        scratch.hitDist[i] = static_cast<float>(found.t);
        scratch.hitNormal[i] = {static_cast<float>(found.normal.x), static_cast<float>(found.normal.y),
                                static_cast<float>(found.normal.z)};
        if (s.moves) {
            // With t = 4, scale 0.5 and lift 1 the point moves 3 units along dir, while hitDist
            // keeps the unscaled 4. The search reads no other point's position from P, so points
            // can be moved in place in any order.
            const math::Vec3d moved = pos + (found.t * s.scale + s.lift) * found.dir;
            for (int c = 0; c < 3; ++c) {
                P.set(p, c, static_cast<float>(moved[c]));
            }
        }
    }
}

void findAllPointHits(Scratch& scratch, const PointHitSettings& settings, int64_t pointCount) {
    PageAttribute<float>& P = *settings.P;
    const int64_t n = std::min(pointCount, P.size());
    if (n > 0) {
        P.renewDataId();
        // Every page of a range, since the search writes each page from several tasks.
        parallelForPages(n, [&](int64_t first, int64_t last) {
            // first and last are point numbers; adding kPageMask rounds the end up so that a
            // partly used last page is included.
            for (int64_t page = first >> kPageShift; page < ((last + kPageMask) >> kPageShift); ++page) {
                P.prepareRangeWrite(P.slot(page), false);
            }
        });
    }
    // Short runs of neighbouring points: a busy or preempted thread holds
    // back little of the search.
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, std::max<int64_t>(pointCount, 0), kSearchGrain),
        [&](const tbb::blocked_range<int64_t>& r) {
            // Covers pointCount rather than n, so points beyond P's stored size get their buffers
            // reset too.
            findPointHits(scratch, settings, pointCount, r.begin(), r.end());
        },
        tbb::simple_partitioner());
}

}  // namespace zv::geo::ray
