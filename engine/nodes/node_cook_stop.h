// The stop of a node's cook: its session's interruption (never for a node
// outside a session).
#pragma once

#include "core/cook_stop.h"
#include "nodes/node_base.h"
#include "nodes/node_lookup.h"

namespace zv {

inline CookStop cookStop(const NodeBase& node) {
    return CookStop(static_cast<const NodeLookup*>(node.nodeLookup()));
}

}  // namespace zv
