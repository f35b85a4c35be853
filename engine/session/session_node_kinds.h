// Tests of node kinds.
#pragma once

#include "nodes/node_base.h"
#include "nodes/obj_camera.h"
#include "nodes/obj_light.h"

namespace zv {

// An operator of type "output", which names an output of its subnet.
inline bool isOutputNode(const NodeBase* node) {
    return node && node->typeName() == "output";
}
inline bool isCameraNode(const NodeBase* node) {
    return dynamic_cast<const ObjCamera*>(node) != nullptr;
}
inline bool isLightNode(const NodeBase* node) {
    return dynamic_cast<const ObjLight*>(node) != nullptr;
}

}  // namespace zv
