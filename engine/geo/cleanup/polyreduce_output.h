#pragma once

// The output of a polygon reduction: the kept points in input order, the
// primitives that were not reduced copied first, then the reducer's polygons,
// with every attribute, group and edge group of the input carried over.

#include "core/detail.h"
#include "geo/cleanup/polyreduce_scratch.h"

namespace zv::geo::cleanup {

// Replaces output with the reduced geometry after scratch.reducer has run on
// scratch.input, built from input; validRest tells that scratch.input.points
// holds rest positions rather than input's own. Frees the reducer's working
// arrays.
void writeReducedGeometry(const Detail& input, bool validRest, PolyReduceScratch& scratch, Detail& output);

}  // namespace zv::geo::cleanup
