/*
 * Fuses points through consolidatePoints on a large row of quads and interrupts it at several
 * polls. The scratch's destination array is the input: entry p names the point that p is merged
 * into, itself when it stays. The call edits the detail in place, so each run starts from a fresh
 * copy of in and a refilled destination. An uninterrupted run gives the reference that the run
 * with a never-firing stop must equal.
 */
#include "geo/cleanup/fuse_consolidate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/cleanup/fuse_scratch.h"
#include "support/stop_requests.h"

namespace zv::geo::cleanup {
namespace {

// A row of 40,000 quads, each on four points of its own, the second point of
// every quad fused to its first: the quads become triangles. The plan is
// made along the primitives, so a stop lands inside it.
TEST(FuseConsolidate, StopsLeavingTheOutputAndANeverStopChangesNothing) {
    constexpr int64_t kQuads = 40000;
    StringsTable strings;
    Detail in(&strings);
    in.setPointCount(4 * kQuads);
    in.setVertexAndPrimitiveCounts(4 * kQuads, kQuads);
    for (int64_t q = 0; q < kQuads; ++q) {
        for (int64_t k = 0; k < 4; ++k) {
            // The corners of quad q are (2q, 0), (2q + 1, 0), (2q + 1, 1) and (2q, 1), so
            // neighbouring quads leave a gap of one unit.
            in.P()->setFromDouble(4 * q + k, 0, static_cast<double>(2 * q + (k == 1 || k == 2 ? 1 : 0)));
            in.P()->setFromDouble(4 * q + k, 1, static_cast<double>(k >= 2 ? 1 : 0));
            in.setVertexPoint(4 * q + k, 4 * q + k);
        }
        in.setPrimitive(q, 4 * q, 4, true);
    }
    FuseScratch s;
    const auto fuseSecond = [&] {
        s.destination.resize(static_cast<size_t>(4 * kQuads));
        std::iota(s.destination.begin(), s.destination.end(), 0);
        for (int64_t q = 0; q < kQuads; ++q) {
            s.destination[static_cast<size_t>(4 * q + 1)] = static_cast<int32_t>(4 * q);
        }
    };
    fuseSecond();
    Detail whole(&strings);
    whole = in;
    ASSERT_TRUE(consolidatePoints(whole, s, {}));
    // Each quad loses the vertex whose point was fused into its neighbour's: 160,000 vertices
    // become 120,000.
    ASSERT_EQ(whole.vertexCount(), 3 * kQuads);

    for (const int64_t polls : {0, 1, 2}) {
        const zv::test::StopAfterPolls asked(polls);
        Detail out(&strings);
        out = in;
        fuseSecond();
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { consolidatePoints(out, s, {}, asked.stop()); }))
            << polls;
        // A partly applied plan would show here as fewer vertices than the 160,000 of the input.
        EXPECT_EQ(out.vertexCount(), 4 * kQuads) << polls;
    }
    const zv::test::StopAfterPolls never(1 << 30);
    Detail out(&strings);
    out = in;
    fuseSecond();
    ASSERT_TRUE(consolidatePoints(out, s, {}, never.stop()));
    ASSERT_EQ(out.pointCount(), whole.pointCount());
    ASSERT_EQ(out.vertexCount(), whole.vertexCount());
    for (int64_t v = 0; v < out.vertexCount(); ++v) {
        ASSERT_EQ(out.vertexPoint.get(v, 0), whole.vertexPoint.get(v, 0)) << v;
    }
}

}  // namespace
}  // namespace zv::geo::cleanup
