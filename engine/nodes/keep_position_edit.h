// Keeps an object where it is in the world while its parent connection changes.
#pragma once

#include "core/math/mat4.h"

namespace zv {

class NodeBase;
class ObjectNode;

// Records the node's world transform when it is an object; finish() restores
// it when the object's "keeppos" toggle is on. For any other node, or null,
// both do nothing. Lives for one change; owns nothing.
class KeepPositionEdit {
public:
    explicit KeepPositionEdit(NodeBase* node);

    // Call after the change succeeded; may be called again.
    void finish();

private:
    ObjectNode* node_;
    math::Mat4 worldBefore_;
};

}  // namespace zv
