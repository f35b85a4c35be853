// Transform behaviour of objects around a change of parameter values: the
// "pre_xform" actions and child compensation.
#pragma once

#include "core/math/mat4.h"
#include "core/memory_tracker.h"

namespace zv {

class NodeBase;
class ObjectNode;

// Records the node's world transform and those of its child objects when it
// is an object; for any other node, or null, every operation does nothing.
// Lives for one change; owns nothing.
class ObjectParmEdit {
public:
    explicit ObjectParmEdit(NodeBase* node);

    // Called after an integer parameter was stored: "pre_xform" queues its
    // action for finish(), any other name goes to the node's menuAction.
    void menuSet(const char* name);

    // Carries out a queued "pre_xform" action, then, when "childcomp" is on
    // and the object moved, puts every child back where it was. May be
    // called again; each call works from the current state.
    void finish();

private:
    struct Child {
        ObjectNode* node;
        math::Mat4 worldBefore;
    };

    void applyPreTransformAction();

    ObjectNode* node_;
    bool pendingAction_ = false;
    math::Mat4 worldBefore_;
    TrackedVector<Child> children_;
};

}  // namespace zv
