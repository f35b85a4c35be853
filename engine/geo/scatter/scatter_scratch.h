/*
 * Gathers the arrays that the stages of a cook pass to one another, by slot, by range or by point,
 * so a scratch can serve only one cook at a time.
 */
#pragma once

// The buffers of a scatter cook, kept between cooks for their capacity only.

#include <cstdint>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"
#include "geo/scatter/bvh.h"
#include "geo/scatter/output.h"
#include "geo/scatter/point_range.h"
#include "geo/scatter/prim_eval.h"
#include "geo/scatter/transfer.h"

namespace zv::geo::scatter {

struct ScatterScratch {
    ScatterScratch();

    // The polygon copy of a curve input. The cook reads from it to the end, so it must not be
    // replaced midway.
    TrackedPtr<Detail> curveDetail;
    ElementGroup primitiveGroup;
    // Empty when slots and primitives coincide.
    TrackedVector<int64_t> selected;
    TrackedVector<double> weights;
    TrackedVector<PointRange> ranges;
    TrackedVector<TrackedVector<double>> chunkBuffers;
    // Parallel with pointU and pointV: one entry per point, resized together.
    TrackedVector<int32_t> pointPrim;
    TrackedVector<float> pointU;
    TrackedVector<float> pointV;
    TrackedVector<float> radius;
    TrackedVector<math::Vec3f> position;
    TrackedVector<math::Vec3f> normal;
    TrackedVector<math::Vec3f> displacement;
    Bvh bvh;
    TrackedVector<uint64_t> gridKeys;
    TrackedVector<int32_t> sortedOrder;
    TrackedVector<int32_t> cellStarts;
    TrackedVector<uint64_t> cellKeys;
    TrackedVector<int32_t> cellValues;
    TrackedVector<TransferAttrib> transferList;
    TrackedVector<double> valueBuffer;
    UnfilledVector<PrimRecord> slotRecords;
    UnfilledVector<math::Vec3f> vertexPositions;
    // Partly filled by a task during generation.
    ShuffleBuffers shuffle;
};

TrackedPtr<ScatterScratch> makeScatterScratch();

}  // namespace zv::geo::scatter
