/*
 * Checks that building level 0, building the incidence and refining can each be interrupted, and
 * that passing a stop that does not fire leaves the result unchanged. The test first makes a
 * reference result without a stop, then interrupts each pass at several poll counts, and at last
 * repeats the whole run with a huge poll count to compare it with the reference. Level 0 and the
 * staged point data have to be rebuilt for each refineLevels call, as it refines them in place.
 */
#include "geo/subdivide/refine_levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/subdivide/level_zero.h"
#include "geo/subdivide/point_data.h"
#include "support/stop_requests.h"

namespace zv::geo::subdivide {
namespace {

// A wavy grid of 200 x 200 quads: level 0, the incidence and the refinement
// look at the stop along their passes, so a stop lands inside each.
class RefineLevelsStopTest : public testing::Test {
public:
    RefineLevelsStopTest() : in(&strings) {
        constexpr int kSide = 200;
        in.setPointCount((kSide + 1) * (kSide + 1));
        for (int j = 0; j <= kSide; ++j) {
            for (int i = 0; i <= kSide; ++i) {
                const int64_t p = j * (kSide + 1) + i;
                in.P()->setFromDouble(p, 0, i);
                in.P()->setFromDouble(p, 1, j);
                in.P()->setFromDouble(p, 2, std::sin(0.3 * i) * std::cos(0.2 * j));
            }
        }
        in.setVertexAndPrimitiveCounts(4 * kSide * kSide, kSide * kSide);
        for (int j = 0; j < kSide; ++j) {
            for (int i = 0; i < kSide; ++i) {
                const int64_t f = j * kSide + i;
                // The lower left point of quad (i, j). A row holds 201 points, so quad 0 has
                // corners 0, 1, 202 and 201.
                const int64_t a = j * (kSide + 1) + i;
                const int64_t corners[4] = {a, a + 1, a + kSide + 2, a + kSide + 1};
                for (int k = 0; k < 4; ++k) {
                    in.setVertexPoint(4 * f + k, corners[k]);
                }
                in.setPrimitive(f, 4 * f, 4, true);
            }
        }
    }

    // Declared before in, whose constructor takes its address, so it is built first and destroyed
    // last.
    StringsTable strings;
    Detail in;
};

TEST_F(RefineLevelsStopTest, EachPassStopsAndANeverStopChangesNothing) {
    Level whole;
    buildLevelZero(in, nullptr, Scheme::CatmullClark, false, whole);
    PointData wholeData;
    stagePointData(in, whole, false, wholeData);
    TrackedVector<FVar> wholeFVars;
    RefineSettings settings;
    settings.depth = 1;
    refineLevels(settings, whole, wholeData, wholeFVars);

    // Larger counts let the pass get further before the stop is asked for: 0 stops it at its first
    // look, 4 some way into the work.
    for (const int64_t polls : {0, 1, 4}) {
        const zv::test::StopAfterPolls asked(polls);
        Level level;
        EXPECT_TRUE(zv::test::stopsInterrupted([&] {
            buildLevelZero(in, nullptr, Scheme::CatmullClark, false, level, asked.stop());
        })) << polls;
    }
    Level level;
    // A complete level is needed here, as the levels in the loop above were abandoned part way.
    buildLevelZero(in, nullptr, Scheme::CatmullClark, false, level);
    for (const int64_t polls : {0, 1}) {
        const zv::test::StopAfterPolls asked(polls);
        Incidence incidence;
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { buildIncidence(level, incidence, asked.stop()); }))
            << polls;
    }
    for (const int64_t polls : {0, 3, 8}) {
        const zv::test::StopAfterPolls asked(polls);
        Level refined;
        // Built without a stop, so only refineLevels can be interrupted. Fresh objects per round
        // keep a half refined level from an earlier round out of the next.
        buildLevelZero(in, nullptr, Scheme::CatmullClark, false, refined);
        PointData data;
        stagePointData(in, refined, false, data);
        TrackedVector<FVar> fvars;
        settings.stop = asked.stop();
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { refineLevels(settings, refined, data, fvars); }))
            << polls;
    }

    // About a billion polls, far more than these passes make on 40000 quads.
    const zv::test::StopAfterPolls never(1 << 30);
    Level refined;
    buildLevelZero(in, nullptr, Scheme::CatmullClark, false, refined, never.stop());
    PointData data;
    stagePointData(in, refined, false, data);
    TrackedVector<FVar> fvars;
    // settings still holds the stop from the last loop round, which has to be replaced before this
    // run.
    settings.stop = never.stop();
    refineLevels(settings, refined, data, fvars);
    EXPECT_EQ(refined.faceVerts, whole.faceVerts);
    EXPECT_EQ(refined.edgeVerts, whole.edgeVerts);
    ASSERT_EQ(data.values.size(), wholeData.values.size());
    for (size_t i = 0; i < data.values.size(); ++i) {
        // Compared exactly and not within a tolerance: polling may not change even the rounding of
        // the values.
        ASSERT_EQ(data.values[i], wholeData.values[i]) << i;
    }
}

}  // namespace
}  // namespace zv::geo::subdivide
