#pragma once

// Side quads of the face path and the one source element of every output
// element, by index arithmetic over the topology plan.

#include <cstdint>

#include "core/detail.h"
#include "geo/extrude/extrude_scratch.h"
#include "geo/extrude/topology.h"

namespace zv::geo::extrude {

// The loop last found in one offset list, trusted only under its stamp.
struct LoopLookupCache {
    int64_t stamp = 0;
    int32_t loop = 0;
    int64_t last = -2;
};

// The loop j with offsets[j] <= x < offsets[j + 1]: by stepping from the
// cached loop when x is the cached offset or the next one, else by binary
// search. The cache is reset when its stamp is not `stamp`.
int32_t findLoop(const UnfilledVector<int64_t>& offsets, int64_t x, LoopLookupCache& cache, int64_t stamp);

// Vertex counts, closed flags, first vertices and vertex points of the side
// quads.
void wireSideFaces(Detail& output, const CookScratch& s, const FaceExtrudeCounts& counts);

// Source elements of output points, vertices and primitives under one
// transfer stamp; each thread keeps its own lookup caches.
class ElementSources {
public:
    ElementSources(const CookScratch& s, const FaceExtrudeCounts& counts, int64_t stamp)
        : s_(s), c_(counts), stamp_(stamp) {}

    int32_t sourcePointOf(int64_t i) const;
    int32_t sourceVertexOf(int64_t i) const;
    int32_t sourcePrimitiveOf(int64_t i) const;

private:
    const CookScratch& s_;
    const FaceExtrudeCounts& c_;
    int64_t stamp_;
};

// A new stamp of the process-wide transfer counter; never 0.
int64_t drawTransferStamp();

}  // namespace zv::geo::extrude
