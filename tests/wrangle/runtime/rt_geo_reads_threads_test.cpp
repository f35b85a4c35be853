/*
 * Reads the bounding box, the first vertex of a point and the nearest point of one grid from 48
 * parallel tasks that share a single host. Each task builds its own rigs and writes only the slots
 * of its own index, so the result vectors need no lock. The checks run after the parallel loop has
 * finished, against the grid itself and a nearest-point query made outside the loop.
 */
#include <gtest/gtest.h>

#include <tbb/parallel_for.h>

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "wrangle/geo_read_rig.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {
namespace {

using testing::GeoRig;
using testing::kIntT;
using testing::kVecT;
using testing::Operand;

// Executors on many threads share one cache: the tables, the box and the
// tree are built once, while other batches wait, and every batch reads the
// same answers.
TEST(GeoReadsThreads, SharedCacheBuildsOnceForAllBatches) {
    StringsTable strings;
    geo::Detail grid(&strings);
    testing::buildSquareGrid(grid, 300, 30);
    testing::GeoHost host;
    host.setInput(0, &grid);

    constexpr int kBatches = 48;
    std::vector<float> size(kBatches * 3);
    std::vector<int32_t> firstVertex(kBatches);
    std::vector<int32_t> nearest(kBatches);
    tbb::parallel_for(0, kBatches, [&](int b) {
        GeoRig box(rt::geoBBox, 3, {Operand::result(kVecT), Operand::i(0)}, &host);
        box.run(64);
        // Lane 63 is the last of the 64 run, so a batch that filled only its first lanes would
        // fail.
        for (int k = 0; k < 3; ++k) {
            size[static_cast<size_t>(b) * 3 + k] = box.number(0, 63, k);
        }
        GeoRig vertex(rt::geoTopology, 6,
                      {Operand::result(kIntT), Operand::i(0), Operand::i(b), Operand::i(0)}, &host);
        vertex.run(64);
        firstVertex[static_cast<size_t>(b)] = vertex.integer(0, 63);
        GeoRig near(
            rt::geoNearPoint, 0,
            {Operand::result(kIntT), Operand::i(0), Operand::v(kVecT, {-15, 0, -15}), Operand::f(1e30f)},
            &host);
        near.run(64);
        nearest[static_cast<size_t>(b)] = near.integer(0, 63);
    });
    GeoRig near(rt::geoNearPoint, 0,
                {Operand::result(kIntT), Operand::i(0), Operand::v(kVecT, {-15, 0, -15}), Operand::f(1e30f)},
                &host);
    near.run();
    // Without this, batches that all answered -1, the value for no point found, would still match
    // the reference.
    ASSERT_GE(near.integer(0), 0);
    for (int b = 0; b < kBatches; ++b) {
        EXPECT_FLOAT_EQ(size[static_cast<size_t>(b) * 3], 30.0f);
        EXPECT_EQ(size[static_cast<size_t>(b) * 3 + 1], 0.0f);
        EXPECT_FLOAT_EQ(size[static_cast<size_t>(b) * 3 + 2], 30.0f);
        EXPECT_EQ(nearest[static_cast<size_t>(b)], near.integer(0));
        int32_t lowest = -1;
        // Walking down from the last vertex leaves the lowest match in place, or -1 if no vertex
        // uses point b.
        for (int64_t v = grid.vertexCount() - 1; v >= 0; --v) {
            if (grid.vertexPoint.get(v, 0) == b) {
                lowest = static_cast<int32_t>(v);
            }
        }
        EXPECT_EQ(firstVertex[static_cast<size_t>(b)], lowest) << b;
    }
}

}  // namespace
}  // namespace zv::wrangle
