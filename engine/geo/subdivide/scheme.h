#pragma once

// The refinement rules a subdivision follows.

namespace zv::geo::subdivide {

enum class Scheme { CatmullClark = 0, Loop = 1, Bilinear = 2 };

}  // namespace zv::geo::subdivide
