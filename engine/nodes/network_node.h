// A plain network node, such as the session's root network "/obj".
#pragma once

#include "nodes/container_node_base.h"

namespace zv {

class NetworkNode : public ContainerNodeBase {
public:
    // No inputs and no outputs.
    NetworkNode(uint32_t id, const TrackedString& name, int32_t parentId);

    bool acceptsChildren() const override { return true; }
    bool isNetwork() const override { return true; }
};

}  // namespace zv
