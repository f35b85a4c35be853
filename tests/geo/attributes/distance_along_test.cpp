/*
 * Checks distances written from a set of start points to a point attribute, with an optional mask
 * derived from them. A short polyline with known spacing gives values that can be worked out by
 * hand, and a larger grid shows that the metrics can be interrupted. Each case sizes the start
 * group to the point count, adds its start, then passes the mesh, domain, settings and scratch to
 * one call that writes the attributes.
 */
#include "geo/attributes/distance_along.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/strings_table.h"
#include "geo/generators/grid.h"
#include "support/detail_digest.h"
#include "support/stop_requests.h"

namespace zv::geo::attributes {
namespace {

// Four points along x at 0, 1, 3, 6 joined by one open polyline.
void buildLine(Detail& d) {
    // Uneven gaps of 1, 2 and 3 keep a length along edges distinct from a count of edges: point 2
    // is two edges from point 0 but at distance 3.
    const double xs[] = {0, 1, 3, 6};
    d.setPointCount(4);
    d.setVertexAndPrimitiveCounts(4, 1);
    for (int64_t i = 0; i < 4; ++i) {
        d.P()->setFromDouble(i, 0, xs[i]);
        d.setVertexPoint(i, i);
    }
    d.setPrimitive(0, 0, 4, false);
}

double pointValue(const Detail& d, const char* name, int64_t p) {
    const Attribute* a = d.findAttribute(AttributeOwner::Point, name);
    // EXPECT rather than ASSERT, which cannot be used in a function returning a value. The -1
    // returned for a missing attribute cannot be mistaken for a distance.
    EXPECT_NE(a, nullptr) << name;
    return a ? a->getAsDouble(p, 0) : -1;
}

TEST(DistanceAlong, EdgeDistancesAndTheirMask) {
    StringsTable strings;
    Detail d(&strings);
    buildLine(d);
    DistanceScratch s;
    s.starts.resize(4);
    s.starts.clear();
    s.starts.add(0);
    // No point is added to the domain; with true passed to the call below, points 2 and 3 still
    // get their distances.
    ElementGroup domain(nullptr, {}, AttributeOwner::Point, 4, false, true);
    DistanceSettings settings;
    settings.metric = kDistanceEdges;
    // Not usable as an attribute name, since it starts with a digit; the distances are read back
    // from "__dist".
    settings.distanceName = "2bad";
    settings.writeMask = true;
    settings.maskName = "mask";
    settings.radius = 4;
    // Receives distance over radius, held to at most 1: point 1 gives 1 - 1/4 = 0.75, and point 3,
    // at 6 / 4, gives 0 and not -0.5.
    settings.remap = [](double t) {
        return 1 - t;
    };
    writeDistances(d, domain, true, settings, s);
    EXPECT_EQ(pointValue(d, "__dist", 2), 3);
    EXPECT_EQ(pointValue(d, "__dist", 3), 6);
    EXPECT_EQ(pointValue(d, "mask", 1), 0.75);
    EXPECT_EQ(pointValue(d, "mask", 3), 0);

    // The largest distance, 6, now replaces the radius of 4, so point 2 gets 1 - 3/6 = 0.5 where
    // the fixed radius would give 0.25.
    settings.radiusFromMaximum = true;
    writeDistances(d, domain, true, settings, s);
    EXPECT_EQ(pointValue(d, "mask", 2), 0.5);
}

TEST(DistanceAlong, PointsOutsideTheDomainGetZero) {
    StringsTable strings;
    Detail d(&strings);
    buildLine(d);
    DistanceScratch s;
    s.starts.resize(4);
    s.starts.clear();
    s.starts.add(3);
    ElementGroup domain(nullptr, {}, AttributeOwner::Point, 4, false, true);
    domain.add(2);
    domain.add(3);
    DistanceSettings settings;
    settings.metric = kDistanceSurface;
    settings.distanceName = "dist";
    // With false the domain counts: point 2 is 6 - 3 = 3 from the start, while point 0 gets 0, the
    // same value a start point has.
    writeDistances(d, domain, false, settings, s);
    EXPECT_EQ(pointValue(d, "dist", 2), 3);
    EXPECT_EQ(pointValue(d, "dist", 0), 0);
}

// Every metric on a grid of 10,000 points looks at the stop along its
// passes: a stop asked at once or at a later look ends it, and one that
// never comes leaves the distances as they are without a stop.
TEST(DistanceAlong, EachMetricStopsAndANeverStopChangesNothing) {
    StringsTable strings;
    Detail grid(&strings);
    generators::GridShape shape;
    shape.rows = 100;
    shape.cols = 100;
    generators::buildGrid(grid, shape, nullptr);
    const auto run = [&](int64_t metric, const CookStop& stop) {
        Detail d(&strings);
        // Each run works on its own copy, so an interrupted one cannot leave partial results for
        // the next.
        d = grid;
        DistanceScratch s;
        s.starts.resize(d.pointCount());
        s.starts.clear();
        s.starts.add(0);
        ElementGroup domain(nullptr, {}, AttributeOwner::Point, d.pointCount(), false, true);
        DistanceSettings settings;
        settings.metric = metric;
        settings.distanceName = "dist";
        settings.stop = stop;
        writeDistances(d, domain, true, settings, s);
        return test::digestOf(d);
    };
    for (const int64_t metric : {kDistanceEdges, kDistanceSurface, kDistanceHeat}) {
        SCOPED_TRACE(metric);
        for (const int64_t polls : {0, 2}) {
            const test::StopAfterPolls asked(polls);
            EXPECT_TRUE(test::stopsInterrupted([&] { run(metric, asked.stop()); })) << polls;
        }
        const test::StopAfterPolls never(1 << 30);
        EXPECT_EQ(run(metric, never.stop()), run(metric, CookStop()));
    }
}

}  // namespace
}  // namespace zv::geo::attributes
