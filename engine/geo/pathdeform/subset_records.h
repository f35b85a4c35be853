// The vertex-point reader shared by the path deformer's subset plans.
#pragma once

#include <cstdint>

#include "core/detail.h"

namespace zv::geo::pathdeform {

inline int64_t pointOf(const Detail& d, int64_t vertex) {
    return d.vertexPoint.get(vertex, 0);
}

}  // namespace zv::geo::pathdeform
