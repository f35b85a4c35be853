#pragma once

// The surface between two consecutive rings of a tube: quads between rings
// of one size, a zipper of triangles between rings of different sizes, with
// texture coordinates whose u runs around the tube from a seam.

#include <cstdint>

#include "geo/wire/wire_batch.h"

namespace zv::geo::wire {

struct BridgeTexture {
    double uOffset = 0;
    double uStart = 0;
    double uEnd = 0;
};

// The u of ring index q on a ring of size points, before the seam and the
// texture range.
double ringAngleU(int32_t q, int32_t size, double uOffset);

// The ring index at which u wraps from 1 to 0, or -1 (rings of 3 or 4
// points only).
int32_t seamIndex(int32_t size, double uOffset);

// Appends the polygons from ring `from` to ring `to` (indices into
// batch.rings); between rings of one size, point i of `from` meets point
// i + offset of `to`. mirror turns u around; vFrom and vTo are the v of each
// ring's vertices.
void bridgeRings(WireBatch& batch, int32_t from, int32_t to, int32_t offset, bool mirror, float vFrom,
                 float vTo, const BridgeTexture& texture);

}  // namespace zv::geo::wire
