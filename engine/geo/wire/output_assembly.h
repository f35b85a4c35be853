#pragma once

// The layout of a wire output: wire points, primitives and vertices
// numbered over the batches, the joint rings gathered into joint groups and
// their hulls built, and the input points and primitives that pass through.

#include <cstdint>

#include "geo/wire/poly_wire_scratch.h"
#include "geo/wire/wire_input.h"

namespace zv::geo::wire {

// Joint batches of joint groups for a runtime of threads workers: about
// eight per worker, at least 16 groups each but the last.
int64_t jointChunk(int64_t groups, int64_t threads);

// After the tube builder: batchPointStart, the merged and sorted
// jointRings, jointGroupStart, the joint batches and their hulls, the
// renumbered tube vertices, batchPrimStart, batchVertexStart, pointMap,
// pointUse, keptPoints, keptVertices and keptPrimStart.
void assembleWireOutput(const WireInput& input, PolyWireScratch& s, int64_t threads);

// Replaces out by the wire output laid out in s: attributes and groups of
// the input, topology, kept curve data, wire positions and, with texturing,
// "uv".
void writeWireOutput(Detail& out, const WireInput& input, const PolyWireScratch& s);

}  // namespace zv::geo::wire
