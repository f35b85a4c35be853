/*
 * Splits a world transform between an object's parameters and its pre-transform.
 */
#include "nodes/keep_world_transform.h"

#include "core/math/xform.h"
#include "nodes/object_node.h"

namespace zv {

void keepWorldTransform(ObjectNode* node, const math::Mat4& world) {
    if (!node) {
        return;
    }
    const NodeBase* parent = node->inputCount() > 0 ? node->inputs()[0].source : nullptr;
    // World is local times parent, so the parent's inverse goes on the right.
    const math::Mat4 local = world * math::inverted(objectWorldTransform(parent));

    math::XformParms parms = node->xformParms();
    math::explodeXform(local * math::inverted(node->preTransform()), parms, true);
    node->applyXformParms(parms);

    // Uses the parameters as they now stand, so whatever they did not take ends up in rest.
    math::Mat4 rest = math::inverted(node->parmTransform()) * local;
    if (rest.isIdentity(1e-5)) {
        rest = math::Mat4();
    }
    node->setPreTransform(rest);
}

}  // namespace zv
