#pragma once

// The whole fuse: the points of a geometry snapped onto near points (of a
// target geometry when given), onto a grid or onto points that an attribute
// names; positions, chosen attributes and groups merged over what lands
// together; snapped points flagged; what lands together fused; and the
// normals around the moved points recomputed.

#include <cstdint>
#include <limits>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "geo/cleanup/fuse_consolidate.h"
#include "geo/cleanup/fuse_propagate.h"
#include "geo/cleanup/fuse_scratch.h"
#include "geo/cleanup/grid_snap.h"
#include "geo/cleanup/merge_values.h"

namespace zv::geo::cleanup {

enum SnapType : int32_t { kSnapNear = 0, kSnapGrid = 1, kSnapSpecified = 2 };

// The attributes of one pattern merged by one method.
struct AttribMerge {
    int32_t method = kMergeFirst;
    TrackedString pattern;
    TrackedString weightName;
};

// The point groups of one pattern merged by one method.
struct GroupMerge {
    int32_t method = kGroupLeast;
    TrackedString pattern;
};

struct FuseSettings {
    int32_t snapType = kSnapNear;
    TrackedString queryGroup;
    bool useTargetGroup = false;
    TrackedString targetGroup;
    bool modifyBoth = false;
    TrackedString positionName;
    bool closest = false;
    double snapDistance = std::numeric_limits<double>::infinity();
    TrackedString targetPointsName;
    // Only points (0) are supported.
    int32_t targetClass = 0;
    bool snapPositions = true;
    int32_t positionMethod = kMergeMean;
    TrackedString positionWeightName;
    bool useRadius = false;
    TrackedString radiusName;
    bool useMatch = false;
    TrackedString matchName;
    bool mismatch = false;
    double matchTolerance = 0.0;
    GridSettings grid;
    bool consolidate = true;
    ConsolidateFlags consolidateFlags;
    bool recomputeNormals = true;
    bool createGroup = false;
    TrackedString groupName;
    bool createAttrib = false;
    TrackedString attribName;
    TrackedVector<AttribMerge> attribs;
    TrackedVector<GroupMerge> groups;
    // Looked at between the passes and along them.
    CookStop stop;
};

// out, holding a copy of input on entry, becomes the fused input; target
// (null for input itself) holds the points to snap to, unused by the grid.
// Returns null, or the failure text (some left in error): "Too many
// elements.", "Invalid attribute specification: " or "Invalid attribute
// name: " with the quoted name, "Target Class other than Points is not
// supported.", a rejected group pattern's text, all before out changes, or
// "Concatenate is not supported: array attributes are not available."
// after some attributes were merged. Throws CookError kCookInterrupted once
// settings.stop is requested.
const char* fusePoints(Detail& out, const Detail& input, const Detail* target, const FuseSettings& settings,
                       FuseScratch& scratch, PatternScratch& patterns, TrackedString& error);

}  // namespace zv::geo::cleanup
