#pragma once

// The selection that an operator's "group" and "grouptype" parameters name
// in its own output geometry.

#include "core/attribute.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"
#include "nodes/sop_node.h"

namespace zv {

// Selects in node's output the elements of owner (point, vertex or primitive)
// that "group" names in the class "grouptype" gives (0 guess, 1 vertices,
// 2 edges, 3 points, 4 primitives; a missing or non-integer "grouptype" is 0,
// others clamp; a missing or non-string "group" is blank). A blank pattern
// sets all and returns true: no restriction. Otherwise out receives the
// selection; false, with the reason in error when given, when the pattern
// fails. Makes the node's pattern scratch on first use.
bool evalGroupSelection(SopNode& node, geo::AttributeOwner owner, geo::ElementGroup& out, bool& all,
                        TrackedString* error);

}  // namespace zv
