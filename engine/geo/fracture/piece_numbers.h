#pragma once

// Piece numbers of the assembled primitives: by cell, by connected part, or
// by cell with a cell's further parts numbered beyond the cells; and the
// piece across each interior face's cut.

#include <array>
#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/fracture/cook_buffers.h"

namespace zv::geo::fracture {

enum class Partition { None = 0, Overwrite = 1, Maintain = 2 };

// One component number per primitive, roots numbered by ascending point
// index; 0 for a primitive without vertices. Looks at the stop by the
// vertices joined.
void labelConnectedPrimitives(const Detail& geometry, TrackedVector<int32_t>& labels,
                              const CookStop& stop = {});

// Area-weighted centre of the fan triangles, or the vertex mean when the
// area vanishes; the origin without vertices.
std::array<float, 3> primitiveCentroid(const Detail& geometry, int64_t primitive);

// Fills buffers.primitivePieces for every primitive of pieces.
void numberPieces(const Detail& pieces, Partition mode, CookBuffers& buffers, const CookStop& stop = {});

// Per primitive the piece of the nearest interior face of its neighbour
// cell that was cut by the primitive's cell; -1 where there is none.
void findClipPieces(const Detail& pieces, const CookBuffers& buffers, TrackedVector<int32_t>& clipPieces);

}  // namespace zv::geo::fracture
