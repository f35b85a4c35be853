#pragma once

#include <cstdint>

#include "core/detail.h"

namespace zv::geo::scatter {

// Leaves out with n points and nothing but "P": every other attribute and
// every group retired, no vertices or primitives.
void resetOutput(Detail& out, int64_t n);

}  // namespace zv::geo::scatter
