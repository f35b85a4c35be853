// Runs one compiled program over a batch of up to 1024 lanes: registers of
// 1024 words (register 0 the lane mask), the batch's strings and arrays, its
// edit log and print lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/memory_tracker.h"
#include "wrangle/compiler/program.h"
#include "wrangle/runtime/geo_edits.h"
#include "wrangle/runtime/memory_budget.h"
#include "wrangle/runtime/string_pool.h"

namespace zv::wrangle {

class GeoContext;

using ArraySlot = TrackedVector<uint32_t>;

class Executor {
public:
    static constexpr int kLanes = 1024;
    // Steps one run may take: a kernel counts its lanes, a call the active
    // lanes, anything else 1.
    static constexpr uint64_t kMaxSteps = 1ull << 36;

    // The program and the context must outlive the executor; without a budget
    // the executor counts against one of its own.
    Executor(const Program& program, GeoContext* context, MemoryBudget* budget = nullptr);
    ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // Ends the life of the previous batch's strings and arrays.
    void beginBatch();
    // Runs the program over lanes 0 .. n - 1 (n clamped to 1024; nothing for n <= 0).
    // Throws CookError when the run passes the step or memory limit.
    void run(int n);

    // Lane 0 of register r (registers start on 64-byte boundaries).
    uint32_t* reg(int32_t r) { return base_ + static_cast<size_t>(r) * kLanes; }
    const uint32_t* reg(int32_t r) const { return base_ + static_cast<size_t>(r) * kLanes; }
    bool active(int lane) const { return base_[lane] != 0; }

    // Appends a string made during the batch; returns its index.
    int32_t addString(std::string_view text);
    // A new empty array; returns its handle.
    int32_t newArray();
    // The array of a valid handle, null otherwise.
    ArraySlot* array(int32_t handle);
    // The array a result lane holds, made (and its handle stored) when the lane has none.
    ArraySlot& writableArray(int32_t reg, int lane);
    // Makes room for words elements in an array, counted against the budget first.
    void reserveWords(ArraySlot& slot, uint64_t words);
    // Keeps a print line, counted against the budget.
    void addPrintLine(std::string_view line);
    // Counts bytes of a record that a runtime function is about to keep.
    void charge(uint64_t bytes);
    // Stops the run when bytes more would not fit in the budget now (for
    // texts that are built before they are kept).
    void ensureFits(uint64_t bytes);

    // Steps of the last run.
    uint64_t steps() const { return steps_; }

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
    MemoryBudget ownBudget_;
    MemoryBudget* budget_;
    uint32_t* base_ = nullptr;
    uint64_t charged_ = 0;
    uint64_t batchStringBytes_ = 0;
    uint64_t steps_ = 0;
};

}  // namespace zv::wrangle
