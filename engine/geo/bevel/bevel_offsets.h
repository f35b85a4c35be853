#pragma once

// How far and in which direction every offset point of a bevel moves from
// its corner's point: the offset distance of each point, the evening out of
// offsets at sliding ring edges and one offset vector per offset point.

#include <string_view>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "geo/bevel/bevel_scratch.h"
#include "geo/bevel/bevel_selection.h"

namespace zv::geo::bevel {

struct OffsetParms {
    float offset = 0;  // negative or NaN: 0
    bool scaleByAttribute = false;
    std::string_view scaleAttribute;  // a numeric point attribute; component 0 scales the offset
    Sliding sliding = Sliding::Auto;
    float asymTol = 0;
    bool restrictSlides = false;
    CookStop stop;
};

// Fills pointOffset and halfEdgeOffsetScale and writes each offset point's
// vector, relative to its corner's point, into offsetPositions; marks the
// points left unmoved pinned and the corners that hold one.
void computeOffsetVectors(const Detail& in, const OffsetParms& parms, BevelScratch& s);

}  // namespace zv::geo::bevel
