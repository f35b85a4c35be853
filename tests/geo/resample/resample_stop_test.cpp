/*
 * Runs a whole resample under a stop source, once with stops that must end it and once with a stop
 * that must leave no trace. Both tests go through resample(), which selects all primitives, plans
 * into a scratch and writes from that same scratch. The first test counts the polls of an
 * undisturbed run and then asks for a stop at points spread over that count. The second compares a
 * watched run with an unwatched one value by value.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include <tbb/task_arena.h>

#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/resample/resample_output.h"
#include "geo/resample/resample_scratch.h"
#include "support/stop_requests.h"

namespace zv::geo::resample {
namespace {

using curve_test::Prim;

// A stop source that never asks and counts its polls.
struct CountedPolls {
    // Const, so the counter has to be mutable, and atomic because a resample may poll from several
    // threads. Relaxed order is enough: the total is read after the work has returned.
    bool cookInterrupted() const {
        polls.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    mutable std::atomic<int64_t> polls{0};
};

// One wavy polyline of 40,000 points, or 20,000 triangles, resampled as
// interpolating curves. (A long curve among others is measured in parallel
// within its chunk; the two are kept apart here.)
void buildCurves(Detail& d, bool oneLong) {
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims;
    if (oneLong) {
        prims.resize(1);
        for (int k = 0; k < 40000; ++k) {
            prims[0].points.push_back(static_cast<int64_t>(points.size()));
            points.push_back({0.01 * k, 0.1 * std::sin(0.05 * k), 0});
        }
    }
    for (int t = 0; t < (oneLong ? 0 : 20000); ++t) {
        Prim triangle{0, true, {}};
        for (int k = 0; k < 3; ++k) {
            triangle.points.push_back(static_cast<int64_t>(points.size()));
            points.push_back({0.1 * k, 1 + 0.1 * t, 0.05 * (k == 1)});
        }
        prims.push_back(triangle);
    }
    curve_test::build(d, points, prims);
}

void resample(const Detail& in, const CookStop& stop, Detail& out) {
    ResampleSettings settings;
    settings.source = &in;
    settings.treatPolysAs = 2;
    settings.segLen = 0.002;
    settings.stop = stop;
    ResampleScratch s;
    s.selection.resize(in.primitiveCount());
    s.selection.setRange(0, in.primitiveCount(), true);
    const OptionalAttributes attributes{"dist", "tangent", "curveu", "curvenum"};
    // The plan fills the scratch that writeResample() reads, so the order is fixed. A failed
    // ASSERT leaves this helper alone, not the test that called it.
    ASSERT_TRUE(planResample(settings, OutputOptions{}, attributes, s));
    out = in;
    writeResample(out, settings, attributes, s);
}

TEST(ResampleStop, EveryLookOfTheResampleStopsIt) {
    for (const bool oneLong : {true, false}) {
        SCOPED_TRACE(oneLong);
        StringsTable strings;
        Detail in(&strings);
        buildCurves(in, oneLong);
        // On one thread the chunks and stretches, and so the looks, are the same
        // from one resample to the next.
        tbb::task_arena arena(1);
        const CountedPolls counted;
        Detail plain(&strings);
        arena.execute([&] { resample(in, CookStop(&counted), plain); });
        const int64_t looks = counted.polls.load();
        // More than 20 looks keep the step looks / 10 at 2 or above; below 10 looks it would be 0
        // and the loop would never end. With 1000 looks the stops come after 0, 100, ... 900
        // polls, each below the count of the full run, so each one has to land.
        ASSERT_GT(looks, 20);
        for (int64_t polls = 0; polls < looks; polls += looks / 10) {
            const zv::test::StopAfterPolls asked(polls);
            Detail out(&strings);
            EXPECT_TRUE(zv::test::stopsInterrupted([&] {
                arena.execute([&] { resample(in, asked.stop(), out); });
            })) << polls;
        }
    }
}

TEST(ResampleStop, AStopThatNeverComesChangesNothing) {
    for (const bool oneLong : {true, false}) {
        SCOPED_TRACE(oneLong);
        StringsTable strings;
        Detail in(&strings);
        buildCurves(in, oneLong);
        Detail plain(&strings);
        resample(in, {}, plain);
        // The shift needs a 64-bit one, since 1 << 40 does not fit an int. These runs are not held
        // to one thread, yet the values must match exactly.
        const zv::test::StopAfterPolls never(int64_t{1} << 40);
        Detail watched(&strings);
        resample(in, never.stop(), watched);
        // Equal counts come first, as the loops below index both results by the sizes of the plain
        // one.
        ASSERT_EQ(watched.pointCount(), plain.pointCount());
        ASSERT_EQ(watched.vertexCount(), plain.vertexCount());
        ASSERT_EQ(watched.primitiveCount(), plain.primitiveCount());
        for (const char* name : {"P", "dist", "tangent", "curveu", "curvenum"}) {
            const Attribute* a = plain.findAttribute(AttributeOwner::Point, name);
            const Attribute* b = watched.findAttribute(AttributeOwner::Point, name);
            ASSERT_TRUE(a && b) << name;
            for (int64_t p = 0; p < plain.pointCount(); ++p) {
                for (int64_t c = 0; c < a->tupleSize; ++c) {
                    ASSERT_EQ(b->getAsDouble(p, c), a->getAsDouble(p, c)) << name << " " << p;
                }
            }
        }
        for (int64_t v = 0; v < plain.vertexCount(); ++v) {
            ASSERT_EQ(watched.vertexPoint.get(v, 0), plain.vertexPoint.get(v, 0)) << v;
        }
    }
}

}  // namespace
}  // namespace zv::geo::resample
