// Runs one compiled program over a batch of up to 1024 lanes: registers of
// 1024 words (register 0 the lane mask), the batch's strings and arrays, its
// edit log and print lines.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/cook_stop.h"
#include "core/memory_tracker.h"
#include "wrangle/compiler/program.h"
#include "wrangle/runtime/geo_edits.h"
#include "wrangle/runtime/memory_budget.h"
#include "wrangle/runtime/string_pool.h"

namespace zv::wrangle {

class GeoContext;
class ScratchText;

using ArraySlot = TrackedVector<uint32_t>;

class Executor {
public:
    static constexpr int kLanes = 1024;
    // Steps one run may take: a kernel counts its lanes, a runtime call
    // kCallLaneSteps per lane and the work it reports, anything else 1.
    static constexpr uint64_t kMaxSteps = 1ull << 36;
    // What visiting one lane costs a runtime call, in steps of a kernel lane.
    static constexpr uint64_t kCallLaneSteps = 32;

    // The program and the context must outlive the executor; without a budget
    // the executor counts against one of its own. The registers and the
    // executor itself count against the budget first. The context's stop is
    // the executor's for its life.
    Executor(const Program& program, GeoContext* context, MemoryBudget* budget = nullptr);
    ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // Bytes an executor of the program holds before its first batch.
    static uint64_t footprint(const Program& program);

    // Ends the life of the previous batch's strings and arrays.
    void beginBatch();
    // Runs the program over lanes 0 .. n - 1 (n clamped to 1024; nothing for n <= 0).
    // Throws CookError when the run passes the step or memory limit, and
    // kCookInterrupted when a look at the stop finds it requested.
    void run(int n);

    // Lane 0 of register r (registers start on 64-byte boundaries).
    uint32_t* reg(int32_t r) { return base_ + static_cast<size_t>(r) * kLanes; }
    const uint32_t* reg(int32_t r) const { return base_ + static_cast<size_t>(r) * kLanes; }
    bool active(int lane) const { return base_[lane] != 0; }

    // Appends a copy of a text made during the batch; returns its index.
    int32_t addString(std::string_view text);
    // Appends a text that a runtime function built, block and count included.
    int32_t addString(ScratchText&& text);
    // Appends a string that lasts for all batches (before the first one).
    int32_t addBaseString(std::string_view text);
    // A new empty array; returns its handle.
    int32_t newArray();
    // The array of a valid handle, null otherwise.
    ArraySlot* array(int32_t handle);
    // The array a result lane holds, made (and its handle stored) when the lane has none.
    ArraySlot& writableArray(int32_t reg, int lane);
    // Makes room for words elements in an array.
    void reserveWords(ArraySlot& slot, uint64_t words);
    // Makes room for n records in a list that the executor keeps: the new
    // block is counted before it is allocated and the old one given back
    // after, so that growing never holds more than is counted.
    template <class T>
    void reserveList(TrackedVector<T>& list, uint64_t n);
    // Keeps a print line, counted against the budget.
    void addPrintLine(std::string_view line);
    // Counts bytes of a record that a runtime function is about to keep.
    void charge(uint64_t bytes);
    // Gives back bytes counted with charge.
    void release(uint64_t bytes);
    // Counts the steps of a runtime call's work (characters formatted,
    // elements touched) before it is done; stops the run past the step
    // limit and looks whether the batches were cancelled or the host wants
    // the cook to stop.
    void work(uint64_t steps);

    // Steps of the last run.
    uint64_t steps() const { return steps_; }
    // The cook's stop, for the long loops of runtime calls.
    const CookStop& stop() const { return stop_; }

    const Program* program;
    GeoContext* context;
    TrackedVector<uint32_t> registers;
    StringPool strings;
    int32_t baseStringCount = 0;
    TrackedVector<ArraySlot> arrays;
    int32_t arrayCount = 1;
    GeoEdits edits;
    TrackedVector<TrackedString> printLines;
    int64_t droppedPrints = 0;
    int32_t printLimit = 0;
    bool printSuppressed = false;
    int32_t laneElements[kLanes];
    int32_t laneCount = 0;
    int32_t kernelLanes = 0;

private:
    // Stops past the step limit; every kSkipsPerLook steps looks whether
    // another batch of the run stopped and at the cook's stop.
    void checkSteps();
    void dropBatchStrings();
    int32_t pushString(TrackedString&& text, uint64_t bytes);

    MemoryBudget ownBudget_;
    MemoryBudget* budget_;
    CookStop stop_;
    uint32_t* base_ = nullptr;
    uint64_t charged_ = 0;
    uint64_t batchStringBytes_ = 0;
    uint64_t steps_ = 0;
    // The step count at which checkSteps runs next.
    uint64_t checkAt_ = 0;
};

template <class T>
void Executor::reserveList(TrackedVector<T>& list, uint64_t n) {
    const uint64_t capacity = list.capacity();
    if (n <= capacity) {
        return;
    }
    const uint64_t grown = std::max(n, capacity * 2);
    const uint64_t bytes = blockBytes(grown, sizeof(T));
    charge(bytes);
    try {
        list.reserve(static_cast<size_t>(grown));
    } catch (...) {
        release(bytes);
        throw;
    }
    release(blockBytes(capacity, sizeof(T)));
}

}  // namespace zv::wrangle
