#pragma once

// Unwrapped texture coordinates of the side quads of both extrusion paths:
// along the extrusion in component 0, around the loop or along the curve
// in component 1, shaped and scaled by the two settings.

#include <cstdint>

#include "core/attribute.h"
#include "core/detail.h"
#include "geo/extrude/curve_settings.h"
#include "geo/extrude/extrude_scratch.h"
#include "geo/extrude/face_settings.h"

namespace zv::geo::extrude {

enum SideUVStyle : int32_t { kUnitSquare = 0, kRectangular = 1, kProportional = 2 };
enum SideUVScaling : int32_t { kFitUnitSquare = 0, kMatch3D = 1, kMatchUV = 2 };

// The numeric texture attributes of at least three components among the
// input's vertex attributes, in their order, when wanted; else none.
void gatherUVAttribs(const Detail& input, bool wanted, TrackedVector<const Attribute*>& out);

// The distance between the first three components of attribute a at
// elements x and y.
double uvDistance(const Attribute& a, int64_t x, int64_t y);

// The side quads of the face path, from vertex firstSideVertex of output on.
void writeFaceSideUVs(Detail& output, const Detail& input, const FaceSettings& settings, CookScratch& s,
                      int64_t firstSideVertex);

// The side quads of the curve path, from vertex firstSideVertex of output on.
void writeCurveSideUVs(Detail& output, const Detail& input, const CurveSettings& settings, CookScratch& s,
                       int64_t firstSideVertex);

}  // namespace zv::geo::extrude
