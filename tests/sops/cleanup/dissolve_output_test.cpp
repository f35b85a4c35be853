/*
 * Checks the geometry that dissolving writes: faces with holes, open curves, point removal and
 * renumbered edge groups. The first four tests cook the node and read its output. The last one
 * calls the library steps itself, in the order setupLoops, dissolveEdges, buildDissolveOutput, all
 * sharing one scratch that already holds the edges to dissolve.
 */
#include <vector>

#include "geo/cleanup/dissolve_edges.h"
#include "geo/cleanup/dissolve_output.h"
#include "sops/cleanup/dissolve_test_support.h"
#include "support/stop_requests.h"

namespace zv::dissolve_test {
namespace {

// The eight edges between the quads of a 3 x 3 grid without its middle quad.
constexpr const char* kRingEdges = "p1-5 p2-6 p9-13 p10-14 p4-5 p8-9 p6-7 p10-11";

// With 0 the hole is joined to the outline: the walk goes 0 to 2, round 4 5 3 back to 2 and 0,
// then on through 1 7 6, ten vertices for eight points. With 1 the two loops stay separate, the
// inner one running the other way round. With 2 the face is dropped along with its points.
TEST_F(DissolveTest, RingWithAHole) {
    struct Case {
        int bridge;
        Prims expected;
        int64_t points;
    };
    // Outer corners 0 3 15 12 and inner corners 5 6 10 9, renumbered 0 1 6 7
    // and 2 3 5 4 once the unused points are gone.
    const Case cases[] = {
        {0, {{0, 2, 4, 5, 3, 2, 0, 1, 7, 6}}, 8},
        {1, {{0, 1, 7, 6}, {5, 3, 2, 4}}, 8},
        {2, {}, 0},
    };
    for (const Case& c : cases) {
        setGrid(input(), 3, 3, {4});
        setGroup(kRingEdges);
        set("bridge", c.bridge);
        cook();
        EXPECT_EQ(primitives(), c.expected) << c.bridge;
        EXPECT_EQ(out().pointCount(), c.points) << c.bridge;
    }
}

// Dissolving an outline edge opens the face there: without 0-1 the rest runs 1 2 3 0. A second gap
// at 2-3 cuts it into two curves. With curves off the face disappears.
TEST_F(DissolveTest, BoundaryCurves) {
    struct Case {
        const char* what;
        const char* group;
        bool curves;
        Prims expected;
    };
    const Case cases[] = {
        {"one edge, no curves", "p0-1", false, {}},
        {"one edge", "p0-1", true, {{1, 2, 3, 0}}},
        {"two opposite edges", "p0-1 p2-3", true, {{1, 2}, {3, 0}}},
    };
    for (const Case& c : cases) {
        setPoints(input(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        addPrimitive(input(), {0, 1, 2, 3}, true);
        setGroup(c.group);
        set("boundarycurves", c.curves);
        cook();
        EXPECT_EQ(primitives(), c.expected) << c.what;
        EXPECT_EQ(closedFlags(), std::vector<bool>(c.expected.size(), false)) << c.what;
    }
}

TEST_F(DissolveTest, UnusedPoints) {
    setGrid(input(), 2, 1);
    // Adds point 6, which no primitive uses.
    input().setPointCount(7);
    setGroup("p1-4");
    cook();
    // Only 1 and 4, which lost their use in the dissolving, are removed: 7 - 2 = 5. Point 6 was
    // unused before and stays.
    EXPECT_EQ(out().pointCount(), 5);
    EXPECT_EQ(primitives(), (Prims{{0, 1, 3, 2}}));
    set("remunusedpts", 0);
    cook();
    EXPECT_EQ(out().pointCount(), 7);
    EXPECT_EQ(primitives(), (Prims{{0, 2, 5, 3}}));
}

// Points 1 and 5 fall away as inline, so 2-6 becomes 1-4 and 6-7 becomes 4-5 in the group; the
// dissolved 1-5 leaves it.
TEST_F(DissolveTest, DissolvedEdgesLeaveEdgeGroups) {
    setGrid(input(), 3, 1);
    geo::EdgeGroup* seam = input().edgeGroups.create("seam", false);
    seam->add(1, 5);
    seam->add(2, 6);
    seam->add(6, 7);
    setGroup("p1-5");
    cook();
    EXPECT_EQ(primitives(), (Prims{{1, 2, 5, 4}, {0, 1, 4, 3}}));
    const geo::EdgeGroup* group = out().edgeGroups.find("seam");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->count(), 2);
    EXPECT_TRUE(group->contains(1, 4));
    EXPECT_TRUE(group->contains(4, 5));
}

// A 7 x 3 grid without quads 8, 10 and 12, its shared edges dissolved: one
// face with three holes. The bridging looks at the stop before it attaches
// each hole; a stop fails the output, one never requested changes nothing.
TEST_F(DissolveTest, StopsBetweenTheHolesItBridges) {
    namespace gc = geo::cleanup;
    const std::vector<int> holes = {8, 10, 12};
    setGrid(input(), 7, 3, holes);
    const auto present = [&](int i, int j) {
        return i < 7 && j < 3 && std::find(holes.begin(), holes.end(), 7 * j + i) == holes.end();
    };
    gc::DissolveScratch s;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 7; ++i) {
            // The quad's lower left point, with 8 points to a row. Looking only right and up adds
            // each shared edge once: quad 0 gives 1-9 to the right and 8-9 above.
            const int64_t p = 8 * j + i;
            if (present(i, j) && present(i + 1, j)) {
                s.dissolveSet.add(p + 1, p + 9);
            }
            if (present(i, j) && present(i, j + 1)) {
                s.dissolveSet.add(p + 8, p + 9);
            }
        }
    }
    gc::setupLoops(input(), s);
    gc::dissolveEdges(input(), s);
    // Every build reads the same scratch, so a build, even a stopped one, must leave it fit for
    // the next.
    const auto build = [&](const CookStop& stop) {
        geo::Detail result(&strings);
        gc::buildDissolveOutput(result, input(), s, gc::DissolveOutputFlags{}, stop);
        return primitivesOf(result);
    };
    const Prims whole = build({});
    ASSERT_EQ(whole.size(), 1u);
    // Three holes give at least three looks at the stop, so counts up to 2 are reached.
    for (const int64_t polls : {0, 1, 2}) {
        const test::StopAfterPolls asked(polls);
        EXPECT_TRUE(test::stopsInterrupted([&] { build(asked.stop()); })) << polls;
    }
    const test::StopAfterPolls never(1 << 30);
    EXPECT_EQ(build(never.stop()), whole);
}

}  // namespace
}  // namespace zv::dissolve_test
