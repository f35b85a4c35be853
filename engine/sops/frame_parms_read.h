#pragma once
// Curve frame settings from the calling operator's parameters.
#include "core/detail.h"
#include "geo/frame/frame_parms.h"
#include "nodes/node_base.h"

namespace zv::frame {

// Fills the parameter-driven settings from the node's parameters by name
// and binds the attributes they name in d. Missing parameters read as 0,
// false or the empty text; nothing fails.
void readFrameParms(const NodeBase& node, const geo::Detail& d, FrameParms& parms);

}  // namespace zv::frame
