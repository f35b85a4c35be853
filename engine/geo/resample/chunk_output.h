#pragma once
// What the per-chunk loop of a resample makes: per source primitive a
// record, per new point its sources, place and extra values.
#include <array>
#include <cstdint>

#include "core/element_source.h"
#include "core/memory_tracker.h"

namespace zv::geo::resample {

struct ResampledPrim {
    int32_t sourcePrimitive = 0;
    bool resampled = false;
    int32_t firstNewPoint = 0;
    int32_t newPointCount = 0;
    bool closed = false;
};

// Which of the per-point extra lists a cook fills; the others stay empty.
// The sources are left out when no attribute or group reads them.
struct PointExtras {
    bool sources = true;
    bool curveU = true;
    bool distanceAndTangent = true;
    bool weight = true;
    bool curveNumber = true;
};

// Entry j of the first seven lists belongs to new point j (a list left out
// is empty); the sources are source vertices.
struct ChunkOutput {
    TrackedVector<ElementSource> newPointSources;
    // As stored in "P".
    TrackedVector<std::array<float, 3>> newPointPositions;
    TrackedVector<double> newPointCurveU;
    TrackedVector<double> newPointSegmentDistance;
    // Negative when the source curve is not rational.
    TrackedVector<double> newPointWeight;
    TrackedVector<std::array<double, 3>> newPointTangent;
    TrackedVector<int32_t> newPointCurveNumber;
    TrackedVector<ResampledPrim> prims;

    void clear();
};

// Passed-through records first, then resampled ones, each in its order.
void sortResampledPrims(TrackedVector<ResampledPrim>& prims);

}  // namespace zv::geo::resample
