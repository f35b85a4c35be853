#pragma once

// Rebuilding a container as a subset of another: the output becomes a copy
// of the input reshaped by a SubsetPlan, every attribute, group, edge group
// and curve carried over and renumbered. Pages are shared with the input
// wherever a whole page stays as it was.

#include <cstdint>

#include "core/detail.h"
#include "core/subset_plan.h"

namespace zv::geo {

// The output holds one point per pointSources entry, one vertex per
// vertexSources entry and one primitive per primitives record, in plan
// order; elements without source take the defaults and join no group.
// Its retired attributes and groups stay retired. The plan is trusted: its
// indices must lie within the input, the output and plan.knots.
void buildSubset(Detail& output, const Detail& input, const SubsetPlan& plan);

// The output becomes the input with vertex slot v taking the point, values
// and groups of input vertex sources[v], as buildSubset does with a plan
// that keeps every point and primitive record; sources holds one entry per
// input vertex, each within the input's vertices. Points, primitives and
// edge groups are carried as buildSubset carries them. The input must hold
// no curve data.
void permuteVertices(Detail& output, const Detail& input, const int32_t* sources);

// Appends primitive prim of input to plan whole: its record, then each of its
// vertices in order on the output point pointMap gives for its input point.
void appendWholePrimitive(SubsetPlan& plan, const Detail& input, int64_t prim, const int32_t* pointMap);

}  // namespace zv::geo
