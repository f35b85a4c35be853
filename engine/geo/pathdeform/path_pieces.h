#pragma once
// The pieces of a path deform's working geometry: which piece every point
// belongs to, each piece's bounds and capture origin in the aligned frame,
// and the curves each piece is laid along.
#include <string_view>

#include "core/cook_stop.h"
#include "core/math/mat3.h"
#include "core/math/vec3.h"
#include "geo/pathdeform/path_deform_scratch.h"

namespace zv::geo::pathdeform {

// pointPiece and pieceKeys. Without piece matching the selection is piece
// (0, 0) and the other points, when there are any, piece (0, -1); with it
// every point's key comes from the point attribute `attrib`, else from the
// primitive attribute of that name over the primitives that use the point.
// False when matching is on and neither attribute exists. The loops over
// the points look at the stop.
bool assignPieces(PathDeformScratch& s, bool usePiece, std::string_view attrib, bool selectAll,
                  const CookStop& stop = {});

// pieceMin, pieceMax and pieceFirstPoint from the selected points and the
// corners of the selected primitives around them; the runs look at the stop.
void measurePieces(PathDeformScratch& s, const CookStop& stop = {});

// How the capture origin of each piece is chosen.
struct OriginSettings {
    bool custom = false;
    bool centerOnCurve = false;
    math::Vec3f offset{0, 0, 0};  // the custom origin, not yet aligned
};

// pieceOrigin of every piece; each selected point is moved by minus its
// piece's origin.
void placeOrigins(PathDeformScratch& s, const OriginSettings& settings, const math::Mat3<float>& alignment);

// pieceCurveStart and pieceCurves: with matching, the records whose key is
// the piece's; without, every record for piece (0, 0) and none for the rest.
// The loops over the records look at the stop.
void matchPieceCurves(PathDeformScratch& s, bool usePiece, const CookStop& stop = {});

}  // namespace zv::geo::pathdeform
