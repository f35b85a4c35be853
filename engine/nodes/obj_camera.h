// The camera object: a transform without scale and the parameters a viewer
// or renderer reads; choosing a "resMenu" entry writes "res" and "aspect".
#pragma once

#include "nodes/object_node.h"

namespace zv {

class ObjCamera : public ObjectNode {
public:
    ObjCamera(uint32_t id, const TrackedString& name, int32_t parentId);

    bool acceptsChildren() const override { return false; }
    void menuAction(const char* name) override;
};

}  // namespace zv
