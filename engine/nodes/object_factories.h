// The factories of the object classes, one per class, named by the catalog.
#pragma once

#include "core/memory_tracker.h"
#include "nodes/node_base.h"
#include "nodes/node_factories.h"

namespace zv {

TrackedPtr<NodeBase> makeGeoObject(const NodeArgs& args);
TrackedPtr<NodeBase> makeObjNull(const NodeArgs& args);
TrackedPtr<NodeBase> makeObjCamera(const NodeArgs& args);
TrackedPtr<NodeBase> makeObjLight(const NodeArgs& args);

}  // namespace zv
