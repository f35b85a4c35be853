#pragma once

// Moving geometry by a 4x4 matrix: the positions and every vector-like float
// attribute of the selected elements, each by the rule of its type info, with
// point and vertex normals kept consistent with the new shape.

#include <cstdint>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/element_selection_scratch.h"
#include "core/math/mat4.h"
#include "core/memory_tracker.h"
#include "geo/normals/normals.h"

namespace zv {

// What transformDetail applies the matrix to.
struct XformTarget {
    // Group pattern; blank selects every point.
    TrackedString group;
    // geo::GroupTypeParm value; 1 (breakpoints) selects nothing.
    int groupType = 0;
    // Attribute name pattern (commas allowed) of the transformed attributes.
    TrackedString attribs;
    // Recompute the point and vertex normals of the whole geometry.
    bool updateNormals = false;
    // Recompute the normals of points whose primitives straddle the selection.
    bool updateAffectedNormals = false;
    // Keep the length of every transformed normal value.
    bool preserveNormalLength = false;
};

// Reusable buffers of transformDetail; every call resets and refills them.
struct XformScratch {
    XformScratch();

    geo::ElementGroup selectedPoints;
    geo::ElementGroup selectedVertices;
    geo::ElementGroup selectedPrims;
    geo::ElementGroup affectedPoints;
    TrackedVector<double> pointNormals;
    TrackedVector<float> vertexNormals;
    geo::normals::NormalScratch normalScratch;
};

// Transforms the selection of detail in place. Returns false, leaving
// detail unchanged, only when the group pattern cannot be evaluated; error
// then holds the reason.
bool transformDetail(geo::Detail& detail, const math::Mat4& xform, const XformTarget& target,
                     XformScratch& scratch, TrackedString& error, geo::PatternScratch& patterns);

// Fills out (reset to the point owner and count, unordered) with the points
// a transform affects. allPoints is set for a blank pattern (out then stays
// empty: every point is meant); byPrimitives when the pattern names
// primitives. Group type 1 with a non-blank pattern selects nothing. False,
// with error set, when the pattern cannot be evaluated.
bool selectXformPoints(const geo::Detail& detail, const TrackedString& pattern, int groupType,
                       geo::ElementGroup& out, bool& allPoints, bool& byPrimitives, TrackedString& error,
                       geo::PatternScratch& patterns);

}  // namespace zv
