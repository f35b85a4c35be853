/*
 * Constructs plain network nodes without any inputs or outputs.
 */
#include "nodes/network_node.h"

namespace zv {

NetworkNode::NetworkNode(uint32_t id, const TrackedString& name, int32_t parentId)
    : ContainerNodeBase(id, name, parentId, 0, 0) {}

}  // namespace zv
