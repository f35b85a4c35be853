#pragma once

// The transfer of attribute values between the geometry and the smoothing
// system: positions, weights, point and vertex values, the point-to-vertex
// lists, the clusters of equal vertex values around each point and the
// recomputed normals. Writes make every page of their range private.

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/smooth/smooth_scratch.h"

namespace zv::geo::smooth {

// The three components of "P" of every point into positions.
void readPositions(const Detail& d, Scratch& s);
// Component 0 of w per point into pointWeights; negative and NaN give 0.
void readPointWeights(const Attribute& w, int64_t pointCount, Scratch& s);
// weights of every unknown from the pointWeights of its point.
void copyWeights(Scratch& s);

// The values of a point attribute for the point unknowns into pointValues.
void readPointValues(const Attribute& a, Scratch& s);
// The solution into a for every active point.
void writePointValues(Attribute& a, const Scratch& s);

// The vertices of every point, ascending, into pointVertexStart and
// pointVertices.
void buildPointVertexLists(const Detail& d, Scratch& s);
// Reads a's values into vertexValues and makes the unknowns the clusters of
// vertices that share a point and equal values (compared per component, so
// 0 and -0 agree and a NaN stands alone), numbered point by point; stages
// each cluster's values from its first vertex.
// Throws CookError kCookInterrupted once a stop is requested.
void clusterVertices(const Detail& d, const Attribute& a, Scratch& s, const CookStop& stop = {});
// The solution into a for every vertex whose cluster is active.
void writeVertexValues(Attribute& a, const Scratch& s);

// The first three components of the points flagged in active, or of every
// vertex, from normals.
void writePointNormals(Attribute& n, int64_t pointCount, const Scratch& s);
void writeVertexNormals(Attribute& n, int64_t vertexCount, const Scratch& s);

}  // namespace zv::geo::smooth
