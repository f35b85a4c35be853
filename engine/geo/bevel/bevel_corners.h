#pragma once

// The corners of a bevel: the fans of polygons around every point the
// selection touches, split into sectors by the bevelled edges, and the
// offset points that replace the polygon corners at the point.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/bevel/bevel_scratch.h"
#include "geo/bevel/bevel_selection.h"

namespace zv::geo::bevel {

// Fills the corner, sector, fan and offset point lists of s from the mesh
// and the selection. A sector that slides gets one offset point per edge it
// slides along (two for a boundary entry) and a pinned point after each
// reflex polygon corner; any other sector gets one point. Offset vectors are
// left zero.
void buildBevelCorners(const Detail& in, bool pointBevel, Sliding sliding, BevelScratch& s,
                       const CookStop& stop = {});

}  // namespace zv::geo::bevel
