#pragma once

// The wire graph of a cook: which primitives are wired and which are kept,
// the unique edges of the wired polygons, point valences and incidences,
// the per-point classification, the chains of edges and the tube batches.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/element_group.h"
#include "geo/wire/poly_wire_scratch.h"
#include "geo/wire/wire_input.h"

namespace zv::geo::wire {

inline int64_t edgeKey(int32_t lo, int32_t hi) {
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(lo)) << 32 |
                                static_cast<uint32_t>(hi));
}

// Fills keptPrims, edges, edgeIndex, valence, edgeStart and edgeList.
// selection null wires every polygon. False, with nothing else reliable,
// when the edges are too many for the 32-bit incidence lists.
bool buildWireGraph(const WireInput& input, const ElementGroup* selection, PolyWireScratch& s);

// Fills pointKind, pointRadius, pointDivisions and jointOffset of every
// input point, in parallel.
void classifyPoints(const WireInput& input, PolyWireScratch& s);

// Cuts the graph into chains: first from every joint and wire end, then
// around the loops of pass-through points left. Throws CookError
// kCookInterrupted when stop is requested.
void buildChains(PolyWireScratch& s, const CookStop& stop = {});

// Edges per tube batch before it closes, for a runtime of threads workers.
int64_t batchThreshold(int64_t edgeCount, int64_t threads);

// Replaces the batches by the tube batches over the chains.
void makeTubeBatches(PolyWireScratch& s, int64_t threads);

}  // namespace zv::geo::wire
