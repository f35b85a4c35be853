// The records that one cook of a wrangle program shares between its setup,
// the batches and the application of their results: the per-cook buffers,
// one slot per program binding, the uniform values, the arguments handed to
// the batches and one result per batch.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>

#include "core/memory_tracker.h"
#include "wrangle/compiler/program.h"
#include "wrangle/runtime/executor.h"
#include "wrangle/runtime/geo_edits.h"
#include "wrangle/runtime/memory_budget.h"

namespace zv::geo {
class Attribute;
class Detail;
class ElementGroup;
}  // namespace zv::geo

namespace zv::wrangle {

class GeoContext;

// How one program binding meets the output geometry or an input.
struct BindingSlot {
    const Binding* binding = nullptr;
    // Output attribute read and, with writeBack, written (attribute bindings).
    geo::Attribute* target = nullptr;
    // Input attribute (bindings of another input).
    const geo::Attribute* source = nullptr;
    // Output group (group bindings).
    geo::ElementGroup* group = nullptr;
    // Owner of the values: the run-over owner, point for "P" over vertices.
    int32_t owner = 0;
    // The lane is a vertex and the value belongs to its point.
    uint8_t throughPoint = 0;
    // "P" over primitives: the average of the primitive's points.
    uint8_t centroidP = 0;
    uint8_t writeBack = 0;
    // A string write-back waiting for the cook thread.
    uint8_t deferString = 0;
};

// A channel reference evaluated once per cook, loaded into every executor.
struct NumericUniform {
    int32_t reg = 0;
    TrackedVector<uint32_t> words;  // one per component
};
struct StringUniform {
    int32_t reg = 0;
    TrackedString text;
};

struct StringWrite {
    int32_t element = 0;
    int32_t slot = 0;
    int32_t component = 0;
    TrackedString value;
};
struct GroupWrite {
    int32_t element = 0;
    int32_t slot = 0;
    bool member = false;
};

// What one batch leaves for the cook thread.
struct BatchResult {
    // Null when the run recorded no edit.
    TrackedPtr<GeoEdits> edits;
    TrackedVector<StringWrite> stringWrites;
    TrackedVector<GroupWrite> groupWrites;
    // The element of each lane; filled only together with edits.
    TrackedVector<int32_t> elements;
    TrackedVector<TrackedString> printLines;
    // Print lines counted and not kept.
    int64_t droppedPrints = 0;
};

// A warning (0) or error (1) of the program, recorded once per text.
struct ProgramMessage {
    uint8_t kind = 0;
    TrackedString text;
};

struct CookBuffers {
    static constexpr int64_t kNotSuppressed = std::numeric_limits<int64_t>::max();

    // One per program binding, in binding order.
    TrackedVector<BindingSlot> bindingSlots;
    // One per batch; sized before the batches and never resized while they run.
    TrackedVector<BatchResult> batchResults;

    // The print ledger: lines kept per batch (-1 until the batch finished,
    // stored atomically) summed in batch order until the budget is spent.
    std::mutex ledgerMutex;
    TrackedVector<int32_t> batchPrintCounts;
    // Set once a batch has kept a line; before that, batches without lines
    // skip the lock.
    std::atomic<bool> linesKept{false};
    int64_t nextBatch = 0;
    int64_t printTotal = 0;
    // First batch that only counts its lines; read by batches without the lock.
    std::atomic<int64_t> firstSuppressed{kNotSuppressed};

    // The primitive of each vertex of the output (runs over vertices only).
    TrackedVector<int32_t> vertexPrimitives;

    std::mutex poolMutex;
    TrackedVector<TrackedPtr<Executor>> executorPool;

    std::mutex messageMutex;
    TrackedVector<ProgramMessage> messages;
};

// What building an executor reads.
struct ExecutorSetup {
    CookBuffers* buffers = nullptr;
    const Program* program = nullptr;
    GeoContext* context = nullptr;
    const TrackedVector<NumericUniform>* numericUniforms = nullptr;
    const TrackedVector<StringUniform>* stringUniforms = nullptr;
    const int64_t* elementCount = nullptr;
    // Points, primitives and vertices of the output before the first batch.
    const int32_t* startCounts = nullptr;
    const double* time = nullptr;  // seconds
    const double* fps = nullptr;
    // The byte limit every executor of the cook counts against; null gives
    // each executor one of its own.
    MemoryBudget* budget = nullptr;
};

// What running a batch reads.
struct BatchJob {
    const int64_t* elementCount = nullptr;
    // Members are the elements of the run; null for every element.
    const geo::ElementGroup* runGroup = nullptr;
    CookBuffers* buffers = nullptr;
    const int64_t* batchCount = nullptr;
    const Program* program = nullptr;
    // 0 detail, 1 primitives, 2 points, 3 vertices, 4 numbers.
    const int32_t* runClass = nullptr;
    geo::Detail* output = nullptr;
    // The output's point attribute "P", null when absent.
    const geo::Attribute* outputP = nullptr;
    // Four input geometries, null when unconnected.
    const geo::Detail* const* inputs = nullptr;
};

}  // namespace zv::wrangle
