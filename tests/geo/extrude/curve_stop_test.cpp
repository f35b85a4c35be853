/*
 * Checks that a curve extrusion cook gives way to a stop request wherever it polls for one, and
 * that polling leaves the result as it was. The rig holds one long curve and its settings. The
 * first test counts the polls of a full cook and repeats the cook with stops spread over that
 * count; the second compares a watched cook with a plain one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include <tbb/task_arena.h>

#include "geo/extrude/curve_path.h"
#include "geo/extrude/extrude_rig.h"
#include "support/stop_requests.h"

namespace zv::geo::extrude::test {
namespace {

// A stop source that never asks and counts its polls.
struct CountedPolls {
    bool cookInterrupted() const {
        // Worker threads may poll at once, so the count is atomic; relaxed order is enough, as the
        // count guards no other data and is read after the cook has returned.
        polls.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    mutable std::atomic<int64_t> polls{0};
};

// One zigzag polyline of 40,000 points with an edge group along its start,
// extruded in three divisions with every seam group asked for.
struct LongCurveRig : Rig {
    LongCurveRig() {
        Points points;
        Polygons curve(1);
        for (int k = 0; k < 40000; ++k) {
            curve[0].push_back(k);
            // Odd points are raised, so point 3 lies at (0.03, 0.02, 0) and the curve bends at
            // every inner point.
            points.push_back({0.01 * k, k % 2 ? 0.02 : 0.0, 0});
        }
        setPolygons(input, points, curve, false);
        EdgeGroup* seam = input.edgeGroups.create("seam", false);
        for (int64_t k = 0; k < 2000; ++k) {
            seam->add(k, k + 1);
        }
        s.curvePrims.assign(1, 0);
        cs.distance = 0.5;
        cs.divisions = 3;
        cs.outputFront = true;
        cs.outputSide = true;
        cs.copyEdgeGroups = true;
        cs.thicknessProfile = [](double) {
            return 1.0;
        };
        cs.twistProfile = [](double) {
            return 0.0;
        };
        for (GroupRequest* g : {&cs.frontGroup, &cs.backGroup, &cs.frontSeamGroup, &cs.backSeamGroup}) {
            g->on = true;
        }
        cs.frontGroup.name = "front";
        cs.backGroup.name = "back";
        cs.frontSeamGroup.name = "frontseam";
        cs.backSeamGroup.name = "backseam";
    }

    FacePathResult cook() { return cookCurves(output, input, cs, s, message); }

    CurveSettings cs;
};

TEST(CurveExtrudeStop, EveryLookOfTheCookStopsIt) {
    LongCurveRig rig;
    // On one thread the stretches of curves, and so the looks, are the same
    // from one cook to the next.
    tbb::task_arena arena(1);
    const CountedPolls counted;
    rig.cs.stop = CookStop(&counted);
    arena.execute([&] { ASSERT_EQ(rig.cook(), FacePathResult::Done); });
    const int64_t looks = counted.polls.load();
    ASSERT_GT(looks, 20);
    // More than 20 looks make the step at least 2, so the loop advances: 25 looks give stops at 0,
    // 2, up to 24, each below the count so that the cook must meet it. Each round starts with the
    // output and scratch the last cook left.
    for (int64_t polls = 0; polls < looks; polls += looks / 10) {
        const zv::test::StopAfterPolls asked(polls);
        rig.cs.stop = asked.stop();
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { arena.execute([&] { rig.cook(); }); })) << polls;
    }
}

TEST(CurveExtrudeStop, AStopThatNeverComesChangesNothing) {
    LongCurveRig plain;
    ASSERT_EQ(plain.cook(), FacePathResult::Done);
    LongCurveRig watched;
    const zv::test::StopAfterPolls never(int64_t{1} << 40);
    watched.cs.stop = never.stop();
    ASSERT_EQ(watched.cook(), FacePathResult::Done);
    const Detail& a = plain.output;
    const Detail& b = watched.output;
    ASSERT_EQ(b.pointCount(), a.pointCount());
    ASSERT_EQ(b.vertexCount(), a.vertexCount());
    ASSERT_EQ(b.primitiveCount(), a.primitiveCount());
    for (int64_t p = 0; p < a.pointCount(); ++p) {
        for (int c = 0; c < 3; ++c) {
            // Equality is exact although these cooks are not held to one thread, so positions may
            // not depend on how the work is split.
            ASSERT_EQ(b.P()->getAsDouble(p, c), a.P()->getAsDouble(p, c)) << p;
        }
    }
    for (int64_t v = 0; v < a.vertexCount(); ++v) {
        ASSERT_EQ(b.vertexPoint.get(v, 0), a.vertexPoint.get(v, 0)) << v;
    }
    for (const char* name : {"seam", "front", "back", "frontseam", "backseam"}) {
        ASSERT_TRUE(a.edgeGroups.find(name)) << name;
        ASSERT_TRUE(b.edgeGroups.find(name)) << name;
        std::vector<std::pair<int64_t, int64_t>> ea;
        std::vector<std::pair<int64_t, int64_t>> eb;
        a.edgeGroups.find(name)->forEachEdge([&](int64_t x, int64_t y) { ea.emplace_back(x, y); });
        b.edgeGroups.find(name)->forEachEdge([&](int64_t x, int64_t y) { eb.emplace_back(x, y); });
        // Pairs are compared in visiting order, so the same edges in another order fail too.
        EXPECT_EQ(eb, ea) << name;
    }
}

}  // namespace
}  // namespace zv::geo::extrude::test
