// Placing an object at a given world transform.
#pragma once

#include "core/math/mat4.h"

namespace zv {

class ObjectNode;

// Gives the object the world transform `world` under its current parent: the
// transform parameters take as much of it as they can express (components
// with a channel keep their animation), the pre-transform takes the rest. A
// remaining pre-transform within 1e-5 of the identity becomes the identity.
// The node and everything downstream are dirtied only by what changes.
void keepWorldTransform(ObjectNode* node, const math::Mat4& world);

}  // namespace zv
