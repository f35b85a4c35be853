#pragma once

// The floating-point point attributes of the control mesh, packed side by
// side into one row of doubles per level point.

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"
#include "geo/subdivide/level.h"

namespace zv::geo::subdivide {

struct PointChannel {
    TrackedString name;
    int offset = 0;
    int size = 0;
};

struct PointData {
    TrackedVector<PointChannel> channels;
    int stride = 0;
    // numPoints rows of stride values.
    UnfilledVector<double> values;
    // "N" of three components was left out to be recomputed.
    bool normalsSkipped = false;
};

// Stages every float or double point attribute in list order, "P" included;
// with skipNormals, "N" of three components is left out.
void stagePointData(const Detail& in, const Level& level, bool skipNormals, PointData& data);

}  // namespace zv::geo::subdivide
