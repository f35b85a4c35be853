#pragma once

// Direction-like attributes carried through a deformation that moves each
// point by its own map. The deformer passes one 3x3 Jacobian per point, 9
// floats rows first in the row-vector convention (row k is the image of a
// unit move along axis k; a direction v becomes v J), negated where the map
// mirrors. Positions are the deformer's own: "P", points and hpoints are
// never touched here.

#include <string>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "geo/normals/normals.h"

namespace zv::deformattribs {

// Whether a float or double point or vertex vector or normal (3), quaternion
// (4), or 3x3 or 4x4 matrix (9 or 16, "matrix3" or "matrix") matches pattern
// (globs separated by white space or commas, "^" excludes, the last match
// decides). Colours never qualify.
bool needsJacobians(const geo::Detail& geometry, const std::string& pattern);

// Transforms every qualifying attribute matching pattern by the Jacobian of
// its element's point, in single precision whatever the storage: point
// attributes of the members of points, vertex attributes of the members of
// vertices (every element for a null group). Vectors and matrices multiply
// by J, normals by the inverse transpose (unchanged when J is singular),
// quaternions compose with the rotation of J's polar factor. With
// keepNormalLength a normal keeps its length; otherwise its length follows
// the deformation.
void transformAttributes(geo::Detail& geometry, const std::string& pattern, const float* jacobians,
                         const geo::ElementGroup* points, const geo::ElementGroup* vertices,
                         bool keepNormalLength);

// When pattern selects a float or double point normal "N" (type normal, 3
// components), recomputes the point normals by corner angle into normals
// and writes them on the points of every primitive that touches a member of
// deformed (with boundaryOnly, only of primitives that also have a point
// outside it); affected becomes an unordered group of exactly those points.
// Otherwise nothing changes, affected included.
void recomputeAffectedNormals(geo::Detail& geometry, const std::string& pattern,
                              const geo::ElementGroup& deformed, geo::ElementGroup& affected,
                              TrackedVector<float>& normals, geo::normals::NormalScratch& scratch,
                              bool boundaryOnly);

}  // namespace zv::deformattribs
