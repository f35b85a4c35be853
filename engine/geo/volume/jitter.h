#pragma once

#include "core/math/vec3.h"

namespace zv::geo::volume {

// Position i of a packed float triple list, moved per axis by up to half the
// amplitude, from hashes of key and seed; unchanged for amplitude 0.
math::Vec3f jitterPosition(const float* positions, long long i, long long key, float amplitude, double seed);

}  // namespace zv::geo::volume
