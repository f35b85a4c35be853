#pragma once

// The point and primitive stages of attribute transfer: the selected source
// points or primitive centroids become samples in a kd-tree, and every
// selected destination point or primitive gathers its nearest samples with
// kernel weights into a TransferSamples record.

#include <cstdint>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/attributes/transfer_kernels.h"
#include "geo/attributes/transfer_scratch.h"

namespace zv::geo::attributes {

// The mean of the positions of the primitive's vertices, summed in double;
// false, with centroid untouched, for a primitive without vertices.
bool primitiveCentroid(const Detail& d, int64_t primitive, math::Vec3d& centroid);

// Appends the primitive's centroid and number to the sample lists; nothing
// for a primitive without vertices.
void appendPrimitiveCentroid(const Detail& d, int64_t primitive, TrackedVector<math::Vec3d>& positions,
                             TrackedVector<int32_t>& numbers);

// Samples of scratch.sourcePoints for every point of scratch.destPoints,
// into scratch.pointSamples. The sample count is min(settings.samples,
// number of samples); false, with the record unusable, when the destination
// count times it passes 2^31 - 1.
bool runPointStage(const Detail& source, const Detail& dest, const TransferSettings& settings,
                   TransferScratch& scratch);
// The same for primitives by their centroids (the origin for a destination
// primitive without vertices), into scratch.primitiveSamples.
bool runPrimitiveStage(const Detail& source, const Detail& dest, const TransferSettings& settings,
                       TransferScratch& scratch);

}  // namespace zv::geo::attributes
