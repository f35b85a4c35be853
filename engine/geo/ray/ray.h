#pragma once

// The whole ray: the collision polygons prepared, the selected points moved
// onto them along rays or to their nearest surface point, then the hit
// attributes and groups imported and the hit normals, distances, group,
// primitive numbers and parametric coordinates written.

#include "core/detail.h"
#include "core/element_group.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "geo/ray/hit_import.h"
#include "geo/ray/point_hits.h"
#include "geo/ray/ray_scratch.h"

namespace zv::geo::ray {

struct RaySettings {
    // The collision primitives to hit; empty for all.
    TrackedString collision;
    // The points (or the primitives whose points) to move; empty for all.
    TrackedString group;
    bool pointEntity = false;
    // The search; its points, group and direction attribute are filled here.
    PointHitSettings search;
    // The direction attribute of the attribute direction source.
    TrackedString dirAttrib;
    bool importAttributes = false;
    bool importGroups = false;
    ImportPatterns imports;
    bool putNormal = false;
    bool putDist = false;
    // Output names, each empty for none; invalid names (and "P" for the
    // primitive attributes) are skipped.
    TrackedString hitGroup;
    TrackedString primNum;
    TrackedString primUvw;
};

// Moves the points of out, holding a copy of input on entry, onto the
// polygons of collision; points receives the selected points.
// Returns null, or the failure text (a rejected pattern's text, left in
// error, "Too many primitives." or "Too many vertices.") before out changes.
const char* rayPoints(Detail& out, const Detail& input, const Detail& collision, const RaySettings& settings,
                      Scratch& scratch, ElementGroup& points, PatternScratch& patterns, TrackedString& error);

}  // namespace zv::geo::ray
