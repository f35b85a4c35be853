/*
 * Fills the gap a bevel leaves at each corner with more than two offset points. listPatchCorners
 * picks the corners and fixes their order; each then gets either a single cap polygon or a
 * RingPatch, which shrinks the outline of fillet samples ring by ring towards a centre and joins
 * neighbouring rings with quads. buildCornerPatches appends the results one corner after another.
 * buildCornerPatchesInParallel counts them first, gives each corner its own range in the scratch
 * tables and falls back to the serial way when fillet samples are missing.
 */
#include "geo/bevel/bevel_patches.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>

#include "core/cook_stop_work.h"
#include "geo/bevel/bevel_block_scan.h"
#include "geo/bevel/bevel_polygons.h"

namespace zv::geo::bevel {

namespace {

using math::Vec3d;

// The % operator keeps the sign of its left side, so count is added before the second one:
// wrap(-1, 4) goes -1, 3, 3. A count of zero is not allowed.
int32_t wrap(int32_t i, int32_t count) {
    return ((i % count) + count) % count;
}

// Where a ring patch puts its new points, vertices and polygons: appended
// through addPoint and emitPolygon, or written from given first indices
// into tables already sized for them.
struct PatchTarget {
    bool preSized = false;
    // These three are the next indices to write. They advance as the patch is emitted and are read
    // only when preSized is set.
    int32_t point = 0;
    int32_t vertex = 0;
    int32_t polygon = 0;
};

// Patch of one corner with w_ sides of n_ divisions each. Call build() and then emit(): the first
// computes positions and polygons in terms of indices into work_, the second turns them into
// output points and vertices. Ring m has n_ - 2m points per side, and for even n_ the last ring is
// the centre alone. The work buffers are held by reference, so two patches running at once need
// separate ones.
class RingPatch {
public:
    RingPatch(const FilletContext& f, BevelCorner& c, PatchWork& work, PatchTarget target = {})
        : f_(f),
          s_(f.s),
          c_(c),
          w_(c.offsetPointCount),
          n_(f.divisions),
          work_(work),
          target_(target),
          stop_(f.stop, kRecordsPerLook) {}

    // The fillets, ring 0 (its sample points made where missing), the
    // centre, the spokes, the inner rings and the polygons.
    void build();
    // Numbers the remaining ring points and emits the polygons.
    void emit(int32_t sourcePrim);

private:
    int32_t newPoint(const Vec3d& at);
    PendingVertex patchVertex(int32_t index) const;
    void writePolygon(int32_t sourcePrim);

    const Vec3d& offset(int32_t s) const {
        return s_.offsetPositions[static_cast<size_t>(c_.firstOffsetPoint + wrap(s, w_))];
    }
    Vec3d fillet(int32_t s, double t) const {
        return evalFillet(work_.fillets[static_cast<size_t>(wrap(s, w_))], t);
    }
    Vec3d spoke(int32_t s, double t) const {
        return evalFillet(work_.spokes[static_cast<size_t>(wrap(s, w_))], t);
    }
    // Wraps at 4 * n_, so it fits four-sided corners only; coons is called for no others.
    Vec3d ring0(int32_t i) const { return work_.positions[static_cast<size_t>(wrap(i, 4 * n_))]; }
    Vec3d coons(int32_t u, int32_t v) const;
    Vec3d quadrilateral(int32_t s, double x, double y) const;
    Vec3d centre() const;
    void buildSpokes();
    void addPolygon(std::initializer_list<int32_t> indices);
    void buildPolygons();

    const FilletContext& f_;
    BevelScratch& s_;
    BevelCorner& c_;
    const int32_t w_;
    const int32_t n_;
    PatchWork& work_;
    PatchTarget target_;
    // Counts the points and polygons of the patch's rings.
    StopCounter stop_;
    // Set in build() before the spokes and inner rings, which both read it.
    Vec3d centre_;
};

int32_t RingPatch::newPoint(const Vec3d& at) {
    if (!target_.preSized) {
        return addPoint(s_, c_.point, at);
    }
    // The tables already have their final size, and their moved and group flags were filled when
    // they were grown, so just source and position are written here.
    const int32_t p = target_.point++;
    s_.pointSource[static_cast<size_t>(p)] = c_.point;
    s_.pointPosition[static_cast<size_t>(p)] = {static_cast<float>(at.x), static_cast<float>(at.y),
                                                static_cast<float>(at.z)};
    return p;
}

// The Coons patch of four offset points over ring 0, at (u, v) in steps of 1 / n.
Vec3d RingPatch::coons(int32_t u, int32_t v) const {
    // Opposite sides of ring 0 are blended linearly and the two blends added. That counts the
    // corners twice, so their bilinear mix is subtracted. With n_ = 4 and u = v = 2 the result is
    // half of each of ring points 2, 10, 14 and 6, less a quarter of each corner.
    const double x = static_cast<double>(u) / n_;
    const double y = static_cast<double>(v) / n_;
    const Vec3d c0 = ring0(0);
    const Vec3d c1 = ring0(n_);
    const Vec3d c2 = ring0(2 * n_);
    const Vec3d c3 = ring0(3 * n_);
    return ring0(u) * (1 - y) + ring0(3 * n_ - u) * y + ring0(4 * n_ - v) * (1 - x) + ring0(n_ + v) * x -
           (c0 * ((1 - x) * (1 - y)) + c1 * (x * (1 - y)) + c2 * (x * y) + c3 * ((1 - x) * y));
}

// The same kind of blend over the four-sided piece belonging to offset point s. At y = 0, x runs
// along fillet s to its middle; at x = 0, y runs backwards along fillet s - 1 to its middle.
// Spokes s and s - 1 form the other two sides and meet at the centre. Neighbouring pieces share a
// spoke, so they join without a gap.
Vec3d RingPatch::quadrilateral(int32_t s, double x, double y) const {
    const Vec3d middle = fillet(s, 0.5);
    const Vec3d before = fillet(s - 1, 0.5);
    return fillet(s, x / 2) * (1 - y) + spoke(s - 1, x) * y + fillet(s - 1, 1 - y / 2) * (1 - x) +
           spoke(s, y) * x -
           (offset(s) * ((1 - x) * (1 - y)) + middle * (x * (1 - y)) + before * ((1 - x) * y) +
            centre_ * (x * y));
}

Vec3d RingPatch::centre() const {
    // A four-sided corner with even divisions has a grid point exactly in the middle, so the
    // centre comes from the same surface as the inner rings.
    if (w_ == 4 && n_ % 2 == 0) {
        return coons(n_ / 2, n_ / 2);
    }
    const Vec3d& at = s_.positions[static_cast<size_t>(c_.point)];
    if (f_.shape != kShapeChamfer && f_.shape != kShapeRound) {
        return at;
    }
    Vec3d mean{};
    double weight = 0;
    for (int32_t s = 0; s < w_; ++s) {
        mean += offset(s);
        weight += work_.fillets[static_cast<size_t>(s)].weight;
    }
    mean = mean / static_cast<double>(w_);
    if (f_.shape == kShapeChamfer) {
        return mean;
    }
    weight /= w_;
    // Middle of a rational curve whose ends both sit at the mean and whose control point is the
    // mean pushed towards the corner by the convexity. With convexity 1 and average weight 0.5 the
    // centre lies a third of the way from the mean to the corner's point; weight 0 leaves it at
    // the mean.
    return (mean + (mean + (at - mean) * f_.convexity) * weight) / (1 + weight);
}

// Makes one curve from the middle of each fillet to the centre. A spoke becomes a rational arc
// only for the round shape and only if a usable control point is found; each early continue leaves
// the default kind with its start and end set.
void RingPatch::buildSpokes() {
    work_.spokes.resize(static_cast<size_t>(w_));
    Vec3d normalSum{};
    for (int32_t i = c_.fanStart; i < c_.fanStart + c_.fanCount; ++i) {
        const int32_t h = s_.fanHalfEdges[static_cast<size_t>(i)];
        normalSum += s_.polygonNormals[static_cast<size_t>(s_.halfEdgePrim[static_cast<size_t>(h)])];
    }
    const Vec3d fanNormal = math::normalized(normalSum);
    const Vec3d& at = s_.positions[static_cast<size_t>(c_.point)];
    for (int32_t s = 0; s < w_; ++s) {
        FilletCurve& r = work_.spokes[static_cast<size_t>(s)];
        // The buffer is reused between corners, so kind, control and weight of an earlier spoke
        // must be cleared.
        r = FilletCurve{};
        r.start = fillet(s, 0.5);
        r.end = centre_;
        const int32_t h = s_.offsetPointBevelEdge[static_cast<size_t>(c_.firstOffsetPoint + s)];
        if (f_.shape != kShapeRound || h < 0) {
            continue;
        }
        const int64_t far = f_.in.vertexPoint.get(s_.nextHalfEdge[static_cast<size_t>(h)], 0);
        // Points along the bevelled edge from its far end towards the corner, the direction in
        // which the spoke should leave the fillet.
        const Vec3d d = math::normalized(at - s_.positions[static_cast<size_t>(far)]);
        const double g = math::dot(d, fanNormal);
        // An edge almost perpendicular to the fan normal never reaches the plane used below, and
        // dividing by g would blow up.
        if (std::fabs(g) < 1e-9) {
            continue;
        }
        // Distance along d from the fillet's middle to the plane through the centre perpendicular
        // to the fan normal. If the centre is 0.2 higher along the normal and g is 0.5, lambda is
        // 0.4. The negated test below rejects NaN as well as zero and negative distances.
        const double lambda = math::dot(centre_ - r.start, fanNormal) / g;
        if (!(lambda > 0)) {
            continue;
        }
        const Vec3d x = r.start + d * lambda;
        const double toX = math::length(x - r.start);
        const double toC = math::length(centre_ - x);
        if (toX < 1e-12 || toC < 1e-12) {
            continue;
        }
        const double cosine = math::dot(centre_ - x, x - r.start) / (toC * toX);
        // Half-angle formula: half is the squared cosine of half the turn between the two legs, so
        // the weight is that cosine, as for a circular arc. A right-angled turn has cosine 0, half
        // 0.5 and weight about 0.707. The limits absorb rounding beyond -1 and 1.
        const double half = cosine < -1 ? 0.0 : (std::min(cosine, 1.0) + 1) / 2;
        r.kind = FilletCurve::kRational;
        r.control = x;
        r.weight = std::sqrt(std::max(0.0, half));
    }
}

// Polygons are stored flat, as a count followed by that many indices into work_.points, not output
// point numbers. emit() depends on this layout.
void RingPatch::addPolygon(std::initializer_list<int32_t> indices) {
    work_.polygons.push_back(static_cast<int32_t>(indices.size()));
    work_.polygons.insert(work_.polygons.end(), indices.begin(), indices.end());
}

void RingPatch::buildPolygons() {
    work_.polygons.clear();
    // Each band lies between a ring with k segments per side and the next one with k - 2. Five
    // divisions give k = 5, 3, 1 and end in a polygon; four give k = 4, 2 and end in quads around
    // the centre.
    for (int32_t band = 0;; ++band) {
        const int32_t k = n_ - 2 * band;
        stop_.add(int64_t{w_} * std::max(k, 1));
        const int32_t outer = work_.ringStart[static_cast<size_t>(band)];
        const auto o = [&](int32_t s, int32_t i) {
            // Point i of side s on the outer ring. A side's end is not stored twice: i = k means
            // the first point of the next side, and past the last side that wraps to the ring's
            // start.
            return i == k ? outer + wrap(s + 1, w_) * k : outer + wrap(s, w_) * k + i;
        };
        if (k < 1) {
            return;
        }
        if (k == 1) {
            // With one segment per side nothing is left inside, so the ring itself closes the
            // patch as one polygon of w_ points.
            work_.polygons.push_back(w_);
            for (int32_t s = 0; s < w_; ++s) {
                work_.polygons.push_back(o(s, 0));
            }
            return;
        }
        const int32_t inner = work_.ringStart[static_cast<size_t>(band) + 1];
        if (k == 2) {
            for (int32_t s = 0; s < w_; ++s) {
                // The next ring is the single centre point, shared by all w_ quads.
                addPolygon({o(s, 0), o(s, 1), inner, o(s - 1, 1)});
            }
            return;
        }
        const int32_t ki = k - 2;
        const auto in = [&](int32_t s, int32_t i) {
            return i == ki ? inner + wrap(s + 1, w_) * ki : inner + wrap(s, w_) * ki + i;
        };
        for (int32_t s = 0; s < w_; ++s) {
            // One quad at the start of the side spans the ring's corner, then k - 2 follow along
            // the side. That makes k - 1 per side, the number ringPatchCounts relies on.
            addPolygon({o(s, 0), o(s, 1), in(s, 0), o(s - 1, k - 1)});
            for (int32_t i = 1; i <= k - 2; ++i) {
                addPolygon({o(s, i), o(s, i + 1), in(s, i), in(s, i - 1)});
            }
        }
    }
}

void RingPatch::build() {
    work_.fillets.resize(static_cast<size_t>(w_));
    for (int32_t s = 0; s < w_; ++s) {
        work_.fillets[static_cast<size_t>(s)] = setupCornerFillet(f_, c_.firstOffsetPoint + s);
    }
    work_.points.clear();
    work_.positions.clear();
    work_.ringStart.assign(1, 0);
    for (int32_t s = 0; s < w_; ++s) {
        // Stops at n_ - 1 because sample n_ of a side is the first sample of the next, so ring 0
        // holds w_ * n_ points.
        for (int32_t i = 0; i < n_; ++i) {
            const int32_t k = c_.firstOffsetPoint + s;
            work_.points.push_back(
                target_.preSized
                    ? s_.filletSamplePoints[static_cast<size_t>(k) * static_cast<size_t>(n_ + 1) +
                                            static_cast<size_t>(i)]
                    : samplePoint(f_, k, i));
            const FilletCurve& curve = work_.fillets[static_cast<size_t>(s)];
            work_.positions.push_back(i == 0 ? curve.start : evalFillet(curve, static_cast<double>(i) / n_));
        }
    }
    // Has to follow the loop above, because the four-sided case samples ring 0, and precede
    // buildSpokes, whose curves end here.
    centre_ = centre();
    if (w_ != 4) {
        buildSpokes();
    }
    for (int32_t m = 1; 2 * m <= n_; ++m) {
        stop_.add(int64_t{w_} * std::max(n_ - 2 * m, 1));
        work_.ringStart.push_back(static_cast<int32_t>(work_.points.size()));
        if (2 * m == n_) {
            // A corner may already own a merged point. It is then reused and simply moved to the
            // centre, and ringPatchCounts counts no new point for it.
            if (c_.mergedPoint < 0) {
                c_.mergedPoint = newPoint(centre_);
            }
            s_.pointPosition[static_cast<size_t>(c_.mergedPoint)] = {
                static_cast<float>(centre_.x), static_cast<float>(centre_.y), static_cast<float>(centre_.z)};
            work_.points.push_back(c_.mergedPoint);
            work_.positions.push_back(centre_);
            continue;
        }
        const int32_t k = n_ - 2 * m;
        const double ring = 2.0 * m / n_;
        for (int32_t s = 0; s < w_; ++s) {
            for (int32_t j = 0; j < k; ++j) {
                // A placeholder: emit() numbers the point once the whole patch is laid out.
                work_.points.push_back(-1);
                if (w_ == 4) {
                    // One entry per side, walking round the square grid in ring 0's direction. For
                    // n_ = 5 and m = 1 the sides start at (1, 1), (4, 1), (4, 4) and (1, 4).
                    const int32_t u[] = {m + j, n_ - m, n_ - m - j, m};
                    const int32_t v[] = {m, m + j, n_ - m, n_ - m - j};
                    work_.positions.push_back(coons(u[s], v[s]));
                } else if (2 * j <= k) {
                    work_.positions.push_back(quadrilateral(s, 2.0 * (m + j) / n_, ring));
                } else {
                    work_.positions.push_back(quadrilateral(s + 1, ring, 2.0 * (n_ - m - j) / n_));
                }
            }
        }
    }
    // A closing entry, so ringStart[1] marks the end of ring 0 even when there are no inner rings;
    // patchVertex reads it.
    work_.ringStart.push_back(static_cast<int32_t>(work_.points.size()));
    buildPolygons();
}

PendingVertex RingPatch::patchVertex(int32_t index) const {
    PendingVertex p{work_.points[static_cast<size_t>(index)]};
    p.kind = kPatchVertex;
    // Ring 0 indices divisible by n_ are the offset points themselves: with n_ = 4, index 8 is
    // offset point 2. They blend the two neighbouring fan vertices equally, or use the first alone
    // if there is no second. Other points keep the default sources.
    if (index < work_.ringStart[1] && index % n_ == 0) {
        const auto k = static_cast<size_t>(c_.firstOffsetPoint + index / n_);
        p.vertexA = s_.offsetPointFanEdge[k];
        p.vertexB = s_.offsetPointNextFanEdge[k];
        p.t = p.vertexB >= 0 ? 0.5f : 0.0f;
    }
    return p;
}

// Writes the pending polygon at the target's next polygon and vertices.
void RingPatch::writePolygon(int32_t sourcePrim) {
    const auto count = static_cast<int32_t>(work_.pending.size());
    s_.outputPolygons[static_cast<size_t>(target_.polygon++)] = {sourcePrim, target_.vertex, count,
                                                                 kCornerPatch};
    for (const PendingVertex& p : work_.pending) {
        const auto v = static_cast<size_t>(target_.vertex++);
        s_.vertexPoint[v] = p.point;
        if (s_.needVertexSources) {
            s_.vertexSources[v] = {p.vertexA, p.vertexB, p.t, p.kind};
        }
    }
}

void RingPatch::emit(int32_t sourcePrim) {
    // Numbers points in ring order. In the pre-sized mode the points used here must match
    // ringPatchCounts exactly, or the patch would run into the next corner's range.
    for (size_t i = 0; i < work_.points.size(); ++i) {
        if (work_.points[i] < 0) {
            work_.points[i] = newPoint(work_.positions[i]);
        }
    }
    for (size_t at = 0, emitted = 0; at < work_.polygons.size(); ++emitted) {
        checkStretch(f_.stop, static_cast<int64_t>(emitted));
        const int32_t count = work_.polygons[at];
        work_.pending.clear();
        // Slot 0 is the count, so indices run from count down to 1, which also reverses the
        // winding of the stored polygon.
        for (int32_t i = count; i >= 1; --i) {
            work_.pending.push_back(patchVertex(work_.polygons[at + static_cast<size_t>(i)]));
        }
        if (target_.preSized) {
            writePolygon(sourcePrim);
        } else {
            // emitPolygon takes its vertices from the shared pending list, so the buffer is lent
            // to it and then taken back, without copying.
            s_.pending.swap(work_.pending);
            emitPolygon(f_, sourcePrim, kCornerPatch);
            s_.pending.swap(work_.pending);
        }
        at += static_cast<size_t>(count) + 1;
    }
}

PendingVertex offsetPointVertex(const BevelScratch& s, int32_t k) {
    PendingVertex p{s.offsetPointOutput[static_cast<size_t>(k)]};
    p.kind = kPatchVertex;
    p.vertexA = s.offsetPointFanEdge[static_cast<size_t>(k)];
    p.vertexB = s.offsetPointNextFanEdge[static_cast<size_t>(k)];
    p.t = p.vertexB >= 0 ? 0.5f : 0.0f;
    return p;
}

// Closes the corner with one polygon, walking its offset points backwards. Before each point k
// come the samples of the span from k to its follower, also backwards: three divisions give sample
// 2, sample 1, then k. A span with a pinned end gets no samples and stays a straight edge.
void buildCap(const FilletContext& f, const BevelCorner& c, int32_t sourcePrim) {
    BevelScratch& s = f.s;
    s.pending.clear();
    for (int32_t k = c.firstOffsetPoint + c.offsetPointCount - 1; k >= c.firstOffsetPoint; --k) {
        const bool pinnedSpan = s.offsetPointPinned[static_cast<size_t>(k)] ||
                                s.offsetPointPinned[static_cast<size_t>(followingOffsetPoint(s, k))];
        if (f.divisions >= 2 && !pinnedSpan) {
            for (int32_t i = f.divisions - 1; i >= 1; --i) {
                PendingVertex p{samplePoint(f, k, i)};
                p.kind = kPatchVertex;
                s.pending.push_back(p);
            }
        }
        s.pending.push_back(offsetPointVertex(s, k));
    }
    emitPolygon(f, sourcePrim, kCornerPatch);
}

// The input primitive of the corner's earliest numbered offset point.
int32_t patchSourcePrim(const BevelScratch& s, const BevelCorner& c) {
    int32_t best = c.firstOffsetPoint;
    for (int32_t k = c.firstOffsetPoint + 1; k < c.firstOffsetPoint + c.offsetPointCount; ++k) {
        if (s.offsetPointOutput[static_cast<size_t>(k)] < s.offsetPointOutput[static_cast<size_t>(best)]) {
            best = k;
        }
    }
    return s.halfEdgePrim[static_cast<size_t>(s.offsetPointFanEdge[static_cast<size_t>(best)])];
}

// The corners that get a patch with the pinned flag, in building order: point
// by point in the order of each point's first bevelled half-edge.
void listPatchCorners(const FilletContext& f, bool pinned) {
    // Works in two stages: find the lowest qualifying vertex of each point in parallel, then count
    // and place the corners in vertex order. The resulting order does not depend on how the
    // threads are scheduled.
    BevelScratch& s = f.s;
    const auto vertices = static_cast<size_t>(f.in.vertexCount());
    const auto pointOf = [&](size_t v) {
        return static_cast<size_t>(f.in.vertexPoint.get(static_cast<int64_t>(v), 0));
    };
    const auto counts = [&](size_t v) {
        return s.halfEdgePrim[v] >= 0 && (f.pointBevel || s.edgeSelected[v]) &&
               s.pointFirstCorner[pointOf(v)] >= 0;
    };
    TrackedVector<int32_t>& first = s.patchPointFirstVertex;
    first.assign(static_cast<size_t>(f.in.pointCount()), std::numeric_limits<int32_t>::max());
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, vertices, 8192), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t v = r.begin(); v < r.end(); ++v) {
                if (counts(v)) {
                    std::atomic_ref<int32_t> at(first[pointOf(v)]);
                    int32_t current = at.load(std::memory_order_relaxed);
                    const auto value = static_cast<int32_t>(v);
                    // Atomic minimum. A failed exchange reloads current, so the loop ends once
                    // this vertex is stored or a lower one is already there.
                    while (value < current &&
                           !at.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
                    }
                }
            }
        });
    TrackedVector<uint8_t>& comesFirst = s.patchVertexFirst;
    comesFirst.assign(vertices, 0);
    tbb::parallel_for(tbb::blocked_range<size_t>(0, first.size(), 8192),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t p = r.begin(); p < r.end(); ++p) {
                              if (first[p] != std::numeric_limits<int32_t>::max()) {
                                  // Each vertex belongs to one point, so no two tasks set the same
                                  // flag.
                                  comesFirst[static_cast<size_t>(first[p])] = 1;
                              }
                          }
                      });
    // Calls take(k) for every patched corner k of the point v comes first at.
    const auto forEachCorner = [&](size_t v, auto&& take) {
        if (!comesFirst[v]) {
            return;
        }
        const size_t p = pointOf(v);
        // Corners of one point sit next to each other in the corner table, so the walk ends at the
        // first corner of another point.
        for (auto k = static_cast<size_t>(s.pointFirstCorner[p]);
             k < s.corners.size() && s.corners[k].point == static_cast<int32_t>(p); ++k) {
            const BevelCorner& c = s.corners[k];
            // Two offset points or fewer enclose no area, so such corners need no polygon.
            if (c.offsetPointCount > 2 && (c.hasPinnedPoint != 0) == pinned) {
                take(static_cast<int32_t>(k));
            }
        }
    };
    const auto amount = [&](size_t v) {
        int64_t n = 0;
        forEachCorner(v, [&](int32_t) { ++n; });
        return n;
    };
    // The same amount function sizes the list and places its entries; if the two passes disagreed,
    // corners would be written over each other or out of range.
    s.patchCorners.resize(static_cast<size_t>(sumBlocks(vertices, s.patchBlockSums, amount)));
    placeBlocks(vertices, s.patchBlockSums, amount, [&](size_t v, int64_t before) {
        forEachCorner(v, [&](int32_t k) { s.patchCorners[static_cast<size_t>(before++)] = k; });
    });
}

// What a ring patch adds: new points, vertices and polygons.
struct PatchCounts {
    int64_t points = 0;
    int64_t vertices = 0;
    int64_t polygons = 0;
};

// Must agree with what build() and emit() produce. For three sides and n = 5 the rings add 9 + 3 =
// 12 points, the bands 12 + 6 = 18 quads, and the closing triangle brings the totals to 19
// polygons and 75 vertices.
PatchCounts ringPatchCounts(const BevelCorner& c, int32_t n) {
    const int64_t w = c.offsetPointCount;
    PatchCounts counts;
    for (int32_t m = 1; 2 * m <= n; ++m) {
        counts.points += 2 * m == n ? (c.mergedPoint < 0 ? 1 : 0) : w * (n - 2 * m);
    }
    const int32_t lastBand = n % 2 == 1 ? (n - 3) / 2 : n / 2 - 1;
    for (int32_t band = 0; band <= lastBand; ++band) {
        counts.polygons += w * (n - 1 - 2 * band);
    }
    // Taken before the closing polygon is added, because that one has w vertices instead of 4. It
    // exists only for odd n.
    counts.vertices = 4 * counts.polygons + (n % 2 == 1 ? w : 0);
    counts.polygons += n % 2;
    return counts;
}

bool samplesComplete(const BevelScratch& s, const TrackedVector<int32_t>& corners, int32_t n) {
    const auto m = static_cast<size_t>(n) + 1;
    for (const int32_t index : corners) {
        const BevelCorner& c = s.corners[static_cast<size_t>(index)];
        for (int32_t k = c.firstOffsetPoint; k < c.firstOffsetPoint + c.offsetPointCount; ++k) {
            const auto row =
                s.filletSamplePoints.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(k) * m);
            // The last entry of each row is left out, as build() reads samples 0 to n - 1 only.
            if (std::any_of(row, row + n, [](int32_t p) { return p < 0; })) {
                return false;
            }
        }
    }
    return true;
}

// With one division every cap is the polygon of its corner's offset points
// in reverse, all of them distinct output points, so the caps are sized
// first and written in parallel.
// Grows v to n entries of value a few million at a time, checking the stop
// between steps: the first writes of a large table fault its pages in and
// take seconds.
template <class Vector, class T>
void growInSteps(Vector& v, size_t n, const T& value, const CookStop& stop) {
    if (n <= v.size()) {
        v.resize(n, value);
        return;
    }
    v.reserve(n);
    while (v.size() < n) {
        stop.check();
        v.resize(std::min(n, v.size() + static_cast<size_t>(kSkipsPerLook)), value);
    }
}

// The vertex lists grown to `vertices`: patch vertices have no texture sources.
void sizeVertexLists(BevelScratch& s, size_t vertices, const CookStop& stop) {
    growInSteps(s.vertexPoint, vertices, 0, stop);
    if (s.needVertexSources) {
        growInSteps(s.vertexSources, vertices, VertexSource{-1, -1, 0, 0}, stop);
    }
    if (s.needTextureSources) {
        // Start offsets need one entry more than there are vertices. Repeating the current end
        // gives each added vertex an empty range.
        growInSteps(s.texSourceStart, vertices + 1, static_cast<int32_t>(s.texSourceVertex.size()), stop);
    }
}

// Running sums give each cap its own vertex range: from 100 existing vertices, caps of 3 and 4
// points start at 100 and 103 and end at 107. The tasks therefore write without locking.
void placeCaps(const FilletContext& f) {
    BevelScratch& s = f.s;
    const size_t listed = s.patchCorners.size();
    const size_t firstPolygon = s.outputPolygons.size();
    s.patchVertexStart.assign(listed + 1, static_cast<int64_t>(s.vertexPoint.size()));
    for (size_t i = 0; i < listed; ++i) {
        s.patchVertexStart[i + 1] =
            s.patchVertexStart[i] + s.corners[static_cast<size_t>(s.patchCorners[i])].offsetPointCount;
    }
    const auto vertices = static_cast<size_t>(s.patchVertexStart[listed]);
    sizeVertexLists(s, vertices, f.stop);
    s.outputPolygons.resize(firstPolygon + listed, OutputPolygon{-1, 0, 0, 0});
    tbb::parallel_for(tbb::blocked_range<size_t>(0, listed, 1024), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t i = r.begin(); i < r.end(); ++i) {
            const BevelCorner& c = s.corners[static_cast<size_t>(s.patchCorners[i])];
            auto v = static_cast<size_t>(s.patchVertexStart[i]);
            s.outputPolygons[firstPolygon + i] = {patchSourcePrim(s, c), static_cast<int32_t>(v),
                                                  c.offsetPointCount, kCornerPatch};
            for (int32_t k = c.firstOffsetPoint + c.offsetPointCount - 1; k >= c.firstOffsetPoint; --k, ++v) {
                const PendingVertex p = offsetPointVertex(s, k);
                s.vertexPoint[v] = p.point;
                if (s.needVertexSources) {
                    s.vertexSources[v] = {p.vertexA, p.vertexB, p.t, p.kind};
                }
            }
        }
    });
}

}  // namespace

void buildCornerPatches(const FilletContext& f, bool pinned) {
    BevelScratch& s = f.s;
    listPatchCorners(f, pinned);
    // One division has no samples between offset points, so pinned and unpinned corners alike are
    // plain caps.
    if (f.divisions == 1) {
        placeCaps(f);
        return;
    }
    f.stop.check();
    StopCounter counter(f.stop, kRecordsPerLook);
    for (const int32_t index : s.patchCorners) {
        BevelCorner& c = s.corners[static_cast<size_t>(index)];
        // About the points of the corner's patch.
        counter.add(int64_t{c.offsetPointCount} * f.divisions * f.divisions);
        const int32_t sourcePrim = patchSourcePrim(s, c);
        if (f.divisions == 1 || c.hasPinnedPoint) {
            buildCap(f, c, sourcePrim);
        } else {
            RingPatch patch(f, c, s.patch);
            patch.build();
            patch.emit(sourcePrim);
        }
    }
}

void buildCornerPatchesInParallel(const FilletContext& f) {
    BevelScratch& s = f.s;
    listPatchCorners(f, false);
    // Missing samples have to be appended one at a time, which tasks cannot do on shared tables,
    // so the serial way takes over and lists the corners again.
    if (!samplesComplete(s, s.patchCorners, f.divisions)) {
        buildCornerPatches(f, false);
        return;
    }
    const size_t listed = s.patchCorners.size();
    s.patchPointStart.assign(listed + 1, static_cast<int64_t>(s.pointSource.size()));
    s.patchVertexStart.assign(listed + 1, static_cast<int64_t>(s.vertexPoint.size()));
    s.patchPolygonStart.assign(listed + 1, static_cast<int64_t>(s.outputPolygons.size()));
    // Counted before any task runs, because the count depends on mergedPoint, which build() may
    // fill in.
    for (size_t i = 0; i < listed; ++i) {
        const PatchCounts counts =
            ringPatchCounts(s.corners[static_cast<size_t>(s.patchCorners[i])], f.divisions);
        s.patchPointStart[i + 1] = s.patchPointStart[i] + counts.points;
        s.patchVertexStart[i + 1] = s.patchVertexStart[i] + counts.vertices;
        s.patchPolygonStart[i + 1] = s.patchPolygonStart[i] + counts.polygons;
    }
    const auto points = static_cast<size_t>(s.patchPointStart[listed]);
    growInSteps(s.pointSource, points, 0, f.stop);
    growInSteps(s.pointPosition, points, math::Vec3f{}, f.stop);
    // newPoint does not touch these two flags in pre-sized mode, so the fill values are final: new
    // points count as moved and may join groups.
    growInSteps(s.pointMoved, points, uint8_t{1}, f.stop);
    growInSteps(s.pointNoGroups, points, uint8_t{0}, f.stop);
    const auto vertices = static_cast<size_t>(s.patchVertexStart[listed]);
    sizeVertexLists(s, vertices, f.stop);
    growInSteps(s.outputPolygons, static_cast<size_t>(s.patchPolygonStart[listed]),
                OutputPolygon{-1, 0, 0, 0}, f.stop);
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, listed, 64),
        [&](const tbb::blocked_range<size_t>& r) {
            // Buffers are local to the task; the shared s.patch of the serial loop would be
            // overwritten by other threads.
            PatchWork work;
            for (size_t i = r.begin(); i < r.end(); ++i) {
                BevelCorner& c = s.corners[static_cast<size_t>(s.patchCorners[i])];
                const PatchTarget target{true, static_cast<int32_t>(s.patchPointStart[i]),
                                         static_cast<int32_t>(s.patchVertexStart[i]),
                                         static_cast<int32_t>(s.patchPolygonStart[i])};
                RingPatch patch(f, c, work, target);
                patch.build();
                patch.emit(patchSourcePrim(s, c));
            }
        },
        tbb::auto_partitioner());
}

}  // namespace zv::geo::bevel
