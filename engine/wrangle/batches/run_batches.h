// Running one compiled program over the elements of a cook in batches of
// one page (1024 lanes): executors pooled per cook, per-lane loads of the
// bindings, the run, numeric write-back in place and the batch results that
// wait for the cook thread.
#pragma once

#include <cstdint>

#include <tbb/blocked_range.h>

#include "core/memory_tracker.h"
#include "wrangle/batches/cook_records.h"

namespace zv::wrangle {

constexpr int64_t kBatchLanes = 1024;

// Batches of a run over count elements.
inline int64_t batchCountOf(int64_t count) {
    return (count + kBatchLanes - 1) / kBatchLanes;
}

// An executor of the pool, or a new one with the uniforms loaded.
TrackedPtr<Executor> acquireExecutor(const ExecutorSetup& setup);
void releaseExecutor(CookBuffers& buffers, TrackedPtr<Executor> executor);

// Looks at the executor's stop, then runs batch b and fills batch result b.
void runBatch(const BatchJob& job, Executor& executor, int64_t b);

// Hands the executor's print lines to batch result b and moves the print ledger.
void finishBatch(const BatchJob& job, Executor& executor, int64_t b);

// The parallel loop's body: one executor for the range, its batches in order.
void batchBody(const BatchJob& job, const ExecutorSetup& setup, const tbb::blocked_range<int64_t>& range);

// Batches of one parallel task over batchCount batches on threads threads:
// up to 16, so that a task is tens of microseconds of work, with at least
// four tasks per thread while there are batches enough.
int64_t taskBatches(int64_t batchCount, int64_t threads);

// Executors that may exist at once: as many as let their registers take a
// quarter of the budget, at least one.
int64_t executorLimit(const ExecutorSetup& setup);

// Every batch on the oneTBB workers with the calling thread taking part, in
// a task group that the first stop of a batch cancels; never more executors
// at once than executorLimit, whatever the number of cores.
void runBatchesInParallel(const BatchJob& job, const ExecutorSetup& setup);

}  // namespace zv::wrangle
