// Benchmarks that time a small case and a large one in every iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace bench {

// Runs small and large once per iteration (each returns its seconds, or a negative number when a
// step failed), times the iteration by the large one and reports both in milliseconds and their
// ratio.
inline void timeLargeVersusSmall(benchmark::State& state, const std::function<double()>& small,
                                 const std::function<double()>& large) {
    double smallSeconds = 0;
    double largeSeconds = 0;
    for (auto _ : state) {
        const double smallOne = small();
        const double largeOne = large();
        if (smallOne < 0 || largeOne < 0) {
            state.SkipWithError("a deletion or its undo left the editor with other nodes");
            break;
        }
        smallSeconds += smallOne;
        largeSeconds += largeOne;
        state.SetIterationTime(largeOne);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["small_ms"] = smallSeconds * 1e3 / iterations;
    state.counters["large_ms"] = largeSeconds * 1e3 / iterations;
    state.counters["ratio"] = smallSeconds > 0 ? largeSeconds / smallSeconds : 0;
}

}  // namespace bench
