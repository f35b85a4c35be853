// An object that holds a network of geometry operators.
#pragma once

#include "nodes/object_node.h"

namespace zv {

class GeoObject : public ObjectNode {
public:
    GeoObject(uint32_t id, const TrackedString& name, int32_t parentId)
        : ObjectNode(id, name, parentId, "stdswitcher4", TransformTab::Standard) {}

    bool acceptsChildren() const override { return true; }
    bool isNetwork() const override { return true; }
};

}  // namespace zv
