#include <cmath>
#include <vector>

#include "core/edge_selection.h"
#include "geo/cleanup/dissolve_edges.h"
#include "sops/cleanup/dissolve_test_support.h"
#include "support/stop_requests.h"

namespace zv::dissolve_test {
namespace {

TEST_F(DissolveTest, GridEdges) {
    struct Case {
        const char* what;
        int columns, rows;
        const char* group;
        bool inline_;
        Prims expected;
    };
    const Case cases[] = {
        {"two quads", 2, 1, "p1-4", false, {{0, 1, 2, 5, 4, 3}}},
        {"two quads, inline points", 2, 1, "p1-4", true, {{0, 1, 3, 2}}},
        {"2 x 2 grid", 2, 2, "p1-4 p3-4 p4-5 p4-7", false, {{0, 1, 2, 4, 7, 6, 5, 3}}},
        {"2 x 2 grid, inline points", 2, 2, "p1-4 p3-4 p4-5 p4-7", true, {{0, 1, 3, 2}}},
        {"edge given backwards", 2, 1, "p4-1", true, {{0, 1, 3, 2}}},
    };
    for (const Case& c : cases) {
        setGrid(input(), c.columns, c.rows);
        setGroup(c.group);
        set("reminlinepts", c.inline_);
        cook();
        EXPECT_EQ(primitives(), c.expected) << c.what;
        EXPECT_EQ(closedFlags(), std::vector<bool>(c.expected.size(), true)) << c.what;
    }
}

// Edges that cannot be dissolved remove the faces around them.
TEST_F(DissolveTest, BoundaryAndNonManifoldEdgesStay) {
    struct Case {
        const char* what;
        Prims prims;
        const char* group;
        Prims expected;
    };
    const Case cases[] = {
        {"boundary edge", {{0, 1, 2, 3}, {4, 5, 6}}, "p0-1", {{4, 5, 6}}},
        {"three faces on an edge", {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}, {4, 5, 6}}, "p0-1", {{4, 5, 6}}},
        {"opposite windings", {{0, 1, 2}, {0, 1, 3}, {4, 5, 6}}, "p0-1", {{4, 5, 6}}},
    };
    for (const Case& c : cases) {
        setPoints(input(), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}});
        for (const auto& prim : c.prims) {
            addPrimitive(input(), prim, true);
        }
        setGroup(c.group);
        set("remunusedpts", 0);
        cook();
        EXPECT_EQ(primitives(), c.expected) << c.what;
    }
}

// A polygon bridged to an inner square over 0-4 splits into two loops there.
TEST_F(DissolveTest, SplitIntoOuterAndInnerLoop) {
    setPoints(input(),
              {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}});
    addPrimitive(input(), {0, 4, 7, 6, 5, 4, 0, 1, 2, 3}, true);
    setGroup("p0-4");
    set("bridge", 1);
    cook();
    EXPECT_EQ(primitives(), (Prims{{0, 1, 2, 3}, {4, 7, 6, 5}}));
    set("bridge", 0);
    cook();
    EXPECT_EQ(primitives(), (Prims{{0, 4, 7, 6, 5, 4, 0, 1, 2, 3}}));
}

// Quad A (-1,0) a b (-1,1) and quad B a R0 (1,1) b share a-b; the boundary
// turns at a from A's edge into a-R0.
TEST_F(DissolveTest, InlinePointTolerance) {
    struct Case {
        const char* what;
        double r0x, r0y;
        double coltol;
        size_t vertices;
    };
    const double d44 = 44 * M_PI / 180;
    const double d46 = 46 * M_PI / 180;
    const Case cases[] = {
        {"turn of 44 degrees", std::cos(d44), -std::sin(d44), 45, 4},
        {"turn of 46 degrees", std::cos(d46), -std::sin(d46), 45, 5},
        {"turn back, 179", -0.5, 0, 179, 5},
        {"turn back, 180", -0.5, 0, 180, 4},
        {"coincident neighbour, 89", 0, 0, 89, 5},
        {"coincident neighbour, 90", 0, 0, 90, 4},
        {"straight at 0 degrees", 1, 0, 0, 4},
    };
    for (const Case& c : cases) {
        setPoints(input(), {{-1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 1, 0}, {c.r0x, c.r0y, 0}, {1, 1, 0}});
        addPrimitive(input(), {0, 1, 2, 3}, true);
        addPrimitive(input(), {1, 4, 5, 2}, true);
        setGroup("p1-2");
        set("coltol", c.coltol);
        cook();
        ASSERT_EQ(out().primitiveCount(), 1) << c.what;
        EXPECT_EQ(sop_test::primPoints(out(), 0).size(), c.vertices) << c.what;
    }
}

TEST_F(DissolveTest, DegenerateBridgesAreRemovedOnRequest) {
    // A triangle with a spike out to point 3 and back, dissolved at 0-1 with
    // a second triangle.
    setPoints(input(), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 1, 0}, {1, -1, 0}});
    addPrimitive(input(), {0, 1, 2, 3, 2}, true);
    addPrimitive(input(), {1, 0, 4}, true);
    setGroup("p0-1");
    set("reminlinepts", 0);
    set("remunusedpts", 0);
    cook();
    EXPECT_EQ(primitives(), (Prims{{0, 4, 1, 2, 3, 2}}));
    set("deldegeneratebridges", 1);
    cook();
    EXPECT_EQ(primitives(), (Prims{{0, 4, 1, 2}}));
}

TEST_F(DissolveTest, OpenPolylineIsCutAfterTheUnchangedPrimitives) {
    setPoints(input(),
              {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 5, 0}, {6, 5, 0}, {5, 6, 0}});
    addPrimitive(input(), {0, 1, 2, 3, 4}, false);
    addPrimitive(input(), {5, 6, 7}, true);
    geo::Attribute* id =
        input().addAttribute(geo::AttributeOwner::Primitive, "id", geo::Storage::Int, 1, 0, nullptr);
    id->setFromDouble(0, 0, 7);
    id->setFromDouble(1, 0, 9);
    setGroup("p1-2");
    cook();
    EXPECT_EQ(primitives(), (Prims{{5, 6, 7}, {0, 1}, {2, 3, 4}}));
    EXPECT_EQ(closedFlags(), (std::vector<bool>{true, false, false}));
    const geo::Attribute* outId = out().findAttribute(geo::AttributeOwner::Primitive, "id");
    ASSERT_NE(outId, nullptr);
    EXPECT_EQ(outId->getAsDouble(0, 0), 9);
    EXPECT_EQ(outId->getAsDouble(1, 0), 7);
    EXPECT_EQ(outId->getAsDouble(2, 0), 7);
}

// Every edge of a 60 x 60 grid, quad by quad: each join relabels the loop
// grown over the quads joined so far, some hundred thousand steps in all.
// A stop from the first poll or a later one fails the dissolving; one never
// requested leaves the loops as a run without a stop does.
TEST_F(DissolveTest, StopsWithinTheJoiningOfAGrowingLoop) {
    namespace gc = geo::cleanup;
    setGrid(input(), 60, 60);
    const auto run = [&](gc::DissolveScratch& s, const CookStop& stop) {
        geo::addAllEdges(input(), s.dissolveSet);
        gc::setupLoops(input(), s);
        gc::dissolveEdges(input(), s, stop);
    };
    gc::DissolveScratch whole;
    run(whole, {});
    for (const int64_t polls : {0, 1, 3}) {
        const test::StopAfterPolls asked(polls);
        gc::DissolveScratch s;
        EXPECT_TRUE(test::stopsInterrupted([&] { run(s, asked.stop()); })) << polls;
    }
    const test::StopAfterPolls never(1 << 30);
    gc::DissolveScratch s;
    run(s, never.stop());
    EXPECT_EQ(s.next, whole.next);
    EXPECT_EQ(s.loopId, whole.loopId);
    EXPECT_EQ(s.alive, whole.alive);
    EXPECT_EQ(s.blocked, whole.blocked);
    EXPECT_EQ(s.loopSize, whole.loopSize);
    EXPECT_EQ(s.edgeKeys, whole.edgeKeys);
}

}  // namespace
}  // namespace zv::dissolve_test
