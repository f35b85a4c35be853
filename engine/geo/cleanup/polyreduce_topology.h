#pragma once

// Page-parallel writers of the reduced part of a polygon reduction's output,
// which is sized already: the reducer's polygons after the copied (not
// reduced) primitives, their corners after the copied vertices, and the
// position of every output point. Then the input's edge groups restricted to
// edges the output still has.

#include <cstdint>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/page_attribute.h"
#include "geo/cleanup/polyreduce_scratch.h"
#include "geo/cleanup/polyreduce_sources.h"
#include "geo/polyreduce/reducer.h"

namespace zv::geo::cleanup {

// Output primitive copiedPrims + k is reducer polygon k, closed, from vertex
// copiedVertices + its first corner.
void writeReducedPrimitives(Detail& output, int64_t copiedPrims, int64_t copiedVertices,
                            const polyreduce::Reducer& reducer);

// Output vertex copiedVertices + j takes the output point of the reducer's
// corner j.
void writeReducedVertexPoints(Detail& output, int64_t copiedVertices, const TrackedVector<int32_t>& pointMap,
                              const polyreduce::Reducer& reducer);

// Every output point's position: the input's where the point stayed, the
// reduced one where it moved; with a rest geometry the reduced point is
// mapped from the rest triangle onto the same triangle of inputP.
void writeReducedPositions(PageAttribute<float>& outputP, const PolyReduceScratch& scratch,
                           const PageAttribute<float>& inputP, bool validRest,
                           const PolyReduceSources& sources);

// The edge groups of input on output, each keeping the edges whose points
// both survive and still bound an output primitive.
void restrictEdgeGroups(Detail& output, const Detail& input, const TrackedVector<int32_t>& pointMap);

}  // namespace zv::geo::cleanup
