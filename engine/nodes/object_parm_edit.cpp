/*
 * Brackets a parameter change on an object so that transforms can be corrected afterwards. The
 * constructor must run before the values change, because it records the world matrices that
 * finish() compares with and restores. Between the two, menuSet either queues the pre-transform
 * action or forwards to the node. finish() runs the queued action first, so child compensation
 * sees the final transform.
 */
#include "nodes/object_parm_edit.h"

#include <cstring>

#include "core/math/xform.h"
#include "nodes/keep_world_transform.h"
#include "nodes/object_node.h"
#include "nodes/params/numeric.h"

namespace zv {

namespace {

enum PreTransformAction : int32_t {
    kClean = 0,
    kCleanTranslates = 1,
    kCleanRotates = 2,
    kCleanScales = 3,
    kExtract = 4,
    kReset = 5,
};

// The menu choice of "pre_xform": 0 when missing or not integer-valued.
int32_t menuChoice(const ObjectNode& node, const char* name) {
    const params::Parm* parm = node.findParm(name);
    if (!parm || !params::isIntegerValued(parm->type) || parm->size < 1) {
        return 0;
    }
    return params::toInt32(parm->evalNumeric(0));
}

}  // namespace

ObjectParmEdit::ObjectParmEdit(NodeBase* node) : node_(dynamic_cast<ObjectNode*>(node)) {
    if (!node_) {
        return;
    }
    worldBefore_ = objectWorldTransform(node_);
    for (NodeBase* reader : node_->readers()) {
        auto* child = dynamic_cast<ObjectNode*>(reader);
        // A reader may use this node on some other input; only a connection on input 0 makes it a
        // child.
        if (child && child->inputCount() > 0 && child->inputs()[0].source == node_) {
            children_.push_back({child, objectWorldTransform(child)});
        }
    }
}

void ObjectParmEdit::menuSet(const char* name) {
    if (!node_ || !name) {
        return;
    }
    if (std::strcmp(name, "pre_xform") == 0) {
        pendingAction_ = true;
    } else {
        node_->menuAction(name);
    }
}

void ObjectParmEdit::finish() {
    if (!node_) {
        return;
    }
    if (pendingAction_) {
        applyPreTransformAction();
    }
    // The toggle is read after the change, so switching it on within the same edit already takes
    // effect.
    if (!node_->switchOn("childcomp") || objectWorldTransform(node_) == worldBefore_) {
        return;
    }
    for (const Child& child : children_) {
        keepWorldTransform(child.node, child.worldBefore);
    }
}

// The clean actions reset parameters but keep parameter transform times pre-transform unchanged.
// With a translate of (5, 0, 0) and an identity pre-transform, cleaning translates leaves zeros
// and a pre-transform that moves by 5. Reset simply drops the pre-transform, so the object may
// move.
void ObjectParmEdit::applyPreTransformAction() {
    const math::Mat4 local = node_->parmTransform() * node_->preTransform();
    math::XformParms q = node_->xformParms();
    const int32_t choice = menuChoice(*node_, "pre_xform");
    switch (choice) {
        case kClean:
            q.translate = {0.0, 0.0, 0.0};
            q.rotate = {0.0, 0.0, 0.0};
            q.scale = {1.0, 1.0, 1.0};
            q.uniformScale = 1.0;
            break;
        case kCleanTranslates:
            q.translate = {0.0, 0.0, 0.0};
            break;
        case kCleanRotates:
            q.rotate = {0.0, 0.0, 0.0};
            break;
        case kCleanScales:
            q.scale = {1.0, 1.0, 1.0};
            q.uniformScale = 1.0;
            break;
        case kExtract:
            math::explodeXform(local, q, true);
            node_->applyXformParms(q);
            node_->setPreTransform(math::Mat4());
            return;
        case kReset:
            node_->setPreTransform(math::Mat4());
            return;
        default:
            return;
    }
    // Rebase: whatever the parameters no longer hold moves into the pre-transform.
    node_->applyXformParms(q);
    // The parameter matrix is read back instead of built from q, because components with a channel
    // were skipped and the others rounded.
    node_->setPreTransform(math::inverted(node_->parmTransform()) * local);
}

}  // namespace zv
