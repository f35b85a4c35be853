// The factories of the geometry operator classes, one per class, each
// defined at the bottom of its operator's own source file. The catalog names
// them; nothing else needs the operator classes to create nodes. A new
// operator adds its line here, its row in the catalog table and its row in
// the catalog table test.
#pragma once

#include "core/memory_tracker.h"
#include "nodes/node_base.h"
#include "nodes/node_factories.h"

namespace zv {

// generators/
TrackedPtr<NodeBase> makeBox(const NodeArgs& args);
TrackedPtr<NodeBase> makeFile(const NodeArgs& args);
TrackedPtr<NodeBase> makeGrid(const NodeArgs& args);
TrackedPtr<NodeBase> makeSphere(const NodeArgs& args);

// network/
TrackedPtr<NodeBase> makeMerge(const NodeArgs& args);
TrackedPtr<NodeBase> makeSopSubnet(const NodeArgs& args);
TrackedPtr<NodeBase> makeXform(const NodeArgs& args);

}  // namespace zv
