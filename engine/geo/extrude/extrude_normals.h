#pragma once

// The normals of an extrusion's output: a usable point "N" (numeric, three
// components) is recomputed; a float vertex "N" of normal type is written
// when asked for or when the output carries a usable one, split at the cusp
// angle and, when asked for, at the front and back seams.

#include <cstdint>

#include "core/detail.h"
#include "geo/extrude/extrude_scratch.h"
#include "geo/extrude/output_settings.h"

namespace zv::geo::extrude {

// frontPoints: the output has front points (front or sides on).
void writeFaceNormals(Detail& output, const NormalSettings& settings, bool frontPoints, int64_t keptPoints,
                      CookScratch& s);
void writeCurveNormals(Detail& output, const NormalSettings& settings, bool frontPoints, int64_t sourcePoints,
                       CookScratch& s);

}  // namespace zv::geo::extrude
