#pragma once
// Lengths along and across the swept surface that length-weighted texture
// coordinates are spaced by: grid rows measured across the backbone, the
// steps between rows and their sums over a piece.
#include <cstdint>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "geo/sweep/piece.h"

namespace zv::geo::sweep {

// The texture-coordinate settings of one cook.
struct UvSettings {
    const Detail* output = nullptr;
    const Detail* backbones = nullptr;
    bool swapRowsColumns = false;
    int64_t rowsPerVertex = 1;
    int64_t capRows = 0;
    int32_t uMode = 0;
    int32_t vMode = 0;
    bool useMeshEdgeLengths = false;
    bool propScalePerCurve = false;
};

// Walks the backbone of a piece row by row, giving the directions across
// which each row is measured.
struct BackboneWalk {
    math::Vec3d position{0, 0, 0};
    math::Vec3d nextPosition{0, 0, 0};
    math::Vec3d inDirection{0, 0, 0};
    math::Vec3d outDirection{0, 0, 0};
    double inLength = 0;
    double outLength = 0;
    bool valid = false;
    const math::Vec3d* across1 = nullptr;
    const math::Vec3d* across2 = nullptr;

    void shift() {
        position = nextPosition;
        inDirection = outDirection;
        inLength = outLength;
    }
};

// "P" of the point at backbone row r and cross-section column q.
math::Vec3d gridPointPosition(const Detail& out, const Grid& g, int64_t r, int64_t q, bool swapRowsColumns);

// The length of backbone row r over columns 0 .. columns, positions
// projected across each given direction (the mean of the two with two).
double gridRowLength(const Detail& out, const Grid& g, bool swapRowsColumns, int64_t columns, int64_t r,
                     const math::Vec3d* d1, const math::Vec3d* d2);

void startBackboneWalk(const UvSettings& s, const Piece& p, const Grid& g, int64_t capRows, BackboneWalk& w);

// Prepares the walk for row r + 1; true when the caller shifts it after
// measuring that row.
bool advanceBackboneWalk(const UvSettings& s, const Piece& p, const Grid& g, int64_t capRows, int64_t r,
                         BackboneWalk& w);

// The step from row r to r + 1.
double rowStep(const UvSettings& s, const Piece& p, const Grid& g, int64_t capRows, int64_t r);

struct PieceLengths {
    double firstRow = 0;
    double total = 0;
    double proportional = 0;
    double longestRow = 0;
    double meanRow = 0;
};

// The directions a row is measured across: none, one or two.
struct Across {
    math::Vec3d d[2];
    int32_t count = 0;
};

// Per backbone row of one piece: the measuring directions, the row length
// and the step to the next row, for one number of cap rows.
struct RowMeasures {
    int64_t capRows = -1;
    TrackedVector<Across> across;
    TrackedVector<double> lengths;
    TrackedVector<double> steps;
    // Two rows of positions, reused.
    TrackedVector<math::Vec3d> row;
    TrackedVector<math::Vec3d> nextRow;
};

// Walks the backbone serially, then measures rows and steps in parallel
// row ranges.
void measureRows(const UvSettings& s, const Piece& p, const Grid& g, int64_t capRows, RowMeasures& m);

// The cap rows of the measuring pass and of the v steps.
int64_t measureCapRows(const UvSettings& s, const Piece& p);
int64_t vStepCapRows(const UvSettings& s, const Piece& p);

// The sums of the measuring pass over rows measured with measureCapRows.
PieceLengths sumRows(const Piece& p, const RowMeasures& m);

// steps[r] for r = 0 .. rows - 1 from rows measured with vStepCapRows: the
// step lengths, divided by the mean length of the two rows when
// proportional.
void rowVSteps(const Piece& p, const RowMeasures& m, bool proportional, double* steps);

PieceLengths measurePiece(const UvSettings& s, const Piece& p, const Grid& g);
void pieceVSteps(const UvSettings& s, const Piece& p, const Grid& g, bool proportional, double* steps);

}  // namespace zv::geo::sweep
