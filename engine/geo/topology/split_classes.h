#pragma once

// Which vertices leave their point in a point split and which new point each
// goes to: per selected vertex, or per class of vertices whose compared
// attribute values agree within a tolerance.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/topology/split_points_scratch.h"

namespace zv::geo::topology {

// The passes below look at stop along their loops over points and vertices
// and while their lists grow.

// s.vertexPoints becomes d's vertex-to-point table; no new points yet.
void prepareSplit(const Detail& d, SplitPointsScratch& s, const CookStop& stop);

// The vertices of each of the first pointCount points, grouped by point in
// ascending vertex order; vertices of other points are left out.
void buildPointVertices(SplitPointsScratch& s, int64_t pointCount, const CookStop& stop);

// Every selected vertex of a shared point gets a point of its own; when all
// of a point's vertices are selected its lowest keeps it. False when a new
// point would be numbered beyond 2^31 - 1.
bool splitPerVertex(int64_t inputPoints, SplitPointsScratch& s, const CookStop& stop);

// One pass per entry of s.compareList over the points (those of earlier
// passes included): the vertices of a point fall into classes of equal
// values, each class with selected vertices gets a new point, except the
// last-numbered class when every vertex is selected. False when a new point
// would be numbered beyond 2^31 - 1.
bool splitByAttributes(const Detail& d, double tol, SplitPointsScratch& s, const CookStop& stop);

// The attribute that entry e names, or null.
const Attribute* compareAttribute(const Detail& d, const SplitAttribute& e);

}  // namespace zv::geo::topology
