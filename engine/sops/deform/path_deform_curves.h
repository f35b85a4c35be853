#pragma once
// The curve preparation of a path deformation: the selected curves, reversed
// on request with their normals negated by a private normal node, and their
// frames from a private orient-along-curve node, blended and measured, with
// the curve records and arc-length tables.
#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/pathdeform/path_deform.h"
#include "geo/pathdeform/path_deform_scratch.h"

namespace zv::sops::deform {

// The curve part of s from curves. False, with the message in error, on a
// rejected curve group, a failed private cook or a curve without a valid
// basis. The private nodes take the caller's node id and string table. The
// stop is looked at between the steps and along their loops.
bool preparePathCurves(geo::pathdeform::PathDeformScratch& s, const geo::Detail& curves,
                       const geo::pathdeform::CurveSettings& settings, TrackedString* error,
                       geo::PatternScratch* patterns, uint32_t nodeId, StringsTable* strings,
                       const CookStop& stop = {});

}  // namespace zv::sops::deform
