#pragma once

// Rebuilding a container with every usable curve turned into a polygon
// through points sampled on it, every attribute and group carried over.

#include "core/detail.h"
#include "geo/curve/sample_parameters.h"

namespace zv::geo::curve {

// dst becomes src, on src's strings table, with each curve that basisOf
// accepts replaced by a polygon of one new point per parameter that source
// gives, at the curve's position there; the polygon is closed when the
// curve is, except that with closeFlag a closed curve becomes an open
// polygon ending at U[count]. Polygons and rejected curves keep their
// vertices. Points used by curves only are dropped (a rejected curve gets
// new points for them); the other points come first, in source order.
// Output primitive i comes from source primitive i and is a polygon; dst
// has no curve data. New points blend point and vertex attributes from the
// at most four heaviest control points; primitive and detail attributes
// and groups are copied. dst is replaced only once everything was read:
// a throw (an empty source, allocation failure) leaves it as it was.
void convertToPolygons(Detail& dst, const Detail& src, const ParameterSource& source, bool closeFlag);

}  // namespace zv::geo::curve
