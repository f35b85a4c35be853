// A plain transform object.
#pragma once

#include "nodes/object_node.h"

namespace zv {

class ObjNull : public ObjectNode {
public:
    // Standard leaves the scale parameters visible and in force, so a null hands its scale on to
    // its children.
    ObjNull(uint32_t id, const TrackedString& name, int32_t parentId)
        : ObjectNode(id, name, parentId, "stdswitcher", TransformTab::Standard) {}

    bool acceptsChildren() const override { return false; }
};

}  // namespace zv
