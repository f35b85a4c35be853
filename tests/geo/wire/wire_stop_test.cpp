/*
 * Checks that a build can be interrupted at points spread over its whole run, and that watching
 * for a stop leaves the result unchanged. The first test counts how often an undisturbed build
 * polls its stop source, then builds again with sources that ask after fewer polls than that. The
 * second compares a plain build with one whose stop is set too far off to be reached. Both use one
 * rig, so its scratch is carried over from build to build.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include <tbb/task_arena.h>

#include "geo/wire/build_poly_wire.h"
#include "geo/wire/wire_rig.h"
#include "support/stop_requests.h"

namespace zv::geo::wire {
namespace {

using test::WireRig;

// A stop source that never asks and counts its polls.
struct CountedPolls {
    // Polling is const and may come from several worker threads, hence the mutable atomic. Relaxed
    // order is enough because only the total is read, after the build has returned.
    bool cookInterrupted() const {
        polls.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    mutable std::atomic<int64_t> polls{0};
};

// One zigzag polyline of 40,000 points and twenty short ones beside it.
void buildWires(WireRig& rig) {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int64_t>> wires(21);
    // The long wire has 39,999 edges, its odd points raised by 0.02. The short ones have points of
    // their own at heights 1 to 20, so no two wires share an edge.
    for (int k = 0; k < 40000; ++k) {
        wires[0].push_back(static_cast<int64_t>(points.size()));
        points.push_back({0.01 * k, k % 2 ? 0.02 : 0.0, 0});
    }
    for (int w = 1; w <= 20; ++w) {
        for (int k = 0; k < 3; ++k) {
            wires[static_cast<std::size_t>(w)].push_back(static_cast<int64_t>(points.size()));
            points.push_back({0.1 * k, static_cast<double>(w), 0.05 * k});
        }
    }
    rig.polylines(points, wires);
}

TEST(WireStop, EveryLookOfTheBuildStopsIt) {
    WireRig rig;
    buildWires(rig);
    // On one thread the blocks of points, and so the looks, are the same
    // from one build to the next.
    tbb::task_arena arena(1);
    const CountedPolls counted;
    rig.settings.stop = CookStop(&counted);
    Detail plain(&rig.strings);
    // The assertion leaves only the lambda when it fails; the checks below still run.
    arena.execute([&] { ASSERT_EQ(buildPolyWire(plain, rig.input(), nullptr, rig.s), WireResult::Done); });
    const int64_t looks = counted.polls.load();
    // Also keeps the step of the loop, looks / 10, from being zero, which would make it endless.
    ASSERT_GT(looks, 20);
    // Each count stays below the number of looks, so the stop has to come before the build ends.
    // With 25 looks the step is 2 and the counts are 0, 2, 4 up to 24.
    for (int64_t polls = 0; polls < looks; polls += looks / 10) {
        const zv::test::StopAfterPolls asked(polls);
        // The settings refer to a source that lives for one pass only, so each pass puts in its
        // own before it builds.
        rig.settings.stop = asked.stop();
        Detail out(&rig.strings);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] {
            arena.execute([&] { buildPolyWire(out, rig.input(), nullptr, rig.s); });
        })) << polls;
    }
}

TEST(WireStop, AStopThatNeverComesChangesNothing) {
    WireRig rig;
    buildWires(rig);
    Detail plain(&rig.strings);
    ASSERT_EQ(buildPolyWire(plain, rig.input(), nullptr, rig.s), WireResult::Done);
    const zv::test::StopAfterPolls never(int64_t{1} << 40);
    rig.settings.stop = never.stop();
    Detail watched(&rig.strings);
    ASSERT_EQ(buildPolyWire(watched, rig.input(), nullptr, rig.s), WireResult::Done);
    // The counts are compared first, since the loops below index both results by the sizes of the
    // plain one. Positions must match exactly, without a tolerance.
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
}

}  // namespace
}  // namespace zv::geo::wire
