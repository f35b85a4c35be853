#pragma once
// The copies of a chain before and after its private operators: the
// template points of the straight chains along Z, one rigid piece per copy,
// the capture range of every curve and the regrouping by curve.
#include <cstdint>

#include "core/detail.h"
#include "geo/deform/chain_pattern.h"

namespace zv::geo::deform {

// One point per kept placement at (0, 0, centre), with "__class",
// "__chunklen", "__index", "orient" (the turn about +Z of index times the
// plan's rotation), "pscale" and "__curve_num_chain".
void buildTemplatePoints(const ChainPlan& plan, Detail& points);

// Every point text of the string attribute "__rigid_piece" followed by
// "__idx" and the point's "__index" (0 without it); nothing without a string
// "__rigid_piece".
void makeRigidNamesUnique(Detail& copies);

// On `curves` (primitive c is curve c), the primitive floats
// "__capture_start" and "__capture_end": for every curve that a primitive
// of `copies` reaches through its largest point "__curve_num_chain", the
// start-cap width (0 unless excludeEnds) and the Z extent of its copies less
// the end-cap width (none unless excludeEnds); 0 and 0 for the others.
void writeCaptureRanges(const Detail& copies, Detail& curves, const ChainPlan& plan, bool excludeEnds);

// Points and primitives in ascending "__curve_num_chain", each curve keeping
// its order; a primitive takes the largest number of its points (0 without
// vertices). Nothing moves without the point attribute.
void regroupByCurve(Detail& copies);

}  // namespace zv::geo::deform
