// The steps of one batch that read and write the geometry: the loads of the
// binding slots before the run and the write-back after it.
#pragma once

#include <cstdint>
#include <variant>

#include "core/detail.h"
#include "wrangle/batches/cook_records.h"
#include "wrangle/runtime/executor.h"

namespace zv::wrangle {

// The elements of one batch: [begin, end) and the lanes taken from it.
struct BatchLanes {
    int64_t begin = 0;
    int64_t end = 0;
    int32_t lanes = 0;
    // Every element of [begin, end) is a lane, in order.
    bool contiguous = false;
};

// The registers of one numeric binding over the lanes of a batch.
struct NumericLanes {
    Executor& executor;
    const BatchLanes& batch;
    int32_t reg;
    int32_t components;
    // An int binding: integer words in the registers.
    bool isInt;
};

// The point of vertex v of the output, -1 for a vertex outside it.
inline int64_t pointOfVertex(const geo::Detail& output, int64_t v) {
    return v >= 0 && v < output.vertexCount() ? output.vertexPoint.get(v, 0) : -1;
}

// Runs route.fast on the attribute's value store, or route.perLane with the
// output whose vertex points the lanes go through (null for none).
template <class Route, class Values>
void visitRoute(const Route& route, Values& values, bool fast, const geo::Detail* throughPoint) {
    std::visit(
        [&](auto& store) {
            if (fast) {
                route.fast(store);
            } else {
                route.perLane(store, throughPoint);
            }
        },
        values);
}

// Loads slot j into its registers for the lanes of the batch.
void loadSlot(const BatchJob& job, Executor& executor, const BatchLanes& batch, int64_t j);

// Writes slot j back: numbers in place, groups and strings into the result.
void storeSlot(const BatchJob& job, Executor& executor, const BatchLanes& batch, int64_t j,
               BatchResult& result);

}  // namespace zv::wrangle
