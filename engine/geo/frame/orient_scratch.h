#pragma once
// What an orient-along-curve cook keeps between cooks: the curve selection,
// one frame per vertex and, for point outputs, the vertices of each point.
// Only the storage carries over; every cook rebuilds the contents.
#include <cstdint>

#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"
#include "geo/frame/transforms.h"

namespace zv::frame {

struct OrientAlongCurveScratch {
    geo::ElementGroup selection{nullptr, {}, geo::AttributeOwner::Primitive, 0, false, false};
    // Valid where done is 1.
    geo::UnfilledVector<Xform> frames;
    TrackedVector<uint8_t> done;
    // Point p's vertices are pointVertices[pointStart[p]] up to
    // pointVertices[pointStart[p + 1] - 1], highest vertex number first.
    TrackedVector<int32_t> pointStart;
    geo::UnfilledVector<int32_t> pointVertices;
    // Per point: the number of vertices with a frame, then where its next
    // vertex goes while runs of several vertices are filled.
    TrackedVector<int32_t> cursor;
    // Per point with a counted vertex: one of them (the only one where the
    // count is 1).
    geo::UnfilledVector<int32_t> pointVertex;
    // One lock byte per page of each output while points are written from
    // the frame loop.
    TrackedVector<uint8_t> pageLocks;
};

}  // namespace zv::frame
