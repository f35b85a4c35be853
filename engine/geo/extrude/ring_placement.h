#pragma once

// Positions of the face path's new points: the ring points between the
// source polygons and the front, straight or along a cluster's spine, the
// end thickness of the front and the front points.

#include <cstdint>

#include "core/detail.h"
#include "geo/extrude/extrude_scratch.h"
#include "geo/extrude/face_settings.h"
#include "geo/extrude/topology.h"

namespace zv::geo::extrude {

// The ring points of every cluster that does not use a spine.
void placeStraightRings(Detail& output, const Detail& input, const FaceSettings& settings,
                        const CookScratch& s, const FaceExtrudeCounts& counts);

// The ring points of cluster `cluster`, whose spine lists are filled.
void placeSpineRings(Detail& output, const Detail& input, const FaceSettings& settings, const CookScratch& s,
                     const FaceExtrudeCounts& counts, int32_t cluster);

// Scales every front about its cluster's front centre by the thickness at
// the front, then writes the front points into the output.
void placeFront(Detail& output, const FaceSettings& settings, CookScratch& s,
                const FaceExtrudeCounts& counts);

}  // namespace zv::geo::extrude
