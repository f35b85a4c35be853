/*
 * Checks that the numbers of added points, primitives and vertices depend on batch and lane, not
 * on which batch ran first. A small hand-built program runs over all elements, each batch on its
 * own Executor and into its own slot of the results. Only when all batches are done does
 * applyBatchResults merge them into the geometry. The test compares a serial run in reverse batch
 * order with the expected numbers, then parallel runs with that serial one.
 */
#include <gtest/gtest.h>

#include <tbb/parallel_for.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/strings_table.h"
#include "wrangle/base_context.h"
#include "wrangle/batches/apply_edits.h"
#include "wrangle/batches/apply_edits_support.h"
#include "wrangle/runtime/executor.h"
#include "wrangle/runtime/runtime.h"
#include "wrangle/runtime_rig.h"

namespace zv::wrangle {
namespace {

using testing::kIntT;
using testing::kStringT;
using testing::kVecT;

constexpr int64_t kPointCount = 2500;  // three batches, the last one short

// Per point (its number in r8, x in r3): r1 = addpoint(0, {x, 1, 0});
// addprim(0, "polyline", r8, r1).
Program addLinePerPoint() {
    testing::ProgramBuilder b(9);
    b.string("polyline");
    b.constant(2, 0);                              // geo
    // Registers hold raw 32-bit words, so a float goes in as its bits. The vector argument starts
    // at r3 and takes r4 and r5 as y and z.
    b.constant(4, std::bit_cast<uint32_t>(1.0f));  // y
    b.constant(5, 0);                              // z
    b.constant(6, 0);                              // the type string
    b.call(rt::geoAddPoint, {1, 2, 3}, {kIntT, kIntT, kVecT});
    // Uses r1 as the line's end, so it must follow the call that fills it. The new primitive's
    // number lands in r7 and is not read again.
    b.call(rt::geoAddPrim, {7, 2, 6, 8, 1}, {kIntT, kIntT, kStringT, kIntT, kIntT});
    b.end();
    return b.program();
}

// Runs batch b on its own executor and keeps its log as the batch's result.
void runBatch(const Program& program, GeoContext& host, int64_t b, BatchResult& result) {
    Executor ex(program, &host);
    const int64_t begin = b * Executor::kLanes;
    // The last batch gets only the elements that remain.
    const int lanes = static_cast<int>(std::min<int64_t>(Executor::kLanes, kPointCount - begin));
    for (int k = 0; k < lanes; ++k) {
        ex.reg(3)[k] = std::bit_cast<uint32_t>(static_cast<float>(begin + k));
        ex.reg(8)[k] = static_cast<uint32_t>(begin + k);
        // Records which element each lane stands for.
        result.elements.push_back(static_cast<int32_t>(begin + k));
    }
    ex.beginBatch();
    ex.edits.clear();
    ex.run(lanes);
    result.edits = makeTracked<GeoEdits>(std::move(ex.edits));
}

struct Cooked {
    std::vector<double> x;
    std::vector<int64_t> vertexPoints;
};

// The serial path runs the last batch first, so numbering by completion order would show.
Cooked cook(bool parallel) {
    StringsTable strings;
    geo::Detail out(&strings);
    testing::polyline(out, static_cast<int>(kPointCount));
    const StartCounts start = testing::startOf(out);
    testing::BaseContext host(static_cast<int32_t>(start.points), static_cast<int32_t>(start.primitives),
                              static_cast<int32_t>(start.vertices));
    const Program program = addLinePerPoint();
    CookBuffers buffers;
    const int64_t batches = (kPointCount + Executor::kLanes - 1) / Executor::kLanes;
    // Sized before any batch runs: the parallel bodies then write to separate slots and the vector
    // never reallocates under them.
    buffers.batchResults.resize(static_cast<size_t>(batches));
    if (parallel) {
        tbb::parallel_for(int64_t{0}, batches,
                          [&](int64_t b) { runBatch(program, host, b, buffers.batchResults[b]); });
    } else {
        for (int64_t b = batches - 1; b >= 0; --b) {
            runBatch(program, host, b, buffers.batchResults[b]);
        }
    }
    testing::TestNode node;
    applyBatchResults(node, buffers, out, start);
    Cooked c;
    for (int64_t p = 0; p < out.pointCount(); ++p) {
        // Folds x and y into one number: start point 7 at (7, 0, 0) gives 7, the point added for
        // element 7 at (7, 1, 0) gives 17.
        c.x.push_back(out.P()->getAsDouble(p, 0) + 10 * out.P()->getAsDouble(p, 1));
    }
    for (int64_t v = 0; v < out.vertexCount(); ++v) {
        c.vertexPoints.push_back(out.vertexPoint.get(v, 0));
    }
    EXPECT_EQ(out.primitiveCount(), 1 + kPointCount);
    return c;
}

TEST(ApplyEditsSchedule, NumberingFollowsBatchesAndLanesWhateverTheThreadOrder) {
    const Cooked reversed = cook(false);
    ASSERT_EQ(reversed.x.size(), static_cast<size_t>(2 * kPointCount));
    for (int64_t e = 0; e < kPointCount; ++e) {
        // The lane of element e adds point kPoints + e at (e, 1, 0) and the line e -> kPoints + e.
        ASSERT_EQ(reversed.x[kPointCount + e], static_cast<double>(e) + 10) << e;
        ASSERT_EQ(reversed.vertexPoints[kPointCount + 2 * e], e) << e;
        ASSERT_EQ(reversed.vertexPoints[kPointCount + 2 * e + 1], kPointCount + e) << e;
    }
    // Repeated because the thread schedule can differ from run to run.
    for (int run = 0; run < 5; ++run) {
        const Cooked parallel = cook(true);
        EXPECT_EQ(parallel.x, reversed.x);
        EXPECT_EQ(parallel.vertexPoints, reversed.vertexPoints);
    }
}

}  // namespace
}  // namespace zv::wrangle
