#pragma once

// Recording a transform matrix in a detail attribute.

#include "core/detail.h"
#include "core/math/mat4.h"
#include "core/memory_tracker.h"

namespace zv {

// How a stored matrix E combines with the new matrix M.
enum XformAttributeMode : int { kXformReplace = 0, kXformPreMultiply = 1, kXformPostMultiply = 2 };

// Writes the matrix into the 16-component detail attribute `name` (row by
// row, translation in components 12 to 14): mode 0 replaces a stored
// matrix E, 1 writes M·E, any other mode E·M. An attribute of that name that
// cannot hold a matrix is replaced by a float one. An empty name writes
// nothing; a name that is not letters, digits and "_" starting with a
// non-digit returns false and changes nothing.
bool storeXformAttribute(geo::Detail& detail, const TrackedString& name, const math::Mat4& xform, int mode);

}  // namespace zv
