#pragma once

// The working set behind the normal computations, shared with the operators
// that compute normals of selected elements: positions, face normals and the
// corners of every contributing polygon grouped by point.

#include <cstdint>
#include <utility>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/edge_group.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"
#include "geo/topology/corner_groups.h"

namespace zv::geo::normals {

// One corner of a contributing polygon.
using PointCorner = topology::PointCorner;

// The scratch of one task of vertexNormals, reused for every point it handles.
struct VertexChunk {
    TrackedVector<PointCorner> incident;
    TrackedVector<std::pair<int64_t, int64_t>> edges;
    TrackedVector<std::pair<int64_t, int64_t>> pairs;
    TrackedVector<int64_t> groupOf;
    TrackedVector<TrackedVector<int64_t>> members;
    TrackedVector<math::Vec3<double>> sums;
    TrackedVector<math::Vec3<double>> cornerNormals;
    TrackedVector<double> cornerAngles;
};

struct Topology {
    const geo::Detail* detail = nullptr;
    int64_t pointCount = 0;
    geo::UnfilledVector<float> positions;
    // The point of every vertex and the record of every primitive, read
    // once from the geometry's pages.
    geo::UnfilledVector<int64_t> vertexPoints;
    geo::UnfilledVector<geo::PrimitiveInfo> prims;
    // 1 for a primitive that passes the mask and contributes.
    geo::UnfilledVector<uint8_t> contributing;
    geo::UnfilledVector<math::Vec3<double>> primNormals;
    geo::UnfilledVector<double> doubleAreas;
    // The corners of point p are corners[pointStart[p] .. pointStart[p + 1]),
    // in ascending primitive order, then vertex order.
    TrackedVector<int32_t> pointStart;
    geo::UnfilledVector<PointCorner> corners;
    topology::CornerGroupScratch grouping;
    geo::UnfilledVector<math::Vec3<float>> normals;
    geo::UnfilledVector<math::Vec3<float>> fallbackNormals;
    TrackedVector<uint8_t> primMask;
    TrackedVector<VertexChunk> chunks;
};

// Rebuilds the working set from the geometry; areas are computed only when
// asked for (area weighting needs them). With a mask (one entry per
// primitive), only primitives passing it get face normals, areas and corners;
// the others read as not contributing. Throws CookError "Too many vertices to
// compute normals." for 2^31 - 1 vertices or more, changing nothing.
void buildTopology(const geo::Detail& geometry, Topology& topo, bool withAreas,
                   const TrackedVector<uint8_t>* primMask = nullptr);

// out becomes one unit normal per point of the last build.
void pointNormals(const Topology& topo, int weighting, geo::UnfilledVector<math::Vec3<float>>& out);

// out becomes vertexCount zero vectors; then every corner whose primitive
// passes the mask (null: all) gets the normal of its smoothing group.
// Throws CookError kCookInterrupted once stop is requested, here and below.
void vertexNormals(const Topology& topo, int64_t vertexCount, int weighting, double cuspAngle,
                   const TrackedVector<uint8_t>* primMask, geo::UnfilledVector<math::Vec3<float>>& out,
                   TrackedVector<VertexChunk>& chunks, const geo::EdgeGroup* hardEdges,
                   const CookStop& stop = {});
// The same normals of every corner, straight into elements 0 .. vertexCount
// - 1 of a three-component store (zero where a vertex gets none), page by
// page in parallel; a store of another tuple size is left alone.
void vertexNormals(const Topology& topo, int64_t vertexCount, int weighting, double cuspAngle,
                   geo::PageAttribute<float>& out, TrackedVector<VertexChunk>& chunks,
                   const geo::EdgeGroup* hardEdges, const CookStop& stop = {});

}  // namespace zv::geo::normals
