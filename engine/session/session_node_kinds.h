// Tests of node kinds by the catalog type name that creation stores.
#pragma once

#include "nodes/node_base.h"

namespace zv {

// An operator of type "output", which names an output of its subnet.
inline bool isOutputNode(const NodeBase* node) {
    return node && node->typeName() == "output";
}
inline bool isCameraNode(const NodeBase* node) {
    return node && node->typeName() == "cam";
}
inline bool isLightNode(const NodeBase* node) {
    return node && node->typeName() == "hlight";
}

}  // namespace zv
