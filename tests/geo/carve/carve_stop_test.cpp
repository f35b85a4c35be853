/*
 * Checks that a carve can be interrupted both while planning and while building its output, and
 * that a stop which is never requested leaves the result identical. Each run goes through carve,
 * which first plans into a scratch and then builds the output from it, with a separate stop for
 * each phase. The inputs are many short curves and one very long curve, so stops are exercised in
 * loops over curves as well as in loops within a single curve.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/strings_table.h"
#include "geo/carve/carve_output.h"
#include "geo/carve/carve_plan.h"
#include "geo/curve/curve_test_geometry.h"
#include "support/stop_requests.h"

namespace zv::geo::carve {
namespace {

using curve_test::Prim;

// 20,000 open polygons of three points each, along x.
void buildMany(Detail& d) {
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims;
    for (int64_t k = 0; k < 20000; ++k) {
        Prim p{0, false, {}};
        for (int i = 0; i < 3; ++i) {
            // The index is taken before the point is appended, so it names the point about to be
            // added. No points are shared between polygons.
            p.points.push_back(static_cast<int64_t>(points.size()));
            points.push_back(
                {static_cast<double>(i), static_cast<double>(k), 0.5 * static_cast<double>(i % 2)});
        }
        prims.push_back(p);
    }
    curve_test::build(d, points, prims);
}

// One open polygon of 100,000 points along a wave.
void buildLong(Detail& d) {
    std::vector<math::Vec3d> points;
    Prim p{0, false, {}};
    for (int64_t i = 0; i < 100000; ++i) {
        p.points.push_back(i);
        points.push_back({0.001 * static_cast<double>(i), std::sin(0.01 * static_cast<double>(i)), 0});
    }
    curve_test::build(d, points, {p});
}

// Cutting at 0.25 and 0.75 and keeping both inside and outside turns each open curve into three
// pieces, so no part is dropped and the output has the most work to do.
CarveSettings bothCuts(const CookStop& stop) {
    CarveSettings settings;
    settings.firstCut = true;
    settings.secondCut = true;
    settings.first.value = 0.25;
    settings.second.value = 0.75;
    settings.keepInside = true;
    settings.keepOutside = true;
    settings.stop = stop;
    return settings;
}

// The plan and the output of a carve of in with both cuts.
void carve(const Detail& in, Detail& out, const CookStop& planStop, const CookStop& outputStop) {
    // The plan fills this scratch and the output step reads it, so the order is fixed. A new
    // scratch for each carve keeps an interrupted run from affecting the next.
    CarveScratch s;
    planCarve(in, nullptr, bothCuts(planStop), s);
    out = in;
    buildCarveOutput(out, in, true, s, outputStop);
}

TEST(CarveStop, PlanAndOutputStopWithinTheirLoops) {
    for (void (*build)(Detail&) : {buildMany, buildLong}) {
        StringsTable strings;
        Detail in(&strings);
        build(in);
        // Allowing a few polls before the stop moves the interruption past the first check, so a
        // phase that polled only once on entry would fail.
        for (const int64_t polls : {0, 1, 3}) {
            Detail out(&strings);
            const zv::test::StopAfterPolls asked(polls);
            EXPECT_TRUE(zv::test::stopsInterrupted([&] { carve(in, out, asked.stop(), {}); }))
                << in.primitiveCount() << " primitives, " << polls << " polls";
        }
        for (const int64_t polls : {0, 1, 3, 10}) {
            Detail out(&strings);
            const zv::test::StopAfterPolls asked(polls);
            // The plan gets a default stop and runs to its end, so the interruption must come from
            // the output step.
            EXPECT_TRUE(zv::test::stopsInterrupted([&] { carve(in, out, {}, asked.stop()); }))
                << in.primitiveCount() << " primitives, " << polls << " polls";
        }
    }
}

TEST(CarveStop, AStopThatNeverComesChangesNothing) {
    for (void (*build)(Detail&) : {buildMany, buildLong}) {
        StringsTable strings;
        Detail in(&strings);
        build(in);
        Detail plain(&strings);
        carve(in, plain, {}, {});
        // The literal is widened first because shifting a plain int by 40 bits is undefined.
        const zv::test::StopAfterPolls never(int64_t{1} << 40);
        Detail watched(&strings);
        carve(in, watched, never.stop(), never.stop());
        // This confirms that both cuts took effect; otherwise the comparison below could pass on
        // uncut curves.
        EXPECT_EQ(plain.primitiveCount(), 3 * in.primitiveCount());
        // The counts are asserted first because the loops below use the plain result's counts to
        // index both details.
        ASSERT_EQ(watched.pointCount(), plain.pointCount());
        ASSERT_EQ(watched.vertexCount(), plain.vertexCount());
        ASSERT_EQ(watched.primitiveCount(), plain.primitiveCount());
        for (int64_t p = 0; p < plain.pointCount(); ++p) {
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(watched.P()->getAsDouble(p, c), plain.P()->getAsDouble(p, c)) << p;
            }
        }
        for (int64_t v = 0; v < plain.vertexCount(); ++v) {
            ASSERT_EQ(watched.vertexPoint.get(v, 0), plain.vertexPoint.get(v, 0)) << v;
        }
        for (int64_t q = 0; q < plain.primitiveCount(); ++q) {
            ASSERT_EQ(watched.primitiveInfo(q).start, plain.primitiveInfo(q).start) << q;
            ASSERT_EQ(watched.primitiveInfo(q).vertexCount, plain.primitiveInfo(q).vertexCount) << q;
        }
    }
}

}  // namespace
}  // namespace zv::geo::carve
