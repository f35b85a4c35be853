// Benchmarks that time an undo in the window against one zvLoadGraphString of a document.
#pragma once

#include <benchmark/benchmark.h>
#include <zorvan.h>

#include <QApplication>
#include <chrono>
#include <functional>
#include <string>

namespace bench {

// Runs the events an editor change posted.
inline void settleEvents() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Five repetitions of three iterations in milliseconds of manual time, reported by their aggregates.
inline void undoVersusLoadRuns(benchmark::internal::Benchmark* run) {
    run->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

// Each iteration runs undo (its seconds, or a negative number when it did not restore the
// deleted nodes), then redo untimed (false when it failed), then times one load of document
// into a fresh session. The iteration time is the undo's; the counters "undo_ms", "load_ms" and
// "ratio" (undo / load).
inline void timeUndoVersusLoad(benchmark::State& state, const std::string& document,
                               const std::function<double()>& undo, const std::function<bool()>& redo) {
    double undoSeconds = 0;
    double loadSeconds = 0;
    for (auto _ : state) {
        const double seconds = undo();
        if (seconds < 0) {
            state.SkipWithError("the undo did not restore the deleted nodes");
            break;
        }
        undoSeconds += seconds;
        state.SetIterationTime(seconds);
        if (!redo()) {
            state.SkipWithError("the redo did not delete the nodes again");
            break;
        }
        int32_t session = -1;
        zvCreateSession(&session);
        const auto start = std::chrono::steady_clock::now();
        const ZV_Result loaded = zvLoadGraphString(static_cast<unsigned>(session), document.c_str(), false);
        loadSeconds += secondsSince(start);
        zvCloseSession(static_cast<unsigned>(session));
        if (loaded != ZV_RESULT_SUCCESS) {
            state.SkipWithError("zvLoadGraphString failed");
            break;
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["undo_ms"] = undoSeconds * 1e3 / iterations;
    state.counters["load_ms"] = loadSeconds * 1e3 / iterations;
    state.counters["ratio"] = loadSeconds > 0 ? undoSeconds / loadSeconds : 0;
}

}  // namespace bench
