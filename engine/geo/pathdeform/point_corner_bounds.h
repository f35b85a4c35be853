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

namespace zv::geo::pathdeform {

// How a run finds its points' primitives. Scan reads the spans of
// consecutive primitives whose points reach into it: cheap when primitives
// follow the order of their points. Sort files every (primitive, point) pair under its run
// first: for any order. Chosen takes Scan unless it would read the
// primitives more than twice over. Every road gives the same bits.
enum class CornerRoad : int32_t { Chosen, Scan, Sort };

// The bounds of one run's points, indexed from the run's first point.
struct RunBounds {
    TrackedVector<math::Vec3f> lo;
    TrackedVector<math::Vec3f> hi;
    TrackedVector<int32_t> count;
};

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

    // Fills out for run r: lo and hi of each point of points in the run, the
    // sums added in primitive order; other entries are unspecified. Runs may
    // be filled from several threads at once.
    void bounds(int64_t r, RunBounds& out) const;

private:
    // A task's readers of the topology and positions.
    class Readers;

    // Scan's plan: per run, the spans whose points reach it; false when
    // they hold more than twice the primitives.
    bool planScan(bool always);
    void planSort();
    void scanRun(int64_t r, Readers& read, RunBounds& out) const;
    void sortedRun(int64_t r, RunBounds& out) const;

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
    // Scan: the lowest and highest point each run's spans reach, -1 high for none.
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

}  // namespace zv::geo::pathdeform
