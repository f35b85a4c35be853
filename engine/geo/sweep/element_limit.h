#pragma once
// The element limit of a sweep: counts of rows, points, vertices and
// primitives are summed and multiplied in 64 bits and checked against it
// before anything is sized by them.
#include <cstdint>
#include <limits>

namespace zv::geo::sweep {

inline constexpr int64_t kElementLimit = std::numeric_limits<int32_t>::max();
// Vertices or primitives of a geometry the sweep reads.
inline constexpr int64_t kInputLimit = (int64_t{1} << 30) - 1;

// Throws CookError "Too many elements.".
[[noreturn]] void failTooManyElements();

// a + b and a x b of counts 0 to kElementLimit; past it, the failure.
int64_t checkedSum(int64_t a, int64_t b);
int64_t checkedProduct(int64_t a, int64_t b);

}  // namespace zv::geo::sweep
