/*
 * Runs an index loop in TBB chunks, or directly when it fits in one grain; an empty range never
 * calls the body.
 */
#include "geo/subdivide/parallel_range.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/cook_stop.h"

namespace zv::geo::subdivide {

void parallelRange(int n, const std::function<void(int, int)>& body, int grain) {
    if (n <= 0) {
        return;
    }
    if (n <= grain) {
        body(0, n);
        return;
    }
    // Taken on the calling thread because chunks may run on TBB workers, where each scope makes
    // this stop current again.
    const CookStop stop = CookStop::current();
    tbb::parallel_for(tbb::blocked_range<int>(0, n, static_cast<size_t>(grain)),
                      [&](const tbb::blocked_range<int>& r) {
                          const CookStopScope scope(stop);
                          if (r.begin() != 0) {
                              stop.check();
                          }
                          body(r.begin(), r.end());
                      });
}

}  // namespace zv::geo::subdivide
