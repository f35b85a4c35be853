#pragma once

// The arrays a fracture cook fills phase by phase, kept by the node from one
// cook to the next so that later cooks reuse their storage.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/unfilled_vector.h"
#include "geo/fracture/cell_piece.h"

namespace zv::geo::fracture {

struct CookBuffers {
    // Three doubles per site: the working positions (flattened in 2D) and
    // the positions as read.
    TrackedVector<double> workSites;
    TrackedVector<double> sites;
    // The Voronoi neighbours of each site.
    TrackedVector<TrackedVector<int32_t>> neighbours;

    // The pieces and the tables of their assembly.
    // One piece per site, freed once assembled.
    TrackedVector<CellPiece> cells;
    // One entry per assembled point, vertex or primitive; the source tables
    // are sized unwritten, every entry written by the assembly.
    UnfilledVector<SourceEntry> pointSources;
    TrackedVector<double> pointPositions;
    UnfilledVector<SourceEntry> vertexSources;
    TrackedVector<int32_t> primitiveSources;
    TrackedVector<int32_t> primitiveCells;
    TrackedVector<int32_t> primitiveNeighbours;
    TrackedVector<uint8_t> interiorFlags;
    TrackedVector<InteriorFaceBlend> interiorBlends;
    // The piece number of every output primitive.
    TrackedVector<int32_t> primitivePieces;
};

}  // namespace zv::geo::fracture
