// Cooked geometry as the C API shows it: a short list of flat parts, each with
// points, vertices, faces or curves, and maps back into the Detail.
//
// A Detail splits into at most six parts, in this order, each present only
// with content: the mesh (closed polygons, fan-split to a maximum face size),
// linear curves (open polygons and unusable curve primitives), then open
// NURBS, closed NURBS, open Bezier and closed Bezier curves.
#pragma once

#include <cstdint>
#include <memory>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv {
class SopNode;
}

namespace zv::geo {

enum class PartMapping : int32_t { Identity = 0, FanSplit = 1, Explicit = 2 };

// One part. In a mesh part, part point i is Detail point i; in a curve part
// every vertex has a point of its own. Empty maps are identities.
struct GeoPart {
    int32_t type = 0;  // ZV_PartType
    PartMapping mapping = PartMapping::Identity;
    int64_t pointCount = 0;
    int32_t curveType = 0;  // ZV_CurveType
    bool closed = false;
    bool rational = false;
    int32_t order = 2;  // 0 when the curves' orders differ
    TrackedVector<int32_t> orders;
    TrackedVector<float> knots;
    TrackedVector<int32_t> counts;      // Explicit
    TrackedVector<int32_t> vertexList;  // Explicit: part point of each vertex
    TrackedVector<int64_t> pointMap;
    TrackedVector<int64_t> vertexMap;
    TrackedVector<int64_t> primitiveMap;
    int64_t faceCount = 0;    // Identity and FanSplit
    int64_t vertexCount = 0;  // Identity and FanSplit
    int32_t splitSourceSize = 0;
    int32_t splitMaxSize = 0;
    int32_t splitPieces = 1;
    int64_t splitVerticesPerSource = 0;
    int32_t splitLastSize = 0;

    GeoPart() = default;
    GeoPart(GeoPart&&) = default;
    GeoPart& operator=(GeoPart&&) = default;
    GeoPart(const GeoPart&) = delete;
    GeoPart& operator=(const GeoPart&) = delete;

    // Owners are the engine's: point, vertex, primitive, detail.
    int64_t elementCount(AttributeOwner owner) const;
    // Whether the point, vertex, face and knot counts fit the C API's 32 bits.
    bool countsFit() const;
    bool isIdentity(AttributeOwner owner) const;
    int64_t detailElement(const Detail& d, AttributeOwner owner, int64_t i) const;
    int64_t detailPrimitive(int64_t f) const;
    int64_t detailVertex(int64_t v) const;
    int64_t detailPoint(const Detail& d, int64_t p) const;
    // Part point of part vertex v.
    int64_t vertexPoint(const Detail& d, int64_t v) const;
    int32_t faceVertexCount(const Detail& d, int64_t f) const;
    // The caller guarantees start + count <= the part's count.
    void copyVertexList(const Detail& d, int32_t* out, int64_t start, int64_t count) const;
    void copyFaceCounts(const Detail& d, int32_t* out, int64_t start, int64_t count) const;
};

using PartList = TrackedVector<GeoPart>;

// A maximum face size below 3 means no limit.
PartList buildParts(const Detail& d, int32_t maxFaceSize);

class PartsView {
public:
    PartList parts;
    // Curves converted to polylines, when the node asked for refinement.
    std::shared_ptr<Detail> refinedDetail;
};

}  // namespace zv::geo

namespace zv::capi {

// The node's current view, rebuilt when its output's topology or its cook
// options changed since the cached one was built. The caller holds the
// session's apiMutex.
std::shared_ptr<geo::PartsView> partsView(SopNode& node);

}  // namespace zv::capi
