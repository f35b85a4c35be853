#pragma once

// The constraint network of the fracture: one point per named piece at its
// centre and a two-point polyline between every two neighbouring pieces.

#include <array>
#include <cstdint>
#include <utility>

#include "core/detail.h"
#include "core/memory_tracker.h"

namespace zv::geo::fracture {

struct ConstraintPiece {
    // Ascending primitive indices.
    TrackedVector<int64_t> primitives;
    int32_t number = 0;
    // -1 when the fracture produced no primitive.
    int32_t cell = -1;
};

using ConstraintLink = std::pair<int32_t, int32_t>;

// One piece per distinct primitive "name" value, in order of first use.
TrackedVector<ConstraintPiece> groupConstraintPieces(const Detail& pieces,
                                                     const TrackedVector<int32_t>& primitivePieces,
                                                     const TrackedVector<int32_t>& primitiveCells);

// The volume centroid of a closed piece, else the area centroid of its
// closed faces, else its vertex mean.
std::array<double, 3> pieceCentre(const Detail& pieces, const ConstraintPiece& piece);

// Links (s, t), s < t, where an interior face of piece s was cut by t's cell.
TrackedVector<ConstraintLink> interiorLinks(const TrackedVector<ConstraintPiece>& list,
                                            const TrackedVector<int32_t>& primitiveNeighbours,
                                            const TrackedVector<int32_t>& clipPieces);

// Links from a piece to every piece of smaller number whose edge coincides,
// within 1e-5, with one of its border edges.
TrackedVector<ConstraintLink> borderLinks(const Detail& pieces, const TrackedVector<ConstraintPiece>& list,
                                          const TrackedVector<int32_t>& primitivePieces);

// network becomes the points of the pieces, with "P" (their centres, as
// floats) and "name".
void writeConstraintPoints(Detail& network, const Detail& pieces, const TrackedVector<ConstraintPiece>& list);

// Adds the links to the points with "restlength", the distance of the two
// points' "P".
void writeConstraintLinks(Detail& network, const TrackedVector<ConstraintLink>& links);

}  // namespace zv::geo::fracture
