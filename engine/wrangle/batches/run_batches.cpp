/*
 * Drives a compiled program over the elements of a cook, one batch of up to 1024 lanes at a time.
 * runBatchesInParallel chooses between a loop over ranges of batches and a few queue tasks that
 * share a counter; both borrow an executor, call runBatch for each batch and give the executor
 * back. runBatch loads the registers, runs the program, hands the print lines to finishBatch and
 * then writes the slots back. Threads share the executor pool under poolMutex and the print ledger
 * under ledgerMutex, while each batch fills only its own entry of batchResults.
 */
#include "wrangle/batches/run_batches.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <mutex>
#include <utility>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include "core/detail.h"
#include "core/element_group.h"
#include "wrangle/batches/run_batches_steps.h"

namespace zv::wrangle {

namespace {

// Serves twice: as the line limit given to the executor for each batch, and as the total over the
// leading batches from which finishBatch marks the later ones as suppressed.
constexpr int32_t kPrintBudget = 1000;
// The part of the memory budget that the executors' registers may take: 1 / this.
constexpr uint64_t kExecutorShare = 4;
// Batches handed out together: enough that one task outlasts the pool's cost
// of handing it out, few enough that every thread still gets several.
constexpr int64_t kMaxTaskBatches = 16;
constexpr int64_t kTasksPerThread = 4;

enum RunClass : int32_t { kRunPrimitives = 1, kRunPoints = 2, kRunVertices = 3 };

// Writes all lanes of the register, not just those of the current batch, so the value holds for
// every later batch whatever its lane count.
void fillRegister(Executor& executor, int32_t reg, uint32_t word) {
    std::fill_n(executor.reg(reg), Executor::kLanes, word);
}

uint32_t floatWord(double value) {
    return std::bit_cast<uint32_t>(static_cast<float>(value));
}

// Runs once per executor, when acquireExecutor makes it. An executor from the pool is handed out
// again without this step, so only values that stay the same for the whole cook belong here.
void loadUniforms(const ExecutorSetup& setup, Executor& executor) {
    if (setup.numericUniforms) {
        for (const NumericUniform& uniform : *setup.numericUniforms) {
            for (size_t i = 0; i < uniform.words.size(); ++i) {
                // A uniform of several words takes consecutive registers, one word each, starting
                // at uniform.reg.
                fillRegister(executor, uniform.reg + static_cast<int32_t>(i), uniform.words[i]);
            }
        }
    }
    if (setup.stringUniforms) {
        for (const StringUniform& uniform : *setup.stringUniforms) {
            fillRegister(executor, uniform.reg, static_cast<uint32_t>(executor.addBaseString(uniform.text)));
        }
    }
    // A missing time or rate counts as 0, which gives frame 1 and a time step of 0.
    const double time = setup.time ? *setup.time : 0.0;
    const double fps = setup.fps ? *setup.fps : 0.0;
    for (const Binding& binding : setup.program->bindingList) {
        uint32_t word = 0;
        switch (binding.kind) {
            case kindCode(BindingKind::NumElem):
                word = static_cast<uint32_t>(setup.elementCount ? *setup.elementCount : 0);
                break;
            case kindCode(BindingKind::NumPt):
            case kindCode(BindingKind::NumPrim):
            case kindCode(BindingKind::NumVtx):
                // The kind's distance from NumPt is the index into startCounts, so the codes of
                // these kinds must stay consecutive and in the order of that array.
                word = setup.startCounts ? static_cast<uint32_t>(
                                               setup.startCounts[binding.kind - kindCode(BindingKind::NumPt)])
                                         : 0u;
                break;
            case kindCode(BindingKind::Time):
                word = floatWord(time);
                break;
            case kindCode(BindingKind::Frame):
                // Frames count from 1: time 2 at 24 frames per second is frame 49.
                word = floatWord(time * fps + 1.0);
                break;
            case kindCode(BindingKind::TimeInc):
                word = floatWord(fps > 0.0 ? 1.0 / fps : 0.0);
                break;
            default:
                // Leaves the switch and the fill below: the other kinds are not uniform and are
                // loaded per batch or not at all.
                continue;
        }
        fillRegister(executor, binding.reg, word);
    }
}

// Packs the batch's elements into lanes 0, 1, 2 and so on. Of 2500 elements, batch 2 covers [2048,
// 2500) and has 452 lanes; with a run group only the set elements get a lane, and the gaps between
// them are closed.
BatchLanes takeLanes(const BatchJob& job, Executor& executor, int64_t b) {
    BatchLanes batch;
    batch.begin = b * kBatchLanes;
    batch.end = std::min(batch.begin + kBatchLanes, *job.elementCount);
    int32_t lanes = 0;
    if (job.runGroup) {
        job.runGroup->bits.forEachSetBit(batch.begin, batch.end, [&](int64_t e) {
            executor.laneElements[lanes++] = static_cast<int32_t>(e);
        });
    } else {
        for (int64_t e = batch.begin; e < batch.end; ++e) {
            executor.laneElements[lanes++] = static_cast<int32_t>(e);
        }
    }
    batch.lanes = lanes;
    // A run group that holds the whole range also counts as contiguous, so its batches can still
    // take the page-wise routes.
    batch.contiguous = lanes == batch.end - batch.begin;
    return batch;
}

// Gives -1 where the run class has no single answer, such as the primitive of a point. Only a
// vertex run can translate its element into a point or a primitive.
int32_t elementNumber(const BatchJob& job, uint8_t kind, int32_t element) {
    const int32_t runClass = *job.runClass;
    switch (kind) {
        case kindCode(BindingKind::PtNum):
            if (runClass == kRunVertices) {
                return static_cast<int32_t>(pointOfVertex(*job.output, element));
            }
            return runClass == kRunPoints ? element : -1;
        case kindCode(BindingKind::PrimNum):
            if (runClass == kRunVertices) {
                const TrackedVector<int32_t>& prims = job.buffers->vertexPrimitives;
                return element >= 0 && static_cast<size_t>(element) < prims.size() ? prims[element] : -1;
            }
            return runClass == kRunPrimitives ? element : -1;
        case kindCode(BindingKind::VtxNum):
            return runClass == kRunVertices ? element : -1;
        default:
            return element;
    }
}

void loadElementNumbers(const BatchJob& job, Executor& executor, int32_t lanes) {
    for (const Binding& binding : job.program->bindingList) {
        // Relies on the codes from PtNum to ElemNum being consecutive; elementNumber treats
        // whatever is left of that span as the plain element number.
        if (binding.kind < kindCode(BindingKind::PtNum) || binding.kind > kindCode(BindingKind::ElemNum)) {
            continue;
        }
        uint32_t* out = executor.reg(binding.reg);
        for (int32_t k = 0; k < lanes; ++k) {
            out[k] = static_cast<uint32_t>(elementNumber(job, binding.kind, executor.laneElements[k]));
        }
    }
}

// keepEdits drops a log for which this returns false, so a new list in GeoEdits must be tested
// here as well.
bool loggedEdits(const GeoEdits& edits) {
    return !edits.writes.empty() || !edits.attribAdds.empty() || !edits.pointAdds.empty() ||
           !edits.primAdds.empty() || !edits.vertexAdds.empty() || !edits.removals.empty();
}

// The deferred string writes of a slot hold a copy of each lane's text
// until the cook thread applies them: counted before they are made.
void chargeDeferredStrings(Executor& executor, const BindingSlot& slot, int32_t lanes, size_t writes) {
    const uint32_t* texts = executor.reg(slot.binding->reg);
    // Counts room for the writes already in the result plus one per lane, doubled. This is an
    // upper figure, as deferStrings skips lanes without an element.
    uint64_t bytes = 2 * blockBytes(writes + static_cast<uint64_t>(lanes), sizeof(StringWrite));
    for (int32_t k = 0; k < lanes; ++k) {
        bytes += copyBytes(executor.strings.get(static_cast<int32_t>(texts[k])).size());
    }
    executor.charge(bytes);
}

void keepEdits(Executor& executor, int32_t lanes, BatchResult& result) {
    if (!loggedEdits(executor.edits)) {
        return;
    }
    // The log and the lanes' elements stay with the result until they are applied.
    executor.charge(blockBytes(1, sizeof(GeoEdits)) +
                    blockBytes(static_cast<uint64_t>(lanes), sizeof(int32_t)));
    result.edits = makeTracked<GeoEdits>(std::move(executor.edits));
    // The executor goes on to another batch, and a moved-from log has no state to rely on, so it
    // is emptied explicitly.
    executor.edits.clear();
    result.elements.assign(executor.laneElements, executor.laneElements + lanes);
}

// One executor for the batches that next hands out, in increasing order,
// until none is left.
void batchQueue(const BatchJob& job, const ExecutorSetup& setup, std::atomic<int64_t>& next) {
    // fetch_add gives each batch index to exactly one task. A task ends on its first index past
    // the end, so three tasks over 10 batches leave the counter at 13.
    TrackedPtr<Executor> executor = acquireExecutor(setup);
    for (int64_t b = next.fetch_add(1); b < *job.batchCount && !tbb::is_current_task_group_canceling();
         b = next.fetch_add(1)) {
        runBatch(job, *executor, b);
    }
    releaseExecutor(*setup.buffers, std::move(executor));
}

}  // namespace

// With 8 threads, 1000 batches give 1000 / 32 = 31, cut to 16; 100 batches give 3; 10 batches give
// 0, raised to 1 because a grain size must be positive. A thread count below 1 is taken as 1 to
// keep the divisor above zero.
int64_t taskBatches(int64_t batchCount, int64_t threads) {
    return std::clamp<int64_t>(batchCount / (std::max<int64_t>(threads, 1) * kTasksPerThread), 1,
                               kMaxTaskBatches);
}

// With a budget of 1 GiB and 100 MiB per executor, the share is 256 MiB and the limit 2. The
// footprint must be above zero, since it is a divisor.
int64_t executorLimit(const ExecutorSetup& setup) {
    const uint64_t each = Executor::footprint(*setup.program);
    const uint64_t limit = setup.budget ? setup.budget->limit() : MemoryBudget::kDefaultLimit;
    return std::max<int64_t>(1, static_cast<int64_t>(limit / kExecutorShare / each));
}

void runBatchesInParallel(const BatchJob& job, const ExecutorSetup& setup) {
    tbb::task_group_context group;
    const int64_t batchCount = *job.batchCount;
    const int64_t executors = executorLimit(setup);
    // The plain loop can need an executor for every thread, or for every batch if those are fewer.
    // Only when the limit is below that does the queue take over.
    if (executors < std::min<int64_t>(batchCount, tbb::this_task_arena::max_concurrency())) {
        // As many tasks as executors may exist, each taking the next batch.
        std::atomic<int64_t> next{0};
        // A grain of 1 with the simple partitioner makes each queue loop a task of its own; a
        // coarser split could run several loops one after another on a single thread.
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(0, executors, 1),
            [&](const tbb::blocked_range<int64_t>& tasks) {
                for (int64_t t = tasks.begin(); t < tasks.end(); ++t) {
                    batchQueue(job, setup, next);
                }
            },
            tbb::simple_partitioner(), group);
        return;
    }
    // The simple partitioner splits until no range is larger than the grain, so taskBatches is the
    // upper bound of batches per task. An exception from a batch cancels the group and is rethrown
    // to the caller.
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, batchCount,
                                    taskBatches(batchCount, tbb::this_task_arena::max_concurrency())),
        [&](const tbb::blocked_range<int64_t>& range) { batchBody(job, setup, range); },
        tbb::simple_partitioner(), group);
}

TrackedPtr<Executor> acquireExecutor(const ExecutorSetup& setup) {
    {
        // The lock covers only the look into the pool. A new executor is built and loaded after it
        // is released, so other threads do not wait for that.
        std::lock_guard lock(setup.buffers->poolMutex);
        TrackedVector<TrackedPtr<Executor>>& pool = setup.buffers->executorPool;
        if (!pool.empty()) {
            TrackedPtr<Executor> executor = std::move(pool.back());
            pool.pop_back();
            return executor;
        }
    }
    TrackedPtr<Executor> executor = makeTracked<Executor>(*setup.program, setup.context, setup.budget);
    loadUniforms(setup, *executor);
    return executor;
}

// The executor keeps its uniforms for the next borrower. An exception in runBatch passes this call
// by, so an executor stopped midway does not return to the pool.
void releaseExecutor(CookBuffers& buffers, TrackedPtr<Executor> executor) {
    std::lock_guard lock(buffers.poolMutex);
    buffers.executorPool.push_back(std::move(executor));
}

void runBatch(const BatchJob& job, Executor& executor, int64_t b) {
    // A batch of a short program runs no look of its own.
    executor.stop().check();
    const BatchLanes batch = takeLanes(job, executor, b);
    if (batch.lanes == 0) {
        // A batch without lanes must still report its count of 0, or the ledger would wait at it
        // and never reach the batches behind it.
        finishBatch(job, executor, b);
        return;
    }
    BatchResult& result = job.buffers->batchResults[b];
    executor.beginBatch();
    loadElementNumbers(job, executor, batch.lanes);
    const int64_t slots = static_cast<int64_t>(job.buffers->bindingSlots.size());
    for (int64_t j = 0; j < slots; ++j) {
        loadSlot(job, executor, batch, j);
    }
    // The log must hold this batch's edits alone, because keepEdits files it under this batch's
    // result.
    executor.edits.clear();
    executor.printLimit = kPrintBudget;
    // The mark can be set by another thread at any time; a batch that reads it too early simply
    // runs with printing on.
    executor.printSuppressed = b >= job.buffers->firstSuppressed.load(std::memory_order_acquire);
    executor.run(batch.lanes);
    finishBatch(job, executor, b);
    for (int64_t j = 0; j < slots; ++j) {
        const BindingSlot& slot = job.buffers->bindingSlots[j];
        if (slot.writeBack) {
            // The charge comes right before each slot's writes because it counts the entries that
            // earlier slots have already added to the result.
            if (slot.deferString) {
                chargeDeferredStrings(executor, slot, batch.lanes, result.stringWrites.size());
            }
            storeSlot(job, executor, batch, j, result);
        }
    }
    keepEdits(executor, batch.lanes, result);
}

// The ledger adds up counts in batch order, whatever order the batches finish in. If batches 0 and
// 1 keep 600 and 500 lines, the total reaches 1100 after batch 1 and suppression starts at batch
// 2, even when batch 1 finished first.
void finishBatch(const BatchJob& job, Executor& executor, int64_t b) {
    CookBuffers& buffers = *job.buffers;
    BatchResult& result = buffers.batchResults[b];
    std::swap(result.printLines, executor.printLines);
    executor.printLines.clear();
    result.droppedPrints = executor.droppedPrints;
    executor.droppedPrints = 0;

    TrackedVector<int32_t>& counts = buffers.batchPrintCounts;
    const auto kept = static_cast<int32_t>(result.printLines.size());
    if (b >= 0 && static_cast<size_t>(b) < counts.size()) {
        // This store, the load of linesKept below and their counterparts under the lock use the
        // default sequentially consistent order. With a weaker one, two batches could miss each
        // other's writes and the ledger could stall.
        std::atomic_ref<int32_t>(counts[b]).store(kept);
    }
    // While no batch has kept a line the sum stays 0, and a batch without
    // lines leaves its count to the first batch that keeps one: that batch
    // either sees the count stored above or this one sees its mark.
    if (kept == 0 && !buffers.linesKept.load()) {
        return;
    }
    std::lock_guard lock(buffers.ledgerMutex);
    if (kept > 0) {
        // Must come before the counts are read below, so that a batch without lines that misses
        // this mark has its count seen here.
        buffers.linesKept.store(true);
    }
    // Relaxed is enough, since the mark is only written under the mutex held here. Once it is set,
    // the ledger has nothing left to decide.
    if (buffers.firstSuppressed.load(std::memory_order_relaxed) != CookBuffers::kNotSuppressed) {
        return;
    }
    const int64_t batchCount = std::min<int64_t>(*job.batchCount, static_cast<int64_t>(counts.size()));
    while (buffers.nextBatch < batchCount) {
        const int32_t count = std::atomic_ref<int32_t>(counts[buffers.nextBatch]).load();
        // A negative count is a batch that has not finished. If 4 and 5 are done but 3 is not, the
        // walk stops at 3, and batch 3 later carries it over all three.
        if (count < 0) {
            break;
        }
        buffers.printTotal += count;
        buffers.nextBatch += 1;
        if (buffers.printTotal >= kPrintBudget) {
            // nextBatch has already moved on, so the batch that reaches the budget keeps its lines
            // and the one after it is the first suppressed.
            buffers.firstSuppressed.store(buffers.nextBatch, std::memory_order_release);
            break;
        }
    }
}

// Batches skipped after a cancel never reach finishBatch, so their results stay as they were and
// the ledger stops in front of them.
void batchBody(const BatchJob& job, const ExecutorSetup& setup, const tbb::blocked_range<int64_t>& range) {
    TrackedPtr<Executor> executor = acquireExecutor(setup);
    // After another batch failed, the batches not started yet are skipped.
    for (int64_t b = range.begin(); b < range.end() && !tbb::is_current_task_group_canceling(); ++b) {
        runBatch(job, *executor, b);
    }
    releaseExecutor(*setup.buffers, std::move(executor));
}

}  // namespace zv::wrangle
