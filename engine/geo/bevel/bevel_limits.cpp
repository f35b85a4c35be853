/*
 * Limits how far the offset points may travel and then places them. Points are first gathered into
 * groups that stop together; each shrinking edge then lowers the stop fraction of the groups at
 * its ends, and at last every corner scales its offset vectors by its group's fraction. Each
 * parallel pass ends before the next begins, which the later passes rely on. offsetPositions holds
 * vectors on entry and positions on return, so this must run just once per set of vectors.
 */
#include "geo/bevel/bevel_limits.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

namespace zv::geo::bevel {

namespace {

// A union-find shared by threads: a root is only ever hooked under a lower
// root, so each group ends rooted at its lowest point whatever the order of
// the joins.
class ConcurrentGroups {
public:
    explicit ConcurrentGroups(TrackedVector<int32_t>& parent) : parent_(parent) {}

    int32_t parentOf(int32_t x) const { return ref(x).load(std::memory_order_relaxed); }

    // Each step also shortens the path for later searches: in the chain 7 to 5 to 2, a search from
    // 7 points 7 at 2 and ends there. Other threads may do the same meanwhile, as a parent only
    // ever moves closer to the root.
    int32_t findRoot(int32_t x) const {
        for (int32_t up = parentOf(x); up != x; up = parentOf(x)) {
            // Halving only ever points x further up its own tree.
            const int32_t upper = parentOf(up);
            if (upper != up) {
                ref(x).store(upper, std::memory_order_relaxed);
            }
            x = upper;
        }
        return x;
    }

    // Points x straight at its root.
    void flatten(int32_t x) const { ref(x).store(findRoot(x), std::memory_order_relaxed); }

    // The exchange succeeds only while ra is still its own parent, that is, still a root. If
    // another thread has hooked it, or the weak exchange fails for no reason, both roots are
    // searched again. Joining 4 with 9 and then 9 with 2 leaves all three under 2.
    void join(int32_t a, int32_t b) const {
        for (;;) {
            int32_t ra = findRoot(a);
            int32_t rb = findRoot(b);
            if (ra == rb) {
                return;
            }
            if (ra < rb) {
                std::swap(ra, rb);
            }
            int32_t expected = ra;
            if (ref(ra).compare_exchange_weak(expected, rb, std::memory_order_relaxed)) {
                return;
            }
        }
    }

private:
    std::atomic_ref<int32_t> ref(int32_t x) const {
        return std::atomic_ref<int32_t>(parent_[static_cast<size_t>(x)]);
    }

    TrackedVector<int32_t>& parent_;
};

void lowerTo(double& slot, double value) {
    std::atomic_ref<double> at(slot);
    double current = at.load(std::memory_order_relaxed);
    // A failed exchange reloads current, so the loop ends once the value is stored or the slot is
    // already as low.
    while (value < current && !at.compare_exchange_weak(current, value, std::memory_order_relaxed)) {
    }
}

// Keeps the lowest stop of the last group reached, so a run of edges of one
// group lowers the shared stop once.
class PendingStop {
public:
    explicit PendingStop(TrackedVector<double>& stops) : stops_(stops) {}

    // Stops of 0.8 and 0.6 in a row for one group cause one shared update, to 0.6. The last group
    // is still pending after the loop, so the caller must call flush at the end.
    void lower(int32_t group, double value) {
        if (group != group_) {
            flush();
            group_ = group;
            value_ = value;
        } else {
            value_ = std::min(value_, value);
        }
    }

    void flush() {
        if (group_ >= 0) {
            lowerTo(stops_[static_cast<size_t>(group_)], value_);
        }
        group_ = -1;
    }

private:
    TrackedVector<double>& stops_;
    int32_t group_ = -1;
    double value_ = 0;
};

template <class Body>
void forEachIndex(size_t count, size_t grain, Body&& body) {
    tbb::parallel_for(tbb::blocked_range<size_t>(0, count, grain), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t i = r.begin(); i < r.end(); ++i) {
            body(i);
        }
    });
}

}  // namespace

// Groups are joined, their stop fractions lowered and the offset points
// placed in parallel; a minimum does not depend on the order it is taken in,
// so the result is that of a serial walk.
void applyOffsetLimits(const Detail& in, const LimitParms& parms, BevelScratch& s) {
    const auto points = static_cast<size_t>(in.pointCount());
    const auto pointOf = [&](int32_t h) {
        return static_cast<int32_t>(in.vertexPoint.get(h, 0));
    };
    s.limitParent.resize(points);
    forEachIndex(points, 16384, [&](size_t p) { s.limitParent[p] = static_cast<int32_t>(p); });
    const ConcurrentGroups groups(s.limitParent);
    const auto halfEdges = s.halfEdgePrim.size();
    // In the other modes the points stay unjoined: Simultaneously keeps one stop for the whole
    // mesh in slot 0, and otherwise each point is a group of its own. Flattening lets later passes
    // read a root straight from limitParent.
    if (parms.limit == LoopLimit::Individually) {
        forEachIndex(halfEdges, 8192, [&](size_t h) {
            if (s.edgeSelected[h]) {
                groups.join(pointOf(static_cast<int32_t>(h)), pointOf(s.nextHalfEdge[h]));
            }
        });
        forEachIndex(points, 16384, [&](size_t p) { groups.flatten(static_cast<int32_t>(p)); });
    }
    s.limitDistance.assign(points, std::numeric_limits<double>::infinity());
    const bool simultaneous = parms.limit == LoopLimit::Simultaneously;
    if (parms.pinchStop || parms.slideEndStop) {
        const auto vectorOf = [&](int32_t k) {
            return k < 0 ? math::Vec3d{} : s.offsetPositions[static_cast<size_t>(k)];
        };
        const auto stopOf = [&](size_t h) {
            // A result of -1 means that the edge sets no stop. Selected edges answer to pinchStop
            // and the others to slideEndStop.
            if (s.halfEdgePrim[h] < 0 || !(s.edgeSelected[h] ? parms.pinchStop : parms.slideEndStop)) {
                return -1.0;
            }
            const int32_t next = s.nextHalfEdge[h];
            const int32_t kA = s.halfEdgeOutOffsetPoint[h];
            const int32_t kB = s.halfEdgeInOffsetPoint[static_cast<size_t>(next)];
            if (kA < 0 && kB < 0) {
                return -1.0;
            }
            const math::Vec3d e = s.positions[static_cast<size_t>(pointOf(next))] -
                                  s.positions[static_cast<size_t>(pointOf(static_cast<int32_t>(h)))];
            const double length = math::length(e);
            if (length == 0) {
                return -1.0;
            }
            // The change in edge length as the offsets go from zero to full; an end without an
            // offset point stays still. Length 2 with both ends moving 1.5 inwards gives a rate of
            // -3 and a stop at 2 / 3 of the way. A growing or constant edge never closes.
            const double rate = math::dot(e / length, vectorOf(kB) - vectorOf(kA));
            return rate < -1e-12 ? length / -rate : -1.0;
        };
        tbb::parallel_for(tbb::blocked_range<size_t>(0, halfEdges, 8192),
                          [&](const tbb::blocked_range<size_t>& r) {
                              PendingStop stop(s.limitDistance);
                              for (size_t h = r.begin(); h < r.end(); ++h) {
                                  const double tau = stopOf(h);
                                  if (tau < 0) {
                                      continue;
                                  }
                                  if (simultaneous) {
                                      stop.lower(0, tau);
                                  } else {
                                      const auto p = static_cast<size_t>(pointOf(static_cast<int32_t>(h)));
                                      const auto q = static_cast<size_t>(pointOf(s.nextHalfEdge[h]));
                                      // The ends of an unselected edge can lie in different
                                      // groups, so the stop is given to both.
                                      stop.lower(s.limitParent[p], tau);
                                      stop.lower(s.limitParent[q], tau);
                                  }
                              }
                              stop.flush();
                          });
    }
    forEachIndex(s.corners.size(), 4096, [&](size_t k) {
        BevelCorner& corner = s.corners[k];
        const int32_t g = simultaneous ? 0 : s.limitParent[static_cast<size_t>(corner.point)];
        corner.limitRoot = g;
        const double d = s.limitDistance[static_cast<size_t>(g)];
        // Stopping at 0.999 of the fraction leaves the tightest edge a thousandth of its length
        // instead of closing it. A stop of 1 or more, or infinity where no edge limits the group,
        // leaves the full offset.
        const double f = d < 1 ? 0.999 * d : 1.0;
        const math::Vec3d& at = s.positions[static_cast<size_t>(corner.point)];
        for (int32_t q = corner.firstOffsetPoint; q < corner.firstOffsetPoint + corner.offsetPointCount;
             ++q) {
            math::Vec3d& v = s.offsetPositions[static_cast<size_t>(q)];
            v = at + v * f;
        }
    });
}

}  // namespace zv::geo::bevel
