#pragma once

// The per-cook buffers of attribute transfer: the element selections of
// both sides, the sample lists with their kd-tree, the primitive hierarchy
// of the vertex stage and the results of the three stages.

#include <cstdint>
#include <utility>

#include "core/element_group.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/attributes/transfer_point_tree.h"
#include "geo/attributes/transfer_prim_bvh.h"

namespace zv::geo::attributes {

// The samples of every destination point or primitive e: counts[e] slots
// from e * k, each a source element number and its weight; counts[e] 0
// leaves e alone. blend[e] below 1 mixes the value with the old one.
struct TransferSamples {
    TrackedVector<int32_t> indices;
    TrackedVector<float> weights;
    TrackedVector<int32_t> counts;
    TrackedVector<float> blend;
    int64_t k = 0;
};

// The closest point on the nearest source primitive of a destination
// vertex: the primitive (-1 for none), the segment or edge of a polyline or
// polygon, and the weights its shape records.
struct VertexHit {
    int32_t primitive = -1;
    int32_t part = 0;
    float w0 = 0, w1 = 0, w2 = 0;
};

struct TransferScratch {
    ElementGroup sourcePoints{nullptr, "", AttributeOwner::Point, 0, false, true};
    ElementGroup sourcePrimitives{nullptr, "", AttributeOwner::Primitive, 0, false, true};
    ElementGroup destPoints{nullptr, "", AttributeOwner::Point, 0, false, true};
    ElementGroup destPrimitives{nullptr, "", AttributeOwner::Primitive, 0, false, true};
    ElementGroup destVertices{nullptr, "", AttributeOwner::Vertex, 0, false, true};
    // What a group pattern selects, points or primitives.
    ElementGroup patternResult{nullptr, "", AttributeOwner::Point, 0, false, true};
    // Sample positions and their source point or primitive numbers.
    TrackedVector<math::Vec3d> samplePositions;
    TrackedVector<int32_t> sampleNumbers;
    // The selected source primitives with vertices, ascending.
    TrackedVector<int32_t> primitives;
    PointTree tree;
    // The query position of every selected destination element, and the
    // elements in the order their queries run (by a spatial key).
    TrackedVector<math::Vec3d> queryPositions;
    TrackedVector<std::pair<uint64_t, int32_t>> queryOrder;
    PrimBvh bvh;
    TransferSamples pointSamples;
    TransferSamples primitiveSamples;
    TrackedVector<VertexHit> hits;
    TrackedVector<float> vertexBlend;
};

}  // namespace zv::geo::attributes
