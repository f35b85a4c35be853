#pragma once
// The bounds a point takes from the primitives around it: the means of the
// lower and of the upper corners of the selected primitives that use it,
// once per vertex and added in primitive order, widened to the point itself.
// Points are handled in runs of consecutive points, each run on its own.
#include <cstdint>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"
#include "geo/pathdeform/position_pages.h"

namespace zv::geo::pathdeform {

// How a run finds its points' primitives. Scan reads the spans of
// consecutive primitives whose points reach into it: cheap when primitives
// follow the order of their points. Sort files every (primitive, point) pair under its run
// first: for any order. Chosen takes Scan unless it would read the
// primitives more than twice over. Every road gives the same bits.
enum class CornerRoad : int32_t { Chosen, Scan, Sort };

// A point's sums of the lower and upper corners around it, and their count.
struct CornerSum {
    math::Vec3f lo;
    math::Vec3f hi;
    int32_t count;
};

// The sums of one run's points, indexed from the run's first point.
using RunSums = TrackedVector<CornerSum>;

class PointCornerBounds {
public:
    // Everything a run needs is prepared here; the sums wait for bounds().
    PointCornerBounds(const Detail& d, const ElementGroup& prims, const ElementGroup& points,
                      CornerRoad road = CornerRoad::Chosen);

    CornerRoad road() const { return road_; }
    bool selectedPoint(int64_t p) const { return allPoints_ || points_.contains(p); }
    int64_t runs() const { return runs_; }
    int64_t runFirst(int64_t r) const { return r << runShift_; }
    int64_t runEnd(int64_t r) const;

    // fn(p, lo, hi) for each point p of points in run r, in order: lo and hi
    // are the means of the corners added in primitive order, widened to the
    // point. Runs may be measured from several threads at once, each with
    // sums of its own.
    template <class Fn>
    void bounds(int64_t r, RunSums& sums, Fn&& fn) const;

private:
    // A task's readers of the topology and positions.
    class Readers;

    // Scan's plan: per run, the spans whose points reach it; false when
    // they hold more than twice the primitives.
    bool planScan(bool always);
    void planSort();
    // The sums of run r's points; other entries are unspecified.
    void addCorners(int64_t r, RunSums& sums) const;
    void scanRun(int64_t r, RunSums& sums) const;
    void sortedRun(int64_t r, RunSums& sums) const;

    const Detail& d_;
    const ElementGroup& prims_;
    const ElementGroup& points_;
    const bool allPrims_;
    const bool allPoints_;
    CornerRoad road_ = CornerRoad::Scan;
    int runShift_ = 10;
    int64_t runs_ = 0;
    int64_t primsPerSpan_ = 1;
    // Scan: spans of primsPerSpan_ primitives, and each run's list of them.
    TrackedVector<int32_t> runSpanStart_;
    TrackedVector<int32_t> runSpans_;
    // Scan: the lowest and highest point each span and each run's spans
    // reach, -1 high for none.
    TrackedVector<int64_t> spanLow_;
    TrackedVector<int64_t> spanHigh_;
    TrackedVector<int64_t> runLow_;
    TrackedVector<int64_t> runHigh_;
    // Sort: primitive chunks, the pairs under (run, chunk) from pairStart_,
    // and every selected primitive's corners.
    int64_t chunks_ = 1;
    TrackedVector<int64_t> pairStart_;
    UnfilledVector<int32_t> pairPrim_;
    UnfilledVector<uint16_t> pairPoint_;
    UnfilledVector<math::Vec3f> primLo_;
    UnfilledVector<math::Vec3f> primHi_;
};

template <class Fn>
void PointCornerBounds::bounds(int64_t r, RunSums& sums, Fn&& fn) const {
    addCorners(r, sums);
    PositionPages position(d_);
    const int64_t first = runFirst(r);
    const int64_t last = runEnd(r);
    for (int64_t p = first; p < last; ++p) {
        if (!selectedPoint(p)) {
            continue;
        }
        const math::Vec3f at = position(p);
        const CornerSum& sum = sums[p - first];
        if (sum.count == 0) {
            fn(p, at, at);
            continue;
        }
        const float count = static_cast<float>(sum.count);
        fn(p, math::minimum(sum.lo / count, at), math::maximum(sum.hi / count, at));
    }
}

}  // namespace zv::geo::pathdeform
