// The light object: a transform without scale and the parameters a viewer or
// renderer reads; choosing a "shadowmap_resMenu" entry writes both "res" components.
#pragma once

#include "nodes/object_node.h"

namespace zv {

class ObjLight : public ObjectNode {
public:
    ObjLight(uint32_t id, const TrackedString& name, int32_t parentId);

    bool acceptsChildren() const override { return false; }
    void menuAction(const char* name) override;
};

}  // namespace zv
