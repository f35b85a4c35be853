#pragma once

// The piece library of a chain: the pieces gathered class by class, each
// class moved along Z so that the Z extent of its points is centred on 0.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "geo/deform/chain_pattern.h"

namespace zv::geo::deform {

// For every class record of the plan, the points its primitives use (a
// point shared by several classes is copied into each) and then those
// primitives, in ascending order. False, with error set, when a centring
// transform fails; kCookInterrupted when the stop is requested (it is
// checked before every class's transform and along the loops over the
// primitives and points).
bool buildPieceLibrary(const Detail& pieces, const ChainPlan& plan, Detail& library, TrackedString& error,
                       PatternScratch& patterns, const CookStop& stop = {});

}  // namespace zv::geo::deform
