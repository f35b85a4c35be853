#pragma once

// Density weights of the reduction input: factors on the point weights
// (soft points and edges, retention by attribute, attribute sensitivity,
// silhouettes), triangle weights of front-facing areas and the seam classes
// of vertex attributes. Factors of the steps combine by product; the point
// weights are made, all 1, by the first step that multiplies them.

#include <cstdint>
#include <string_view>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/edge_group.h"
#include "core/element_group.h"
#include "geo/cleanup/polyreduce_scratch.h"

namespace zv::geo::cleanup {

// Every member of points is multiplied by weight.
void weightGroupPoints(const ElementGroup& points, float weight, PolyReduceScratch& s);
// Every point on an edge is multiplied by weight once.
void weightEdgePoints(const EdgeGroup& edges, float weight, PolyReduceScratch& s);

// Each point is multiplied by max(value * weight + 1, 0.01), value being a
// numeric point attribute of that name, else the mean over the point's
// vertices of the vertex attribute (or of their primitive's attribute).
// False, changing nothing, without such an attribute.
bool weightByRetention(const Detail& input, std::string_view name, float weight, PolyReduceScratch& s);

// Each point is multiplied by d * (weight * 10) + 1, d being the largest
// difference of the numeric point (else vertex) attribute of that name along
// the triangle edges at the point, relative to the attribute's range. Nothing
// for "P", a missing or string attribute or a range of 0.
void weightBySensitivity(const Detail& input, std::string_view name, double weight, PolyReduceScratch& s);

struct ViewRetention {
    double silhouetteWeight = 0;
    double frontFacingWeight = 0;
    // Negative: no falloff.
    double silhouetteFalloff = -1;
    double frontFacingFalloff = -1;
};

// From every point of view: triangles facing it weigh at least the
// front-facing factor, points between facing and non-facing triangles at
// least the silhouette factor; the largest factor over the view points wins.
// Nothing without triangles or view points. Throws kCookInterrupted when the
// stop is requested; it is checked before every view point.
void weightByView(const Detail& view, const ViewRetention& parms, PolyReduceScratch& s,
                  const CookStop& stop = {});

// cornerSeams from the vertex attributes whose names match pattern (commas
// allowed); left empty when none matches or there are no triangles.
void classifySeams(const Detail& input, std::string_view pattern, PolyReduceScratch& s);

}  // namespace zv::geo::cleanup
