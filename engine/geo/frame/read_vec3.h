#pragma once
// Three components of one attribute element as doubles.
#include <cstdint>

#include "core/attribute.h"
#include "core/math/vec3.h"

namespace zv::frame {

inline math::Vec3d readVec3(const geo::Attribute& a, int64_t element) {
    return {a.getAsDouble(element, 0), a.getAsDouble(element, 1), a.getAsDouble(element, 2)};
}

}  // namespace zv::frame
