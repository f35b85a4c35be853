#pragma once

// The principal axes of a set of sites, from the eigen-decomposition of
// their scatter matrix, and the flattening onto their best-fit plane.

#include <cstdint>

namespace zv::geo::fracture {

struct PrincipalAxes {
    double centroid[3];
    // Eigenvalues, and the eigenvectors as the columns of vectors.
    double values[3];
    double vectors[3][3];
    // Axis indices by ascending eigenvalue (ties in index order).
    int order[3];
    // max(1e-300, largest eigenvalue) x 1e-12.
    double threshold;

    bool coplanar() const { return values[order[0]] <= threshold; }
    bool collinear() const { return values[order[1]] <= threshold; }
};

// sites: three doubles per site, count at least 1. Sites with a coordinate
// that is not finite take no part.
PrincipalAxes principalAxes(const double* sites, int64_t count);

// Moves every site onto the plane through the centroid normal to the axis
// of the smallest eigenvalue.
void flattenSites(const PrincipalAxes& axes, double* sites, int64_t count);

}  // namespace zv::geo::fracture
