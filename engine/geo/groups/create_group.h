#pragma once

// The selection and merge of one group-creating cook: the base group, the
// edge depth, the filters in the order bounding region, normals, edges and
// random, and the merge into the named group of the geometry.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "geo/groups/group_create_settings.h"
#include "geo/groups/topology.h"

namespace zv::geo::groups {

// Builds the job's group in detail with t as scratch (rebound here). False
// with the reason in error when a pattern fails or the group cannot be made;
// detail is then unchanged. The stop is looked at between the filters and
// along the builds of the tables (kCookInterrupted).
bool createGroup(Detail& detail, const GroupCreateJob& job, Topology& t, PatternScratch* scratch,
                 TrackedString& error, const CookStop& stop = {});

}  // namespace zv::geo::groups
