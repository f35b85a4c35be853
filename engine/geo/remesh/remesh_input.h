#pragma once

// Turns the selected closed polygons of a geometry into the remesher's input:
// positions, triangles with their source corners, hard edges and points,
// seam values, reference positions and per-point size control values.

#include <cstdint>
#include <string_view>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/edge_group.h"
#include "core/element_group.h"
#include "geo/remesh/remesh_scratch.h"

namespace zv::geo::remesh {

// Flags in selectedPrims every closed polygon of at least three vertices
// that candidates holds (every primitive when null); returns their count.
int64_t selectRemeshedPrimitives(const Detail& source, const ElementGroup* candidates, Scratch& s);

// Whether the input would pass 32-bit indices: the source points, or three
// corners per triangle the selected polygons give.
bool exceedsInputLimits(const Detail& source, const Scratch& s);

// Resets the input with one point per source point, fills sharedPoints when
// detach is set and some primitive is kept, and the triangles of the
// selected primitives, triangle primitives first. Throws CookError
// kCookInterrupted once the stop is requested.
void fillInputGeometry(const Detail& source, bool detach, Scratch& s, const CookStop& stop = {});

// Whether remeshing the input towards target edge lengths (the smallest of
// its sizes when it has them, else target) would pass 32-bit corner ids,
// estimated from the area of its triangles.
bool exceedsOutputLimits(const Input& input, double target);

// Corner flags for the triangle edges that hardEdges holds.
void fillHardEdges(const EdgeGroup& hardEdges, Scratch& s);
void fillHardPoints(const ElementGroup& hardPoints, Scratch& s);
// Seam values from the first three components of a numeric vertex
// attribute; nothing for an unknown or string attribute.
void fillSeams(const Detail& source, std::string_view name, Scratch& s);
// Reference positions when reference has the source's point count; false
// otherwise, leaving them empty.
bool fillReference(const Detail& source, const Detail& reference, Scratch& s);
// Component 0 of a numeric point attribute per input point; false, with out
// empty, for an unknown or string attribute.
bool readSizeAttribute(const Detail& source, std::string_view name, const Scratch& s,
                       TrackedVector<float>& out);

}  // namespace zv::geo::remesh
