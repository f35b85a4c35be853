#pragma once

// Runs body(begin, end) over [0, n): once on the calling thread up to grain
// elements, in parallel chunks of about grain elements above.

#include <functional>

namespace zv::geo::subdivide {

void parallelRange(int n, const std::function<void(int, int)>& body, int grain);

}  // namespace zv::geo::subdivide
