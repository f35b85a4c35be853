#pragma once

// One Voronoi cell's piece: the geometry to fracture cut down by the
// bisector planes of the site's neighbours.

#include <cstdint>

#include "core/cook_stop_work.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/fracture/cell_piece.h"
#include "geo/fracture/convex_cell.h"
#include "geo/fracture/fracture_scale.h"
#include "geo/fracture/input_preparation.h"
#include "geo/fracture/interior_faces.h"
#include "geo/fracture/key_order.h"
#include "geo/fracture/piece_cut.h"
#include "geo/fracture/primitive_tree.h"

namespace zv::geo::fracture {

// What every cell reads; nothing of it is written during the phase.
struct CellInputs {
    // Three doubles per site, as read.
    const double* sites = nullptr;
    double cutOffset = 0;
    double tolerance = 0;
    double length = 1;
    // The fracture box, not padded.
    double box[6] = {};
    const Detail* part = nullptr;
    // Three doubles per point of part.
    const double* positions = nullptr;
    // Six doubles and one open flag per primitive of part.
    const double* primitiveBoxes = nullptr;
    const uint8_t* openFlags = nullptr;
    // The point of every vertex of part; per primitive its first vertex and
    // vertex count.
    const int32_t* vertexPoints = nullptr;
    const int64_t* firstVertices = nullptr;
    const int32_t* vertexCounts = nullptr;
    const PrimitiveTree* tree = nullptr;
    bool interiorFaces = false;
    // Whether interior faces list their source primitives: only a real
    // primitive attribute of part is blended from them.
    bool sourceLists = true;
};

// The inputs of the cells of sites over part, read from its prepared arrays
// and its measures.
CellInputs makeCellInputs(const Detail& part, const PreparedInput& prepared, const FractureScale& scale,
                          const double* sites, double cutOffset, bool interiorFaces);

// Working state reused from site to site by one thread.
struct CellScratch {
    TrackedVector<CutPlane> planes;
    TrackedVector<CutPlane> sortedPlanes;
    TrackedVector<KeyIndex> order;
    // Per sorted plane the margin beyond which a box is wholly on one side.
    TrackedVector<double> margins;
    ConvexCell cell;
    double cellBox[6];
    // The primitives that may reach the piece, ascending, and per sorted
    // plane whether one primitive is kept only to reach it.
    TrackedVector<int32_t> candidates;
    TrackedVector<uint8_t> witnessed;
    // One bit per primitive of the part, all clear between sites.
    TrackedVector<uint64_t> candidateBits;
    TrackedVector<int64_t> walkStack;
    // Per point of the part: its piece point, or -1 (always -1 between
    // sites).
    TrackedVector<int32_t> pointSlot;
    TrackedVector<int32_t> usedPoints;
    // One bit per point of the part, all clear between sites.
    TrackedVector<uint64_t> pointBits;
    // The piece being cut, its points and vertices left in place until it is
    // compacted into the cell's piece, so that its lists keep their storage.
    CellPiece work;
    PieceCutScratch cut;
    InteriorScratch interior;
    // The work of the sites so far: a unit per plane, per candidate
    // primitive and per vertex of the piece at every plane.
    StopCounter steps{CookStop(), kStopStretch};
};

// What whole primitives add to one cell's piece.
struct PieceSize {
    int64_t points = 0;
    int64_t vertices = 0;
    int64_t primitives = 0;
};

// Rewrites piece as the share of site's cell; empty when the site has no
// neighbour, its cell misses the fracture box or holds no primitive. Counts
// its work in s.steps.
void buildCellPiece(int32_t site, const TrackedVector<int32_t>& neighbours, const CellInputs& in,
                    CellScratch& s, CellPiece& piece);

// The points, vertices and primitives that the primitives taken whole add
// to site's piece, without copying them; counts its work in s.steps.
PieceSize wholePrimitiveShare(int32_t site, const TrackedVector<int32_t>& neighbours, const CellInputs& in,
                              CellScratch& s);

}  // namespace zv::geo::fracture
