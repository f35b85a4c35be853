#pragma once

// Parallel loops over points or primitives whose work per element varies
// with the element: a point on a curve of a million vertices walks all of
// them, one in a crowded cell tests every neighbour there.

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/enumerable_thread_specific.h>
#include <oneapi/tbb/parallel_for.h>

#include <cstddef>
#include <cstdint>

#include "core/cook_stop_work.h"

namespace zv::geo::scatter {

// Runs body(i) for every i in [0, n) in parallel, in blocks of at least
// grain. body returns the steps it took (vertices walked, neighbours
// tested); each thread looks at the stop once per kStepsPerLook steps of
// its own, whatever its blocks.
template <class Body>
void parallelForSteps(int64_t n, size_t grain, const CookStop& stop, Body&& body) {
    tbb::enumerable_thread_specific<StopCounter> counters(stop, kStepsPerLook);
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, n, grain),
        [&](const tbb::blocked_range<int64_t>& r) {
            StopCounter& kept = counters.local();
            // Counted in a local copy, which stays in a register.
            StopCounter steps = kept;
            for (int64_t i = r.begin(); i < r.end(); ++i) {
                steps.add(body(i));
            }
            kept = steps;
        },
        tbb::auto_partitioner());
}

}  // namespace zv::geo::scatter
