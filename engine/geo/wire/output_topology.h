#pragma once

// The page passes that write a wire output from its layout: primitive
// tables, vertex points, wire point positions and wire vertex "uv".

#include <cstdint>

#include "core/detail.h"
#include "geo/wire/poly_wire_scratch.h"

namespace zv::geo::wire {

struct WireCounts {
    int64_t keptPoints;
    int64_t keptVertices;
    int64_t keptPrims;
    int64_t wirePoints;
    int64_t wireVertices;
    int64_t wirePrims;
};

WireCounts wireCounts(const PolyWireScratch& s);

// Start vertex, vertex count and closed flag of every output primitive.
void writePrimitiveTables(Detail& out, const Detail& in, const PolyWireScratch& s, const WireCounts& counts);
// The point of every output vertex.
void writeVertexPoints(Detail& out, const Detail& in, const PolyWireScratch& s, const WireCounts& counts);
// "P" of the wire points, rounded to float.
void writeWirePositions(Detail& out, const PolyWireScratch& s, const WireCounts& counts);
// Vertex "uv" (3 floats, texture type info) made or kept, and written on the
// wire vertices.
void writeWireUVs(Detail& out, const PolyWireScratch& s, const WireCounts& counts);

}  // namespace zv::geo::wire
