#pragma once

// Short names of the compiler's value types.

#include "wrangle/compiler/program.h"

namespace zv::wrangle {

inline constexpr Type kVoid = 0, kInt = 1, kFloat = 2, kVec2 = 3, kVec = 4, kVec4 = 5, kMat2 = 6, kMat3 = 7,
                      kMat = 8, kString = 9, kArr = kArrayFlag;

}  // namespace zv::wrangle
