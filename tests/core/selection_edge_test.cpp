/*
 * Checks how edge patterns turn into ordered lists of point pairs, and how the edges of a detail
 * are walked. The pattern tests use the shared scene; the walk tests build small details by hand,
 * where repeated, degenerate and closing edges can be placed exactly. Results are compared as
 * sequences, so both the order of the edges and the direction of each pair count.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/detail.h"
#include "core/edge_group.h"
#include "core/edge_selection.h"
#include "core/edge_selection_path.h"
#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "selection_test_support.h"
#include "support/stop_requests.h"

namespace zv::geo {
namespace {

using selection_testing::addPrimitive;
using selection_testing::Edges;
using selection_testing::edgesOf;
using selection_testing::SceneTest;

// Every edge of the scene in walk order; {2,3} of primitive 2 is a repeat.
const Edges kAllEdges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {3, 7}, {7, 2}};

// Matches pairs exactly, direction included: leaving out {5, 4} would remove nothing, because the
// walk lists that edge as {4, 5}.
Edges allBut(const Edges& left) {
    Edges r;
    for (const auto& e : kAllEdges) {
        if (std::find(left.begin(), left.end(), e) == left.end()) {
            r.push_back(e);
        }
    }
    return r;
}

struct EdgeCase {
    std::string_view pattern;
    Edges expected;
};

class SelectionEdgeTest : public SceneTest {
protected:
    // Failure is never expected here: even a token such as "@x" must return true and just select
    // nothing.
    Edges select(std::string_view pattern, PatternScratch* scratch = nullptr) {
        EdgeGroup out(&strings, "out", false);
        EXPECT_TRUE(parseEdgePattern(detail, pattern, out, nullptr, scratch));
        return edgesOf(out);
    }
};

TEST_F(SelectionEdgeTest, SelectsEdgesByPathNameAndPrefix) {
    // A path keeps the direction it is written in, so "p2-1-0" gives {2,1},{1,0}, while lookup and
    // removal ignore direction: "p0-1 p1-0" adds one edge and "!seam*" drops {4,5} although the
    // group holds {5,4}. A number too large to represent is passed over, so
    // "p0-99999999999999999999-1" still joins 0 and 1, but 99 is an ordinary number without a
    // point and breaks the path. "p5" has no dash and is looked up as a name.
    const std::vector<EdgeCase> cases = {
        {"", kAllEdges},
        {" \t\n", kAllEdges},
        {"*", kAllEdges},
        {"p0-1-2", {{0, 1}, {1, 2}}},
        {"p2-1-0", {{2, 1}, {1, 0}}},
        {"p0-2", {}},
        {"p3-0", {{3, 0}}},
        {"p5-4", {{5, 4}}},
        {"p6-4", {}},
        {"p2-3", {{2, 3}}},
        {"p3-7-2", {{3, 7}, {7, 2}}},
        {"p0-1 p1-0", {{0, 1}}},
        {"p00-01", {{0, 1}}},
        {"p0-99999999999999999999-1", {{0, 1}}},
        {"p99999999999999999999-0-1", {{0, 1}}},
        {"p0-99-1", {}},
        {"p8-8", {}},
        {"p9-0", {}},
        {"!p0-1", allBut({{0, 1}})},
        {"* ^p0-1", allBut({{0, 1}})},
        {"^p0-1", {}},
        {"^!p0-1", {}},
        {"* ^!p0-1", kAllEdges},
        {"!p0-1 p0-1",
         [] {
             // The complement comes first and the named edge is then appended, so it moves from
             // the front of the walk order to the end.
             Edges e = allBut({{0, 1}});
             e.push_back({0, 1});
             return e;
         }()},
        {"seam*", {{5, 4}, {1, 2}, {0, 1}}},
        {"seamB seamA", {{1, 2}, {0, 1}, {5, 4}}},
        {"!seam*", allBut({{4, 5}, {1, 2}, {0, 1}})},
        {"hiddenEdges", {}},
        {"hidden*", {}},
        {"5", {}},
        {"@x", {}},
        {"P0-1", {}},
        {"p5", {{5, 6}}},
        {"p1--2", {}},
        {"p1-2-", {}},
        {"p-1-2", {}},
        {"* ^seamA ^p7-2", allBut({{4, 5}, {7, 2}})},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(select(c.pattern), c.expected);
    }
}

TEST_F(SelectionEdgeTest, ReplacesOutAndNeverWritesTheError) {
    EdgeGroup out(&strings, "out", false);
    // Two edges that the pattern does not name: a parse that merely added to the group would leave
    // three.
    out.add(8, 9);
    out.add(0, 1);
    TrackedString error("earlier");
    EXPECT_TRUE(parseEdgePattern(detail, "p1-2 @x", out, &error, nullptr));
    EXPECT_EQ(edgesOf(out), (Edges{{1, 2}}));
    EXPECT_EQ(std::string_view(error), "earlier");
}

TEST_F(SelectionEdgeTest, ScratchReuseDoesNotChangeResults) {
    PatternScratch scratch;
    // The second round starts with whatever the last pattern of the first one left in the scratch.
    for (int round = 0; round < 2; ++round) {
        for (const std::string_view pattern : {"!p0-1", "seam* p3-7", "* ^seamB", "p2-3 !seamA", "p5"}) {
            SCOPED_TRACE(pattern);
            EXPECT_EQ(select(pattern, &scratch), select(pattern));
        }
    }
}

class SelectionAllEdgesTest : public ::testing::Test {
protected:
    StringsTable strings;
    Detail detail{&strings};
};

TEST_F(SelectionAllEdgesTest, ListsEachEdgeOnceInWalkOrder) {
    // The first primitive gives {0,1}, and its closing edge 1-0 is a repeat. The second starts
    // with the same edge again and adds {0,2} and the closing {2,1}. One vertex or none gives no
    // edge. In the last, 4-4 joins a point to itself and is skipped, and 4-5 is already there.
    detail.setPointCount(6);
    addPrimitive(detail, {0, 1}, true);
    addPrimitive(detail, {1, 0, 2}, true);
    addPrimitive(detail, {3}, true);
    addPrimitive(detail, {}, false);
    addPrimitive(detail, {4, 4, 5}, false);
    EdgeGroup group(&strings, "all", false);
    // Present before the walk: addAllEdges adds to the group instead of replacing it, and keeps
    // the stored direction when it meets 4-5.
    group.add(5, 4);
    addAllEdges(detail, group);
    EXPECT_EQ(edgesOf(group), (Edges{{5, 4}, {0, 1}, {0, 2}, {2, 1}}));
}

// An open polyline of 200,000 points: the stop is looked at between runs of
// edges, three times here. A stop fails the walk; one never requested
// lists every edge.
TEST_F(SelectionAllEdgesTest, StopsBetweenRunsOfEdges) {
    constexpr int64_t kPoints = 200000;
    detail.setPointCount(kPoints);
    detail.setVertexAndPrimitiveCounts(kPoints, 1);
    // Vertex p uses point p, so no edge repeats and the full walk must count exactly 199,999.
    for (int64_t p = 0; p < kPoints; ++p) {
        detail.setVertexPoint(p, p);
    }
    detail.setPrimitive(0, 0, static_cast<int32_t>(kPoints), false);
    // 0 stops at the first look and 2 at the last of the three.
    for (const int64_t polls : {0, 2}) {
        const test::StopAfterPolls asked(polls);
        EdgeGroup group(&strings, "all", false);
        EXPECT_TRUE(test::stopsInterrupted([&] { addAllEdges(detail, group, asked.stop()); })) << polls;
    }
    const test::StopAfterPolls never(1 << 30);
    EdgeGroup group(&strings, "all", false);
    addAllEdges(detail, group, never.stop());
    EXPECT_EQ(group.count(), kPoints - 1);
}

TEST_F(SelectionAllEdgesTest, ClosedTwoVertexPrimitiveHasOneEdge) {
    detail.setPointCount(2);
    // The path reports the edge as written, {0,1}; the walk reports it as the primitive runs,
    // {1,0}. The closing edge back must not count as a second one.
    addPrimitive(detail, {1, 0}, true);
    EdgeGroup out(&strings, "out", false);
    EXPECT_TRUE(parseEdgePattern(detail, "p0-1", out, nullptr, nullptr));
    EXPECT_EQ(edgesOf(out), (Edges{{0, 1}}));
    EXPECT_TRUE(parseEdgePattern(detail, "*", out, nullptr, nullptr));
    EXPECT_EQ(edgesOf(out), (Edges{{1, 0}}));
}

TEST_F(SelectionAllEdgesTest, NoPrimitivesGiveNoEdges) {
    detail.setPointCount(4);
    EdgeGroup out(&strings, "out", false);
    // Even the complement is empty, since it is taken from the edges of the detail. The same group
    // serves all four patterns.
    for (const std::string_view pattern : {"", "*", "!p0-1", "p0-1"}) {
        SCOPED_TRACE(pattern);
        EXPECT_TRUE(parseEdgePattern(detail, pattern, out, nullptr, nullptr));
        EXPECT_EQ(out.count(), 0);
    }
}

TEST(SelectionPointPathTest, RecognisesPointPaths) {
    struct Case {
        std::string_view body;
        bool path;
    };
    // A path is a lower-case p followed by at least two numbers with single dashes between them.
    // Nothing is trimmed, so the trailing space in "p1-2 " is enough to refuse it.
    const std::vector<Case> cases = {
        {"p0-1", true},   {"p3-7-8", true}, {"p12-345", true}, {"p5", false},   {"p1--2", false},
        {"p1-2-", false}, {"P1-2", false},  {"p-1-2", false},  {"p1-a", false}, {"p", false},
        {"p1-", false},   {"0-1", false},   {"p1-2 ", false},  {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(isPointPath(c.body), c.path);
    }
}

}  // namespace
}  // namespace zv::geo
