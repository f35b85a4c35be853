#pragma once

// Where every element of a reduced geometry takes its attribute values and
// group memberships from in the input: moved points and the corners around
// them blend the nearest input triangle, everything else copies one element.
// The rules are pure functions of the output index, safe on any thread while
// nothing writes the scratch, the reducer or the input.

#include <cstdint>

#include "core/detail.h"
#include "core/element_source.h"
#include "core/memory_tracker.h"
#include "geo/cleanup/polyreduce_scratch.h"

namespace zv::geo::cleanup {

class PolyReduceSources {
public:
    // copiedPrims: the input primitive of each copied output primitive;
    // copiedVertexStart: the first output vertex of each; copiedVertices: the
    // vertices of all of them. Everything is referenced, not copied.
    PolyReduceSources(const Detail& input, const PolyReduceScratch& scratch,
                      const TrackedVector<int32_t>& copiedPrims,
                      const TrackedVector<int32_t>& copiedVertexStart, int64_t copiedVertices);

    ElementSource pointSourceOf(int64_t i) const;
    // The input point of output point i.
    int64_t pointOriginOf(int64_t i) const;
    ElementSource vertexSourceOf(int64_t i) const;
    // The one source of a copied or kept vertex, -1 for a blended one.
    int64_t vertexOriginOf(int64_t i) const;
    ElementSource primSourceOf(int64_t i) const;
    int64_t primOriginOf(int64_t i) const;
    ElementSource detailSourceOf(int64_t i) const;

private:
    // The input vertex a reducer corner keeps its values from: its origin's,
    // when it has one and its point stayed; else -1.
    int64_t keptVertex(int32_t corner) const;
    // The triangle of included polygon k closest to q, blended over its corners' vertices.
    ElementSource nearestCornerBlend(int64_t k, const math::Vec3d& q) const;

    const Detail& input_;
    const PolyReduceScratch& scratch_;
    const TrackedVector<int32_t>& copiedPrims_;
    const TrackedVector<int32_t>& copiedVertexStart_;
    int64_t copiedVertices_;
};

// Every attribute and group of input's points, vertices, primitives and
// detail carried onto output, whose elements exist already; point "P" is
// left alone.
void transferReducedValues(Detail& output, const Detail& input, const PolyReduceSources& sources);

}  // namespace zv::geo::cleanup
