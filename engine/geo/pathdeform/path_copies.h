#pragma once
// The output of a path deform before the deformation: the working geometry
// with one copy of every piece per curve it goes along, and for every output
// point its working point and its curve record.
#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/pathdeform/path_deform_scratch.h"

namespace zv::geo::pathdeform {

// Whether some piece goes along two or more curves.
bool hasMultipleCopies(const PathDeformScratch& s);

// Points and vertices the copies make: the working geometry's plus, per
// piece, its selected points and its selected primitives' vertices once for
// every curve after its first.
struct CopyCounts {
    int64_t points = 0;
    int64_t vertices = 0;
};
CopyCounts countCopies(const PathDeformScratch& s, const CookStop& stop = {});

// output, pointSource and pointCurve. With one curve per piece and every
// selected point on a curve the output is a copy of workGeo; otherwise a
// subset plan keeps what has a curve and appends the further copies.
void buildCopies(PathDeformScratch& s, Detail& output, bool multi, const CookStop& stop = {});

// Both look at the stop along their loops.

}  // namespace zv::geo::pathdeform
