#pragma once

// Runs body(begin, end) over [0, n): once on the calling thread up to grain
// elements, in parallel chunks of about grain elements above. A loop of more
// than one chunk looks at the current stop before every chunk but the first,
// and its chunks run with that stop current.

#include <functional>

namespace zv::geo::subdivide {

void parallelRange(int n, const std::function<void(int, int)>& body, int grain);

}  // namespace zv::geo::subdivide
