/*
 * Snaps a long row of points to a grid through fusePoints, once without a stop, then with stops at
 * several polls, then with one that never fires. The fuse lambda copies the input and uses new
 * scratch on each call, and reads settings by reference, so assigning settings.stop between calls
 * is enough to change the next run.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/cleanup/fuse.h"
#include "support/detail_digest.h"
#include "support/stop_requests.h"

namespace zv {
namespace {

namespace gc = geo::cleanup;

// 45,000 points along x, 0.3 apart, snapped to a grid of unit spacing: the
// snapping looks at the stop along the points, so a stop lands inside it.
TEST(FuseGrid, SnappingStopsAndANeverStopChangesNothing) {
    constexpr int64_t kPoints = 45000;
    StringsTable strings;
    geo::Detail input(&strings);
    input.setPointCount(kPoints);
    for (int64_t p = 0; p < kPoints; ++p) {
        input.P()->setFromDouble(p, 0, 0.3 * static_cast<double>(p));
    }
    gc::FuseSettings settings;
    settings.positionName = "P";
    settings.snapType = gc::kSnapGrid;
    settings.grid.spacing = {1, 1, 1};
    settings.grid.tolerance = 1;
    const auto fuse = [&](geo::Detail& out) {
        out = input;
        gc::FuseScratch scratch;
        geo::PatternScratch patterns;
        TrackedString error;
        // An interrupted run must not come back as a returned message, as this expectation would
        // then fail as well.
        EXPECT_EQ(gc::fusePoints(out, input, nullptr, settings, scratch, patterns, error), nullptr);
    };
    geo::Detail whole(&strings);
    fuse(whole);
    // The row ends at 44,999 * 0.3 = 13,499.7, so there are over three points to each unit of the
    // grid and some must merge.
    ASSERT_LT(whole.pointCount(), kPoints);

    for (const int64_t polls : {0, 1, 3}) {
        const zv::test::StopAfterPolls asked(polls);
        settings.stop = asked.stop();
        geo::Detail out(&strings);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { fuse(out); })) << polls;
    }
    const zv::test::StopAfterPolls never(1 << 30);
    settings.stop = never.stop();
    geo::Detail out(&strings);
    fuse(out);
    EXPECT_EQ(test::digestOf(out), test::digestOf(whole));
}

}  // namespace
}  // namespace zv
