#pragma once

// Numeric point and vertex attribute values of the new elements of skinned
// grids. Source samples take the value of the source point or vertex they
// stand for; made samples of float and double attributes take the mean of
// their parents, those of integer attributes keep the default.

#include <cstdint>
#include <span>

#include "core/attribute.h"
#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"
#include "geo/skin/grid.h"
#include "geo/skin/skin_layout.h"

namespace zv::geo::skin {

// t values per new point, all written before they are read.
using BlendValues = UnfilledVector<double>;

// Point attribute `out` of the new points from the numeric source attribute
// (of the geometry the grids were built from), t components. With blend,
// blendValues receives t values per new point first.
void transferPointAttribute(Attribute& out, const Attribute& source, int64_t t, bool blend,
                            const SkinLayout& layout, BlendValues& blendValues);

// t values per new point from a numeric source vertex attribute, means
// rounded to float when isFloat; blendValues must hold t per new point.
void blendVertexSamples(const Attribute& source, int64_t t, bool isFloat, const SkinLayout& layout,
                        BlendValues& blendValues);

// Vertex attribute `out` of the new vertices: with blend from blendValues
// (blendVertexSamples first), else copied from the sample's source vertex.
void transferVertexAttribute(Attribute& out, const Attribute& source, int64_t t, bool blend,
                             const SkinLayout& layout, const BlendValues& blendValues);

}  // namespace zv::geo::skin
