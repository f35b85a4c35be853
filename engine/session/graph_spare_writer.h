// The "spare" member of a node object: the definitions of the node's spare
// parameters.
#pragma once

#include "core/memory_tracker.h"
#include "nodes/params/parms_list.h"

namespace zv {

// Appends ", \"spare\": [...]" when the list holds at least one spare
// template of a written type; nothing otherwise.
void writeGraphSpares(TrackedString& out, const params::ParmsList& parms);

}  // namespace zv
