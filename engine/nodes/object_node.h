// The object-level transform node: one input (its parent object), one output,
// a Transform folder of parameters and a stored pre-transform.
#pragma once

#include <cstdint>

#include "core/math/mat4.h"
#include "core/math/xform.h"
#include "nodes/container_node_base.h"

namespace zv {

class ObjectNode : public ContainerNodeBase {
public:
    // Standard: null and geometry objects. Camera ignores its scale parameters;
    // every tab but Standard removes the scale from local and world matrices.
    enum class TransformTab : int32_t { Standard = 0, Camera = 1, Light = 2 };

    // Declares the Transform folder named `folderName` and closes it, so that
    // a subclass's first tab folder joins the same folder set.
    ObjectNode(uint32_t id, const TrackedString& name, int32_t parentId, const char* folderName,
               TransformTab tab);

    TransformTab transformTab() const { return tab_; }
    const math::Mat4& preTransform() const { return preTransform_; }
    // Stores m and dirties the node and everything downstream, unless m equals
    // the stored matrix exactly.
    void setPreTransform(const math::Mat4& m);

    // Whether the toggle or menu `name` is on: its value at the current time is
    // not 0 (NaN counts as on). A missing or non-integer parameter is off.
    bool switchOn(const char* name) const;

    // The transform parameters at the current time, as stored.
    math::XformParms xformParms() const;
    // xformParms with the camera rule: unit scales for the Camera tab.
    math::XformParms transformParms() const;
    // buildXform of transformParms.
    math::Mat4 parmTransform() const;
    // parmTransform times the pre-transform, without scale unless Standard.
    math::Mat4 localTransform() const;

    // Rewrites translate, rotate, scale and uniform scale so that the
    // parameter transform becomes m; orders, pivot and pre-transform stay.
    void setParmTransform(const math::Mat4& m);
    // Writes p's translate, rotate, scale and uniform scale to "t", "r", "s"
    // and "scale", in single precision, skipping components that have a channel.
    void applyXformParms(const math::XformParms& p);

private:
    math::Mat4 preTransform_;
    TransformTab tab_;
};

// The world transform of an object: its parameter transform times its
// pre-transform times the world transform of the object on its input 0, with
// the scale removed for tabs other than Standard. The identity for null and
// for nodes that are not objects.
math::Mat4 objectWorldTransform(const NodeBase* node);

}  // namespace zv
