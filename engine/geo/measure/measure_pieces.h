#pragma once

// Pieces of the selected elements ("Per Element", "Per Piece" by an
// attribute, "Throughout"), their combined values, the turning angles of
// open polylines as point curvature, and the totals.

#include <array>
#include <cstdint>

#include "geo/measure/measure_context.h"

namespace zv::geo::measure {

struct Pieces {
    int32_t count = 0;
    // Every selected element is its own piece and keeps its values.
    bool asElements = true;
    TrackedVector<double> values;   // c.C per piece, empty as elements
    TrackedVector<double> weights;  // element areas summed per piece, empty as elements
};

// pieceIndex of every element (-1 outside the selection); count and
// asElements of pieces.
void labelPieces(Context& c, Pieces& pieces);
// Combines the values of each piece and gives them to its elements;
// nothing as elements.
void combinePieces(Context& c, Pieces& pieces);

struct TurningSums {
    double added = 0;     // the turning angles written
    double replaced = 0;  // the values they replaced, per element only
};
// The interior points of open polylines take their turning angle as
// curvature (points, curvature, with a reference point only).
TurningSums curveTurningAngles(Context& c, const Pieces& pieces);

// The c.C totals of the pieces, before the turning angles.
std::array<double, 3> pieceTotals(const Context& c, const Pieces& pieces);

}  // namespace zv::geo::measure
