#pragma once

// The spine of each cluster: its ring parameters and, with a spine curve,
// the curve fitted between the cluster's centres, blended into the
// extrusion direction at its ends, with ring centres snapped to its
// corners, tangents, miters and rotation-minimising normals.

#include <cstdint>

#include "geo/extrude/extrude_scratch.h"
#include "geo/extrude/face_settings.h"

namespace zv::geo::extrude {

// Appends the cluster's ring parameters to s.ringParameters and sets its
// firstRingParameter, usesSpine and spineLength; with a usable spine the
// cluster's spine lists are filled (valid until the next cluster).
void fitClusterSpine(const FaceSettings& settings, CookScratch& s, int32_t cluster);

// Without a spine curve: every cluster's ring parameters are uniform, as
// fitClusterSpine lists them for a straight cluster, and left unlisted.
void fitStraightClusters(CookScratch& s);

// Parameter r of the cluster's rings, listed or uniform.
inline double ringParameter(const CookScratch& s, const Cluster& c, int32_t r) {
    if (c.firstRingParameter == kUniformRingParameters) {
        return static_cast<double>(r) / c.divisions;
    }
    return s.ringParameters[static_cast<size_t>(c.firstRingParameter + r)];
}

}  // namespace zv::geo::extrude
