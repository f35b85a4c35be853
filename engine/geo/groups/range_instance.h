#pragma once

// One range instance of the group-range operator: the base group, its
// ordered candidate list, the connected pieces, the positions picked inside
// them and the merge of the picked elements into the named group.

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "geo/groups/group_merge.h"
#include "geo/groups/range_pieces.h"
#include "geo/groups/range_scratch.h"
#include "geo/groups/range_select.h"

namespace zv::geo::groups {

struct RangeInstance {
    // Already made a valid name.
    TrackedString name;
    TrackedString baseGroup;
    GroupMergeMode mode = GroupMergeMode::Replace;
    bool connected = false;
    RangeSettings range;
    // Its owner is the class of the instance.
    PieceSettings pieces;
    // Looked at along the candidates, the pieces and the merge.
    CookStop stop;
};

// Each byte other than a letter, digit or "_" becomes "_"; a leading digit
// gets "_" in front.
TrackedString sanitizeGroupName(std::string_view name);

// Builds the instance's group in detail. False with the reason in error.
bool cookRangeInstance(Detail& detail, const RangeInstance& instance, GroupRangeScratch& s,
                       PatternScratch* scratch, TrackedString& error);

}  // namespace zv::geo::groups
