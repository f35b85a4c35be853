#include "geo/subdivide/parallel_range.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace zv::geo::subdivide {

void parallelRange(int n, const std::function<void(int, int)>& body, int grain) {
    if (n <= 0) {
        return;
    }
    if (n <= grain) {
        body(0, n);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<int>(0, n, static_cast<size_t>(grain)),
                      [&](const tbb::blocked_range<int>& r) { body(r.begin(), r.end()); });
}

}  // namespace zv::geo::subdivide
