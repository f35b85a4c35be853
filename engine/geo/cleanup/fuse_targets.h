#pragma once

// Targets named by a point attribute, and the relations that best targets
// turn into: clusters, or single targets with the points they fuse into.

#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "geo/cleanup/fuse_propagate.h"
#include "geo/cleanup/fuse_scratch.h"

namespace zv::geo::cleanup {

// Each searching point's best target is the point that component 0 of
// names names, when that is a target point (not the point itself in the same
// geometry).
void specifiedTargets(FuseScratch& s, const Attribute& names, const FuseModes& modes, int32_t targetCount);

// Clustered: joins best targets and builds the clusters, flagging their
// members. Single-target: final targets, flags and fuse destinations; the
// destinations of a cycle of targets all become its lowest point. Throws
// CookError kCookInterrupted once a stop is requested.
void relateTargets(FuseScratch& s, const FuseModes& modes, int32_t targetCount, const CookStop& stop = {});

}  // namespace zv::geo::cleanup
