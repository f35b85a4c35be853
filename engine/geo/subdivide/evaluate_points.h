#pragma once

// Values of the child points, rows of stride doubles: face points as corner
// means, edge points between their smooth value and the midpoint by the
// edge's crease blend, vertex points by their smooth, crease or corner rule
// (blended into the next level's rule where the two differ).

#include "geo/subdivide/level.h"
#include "geo/subdivide/rules.h"
#include "geo/subdivide/scheme.h"

namespace zv::geo::subdivide {

// The edge rule's weights of the end points and of the two face points;
// triangleWeights gives faces of three corners more weight.
struct EdgeWeights {
    double ends = 0.25;
    double faces = 0.25;
};
EdgeWeights catmullClarkEdgeWeights(const Level& level, const Incidence& incidence, int edge,
                                    bool triangleWeights);

// Loop's neighbour weight of a smooth point with n edges.
double loopBeta(int n);

// parentRows holds the level's rows; every child row is written.
void evaluatePoints(const Level& level, const Incidence& incidence, const Rules& rules, Scheme scheme,
                    bool triangleWeights, const double* parentRows, double* childRows, int stride);

}  // namespace zv::geo::subdivide
