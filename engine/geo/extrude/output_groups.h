#pragma once

// The groups of the face path's output: the source's edge groups on the
// edges that remain (with copies on the front on request), then the named
// front, back and side primitive groups and the two seam edge groups. A
// named group that exists already is emptied and refilled.

#include "core/detail.h"
#include "geo/extrude/extrude_scratch.h"
#include "geo/extrude/face_settings.h"
#include "geo/extrude/topology.h"

namespace zv::geo::extrude {

void copyFaceEdgeGroups(Detail& output, const Detail& input, const FaceSettings& settings, CookScratch& s,
                        const FaceExtrudeCounts& counts);

void makeFaceOutputGroups(Detail& output, const FaceSettings& settings, const CookScratch& s,
                          const FaceExtrudeCounts& counts);

}  // namespace zv::geo::extrude
