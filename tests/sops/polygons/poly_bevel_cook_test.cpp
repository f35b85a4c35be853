/*
 * Cooks a PolyBevel node under conditions that try its handling of state rather than the exact
 * shape of a bevel. The node keeps buffers and its last output between cooks, so many tests cook,
 * copy the output into a separate detail, change something and cook again. They cover missing
 * input, rejected settings, released and reused buffers, memory accounting and thread count. The
 * fixture supplies two quads that share an edge; tests that need more replace the source geometry
 * before cooking.
 */
#include <gtest/gtest.h>

#include <tbb/global_control.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "sops/polygons/poly_bevel.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using sop_test::cookFailure;
using sop_test::setParm;
using sop_test::setText;

class PolyBevelCookTest : public testing::Test {
protected:
    PolyBevelCookTest() {
        // A unit square of two quads.
        sop_test::setPolylines(*source.output(),
                               {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}},
                               {{0, 1, 4, 3}, {1, 2, 5, 4}}, true);
        bevel.connect(0, &source, 0);
    }

    // The source and the node hold this table's address, so it has to be declared before them.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    PolyBevel bevel{1, TrackedString("polybevel1"), &strings, 0};
};

TEST_F(PolyBevelCookTest, WithoutUsableInputTheOutputIsEmptied) {
    // Geometry is planted in the output first; otherwise an output that was empty all along would
    // pass. The test does this once for an input without geometry and once for no input at all.
    sop_test::setPolylines(*bevel.output(), {{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
    source.setHasGeometry(false);
    EXPECT_EQ(cookFailure(bevel), "Not enough sources specified.");
    EXPECT_EQ(bevel.outputGeo(0)->pointCount(), 0);
    EXPECT_EQ(bevel.outputGeo(0)->primitiveCount(), 0);
    bevel.disconnectAll();
    sop_test::setPolylines(*bevel.output(), {{0, 0, 0}}, {});
    EXPECT_EQ(cookFailure(bevel), "Not enough sources specified.");
    EXPECT_EQ(bevel.outputGeo(0)->pointCount(), 0);
    // Neither failed attempt may count as a cook.
    EXPECT_EQ(bevel.cookCount(), 0);
}

TEST_F(PolyBevelCookTest, ARejectedGroupPatternCarriesItsText) {
    // Each of these group types must reject the pattern with the same message, including the text
    // the user typed.
    for (const int type : {0, 1, 3}) {
        setParm(bevel, "grouptype", 0, type);
        setText(bevel, "group", "@bad");
        EXPECT_EQ(cookFailure(bevel), "Unsupported group pattern: @bad") << type;
    }
}

TEST_F(PolyBevelCookTest, AnOutputBeyondThirtyTwoBitIndicesFailsAndKeepsTheOutput) {
    setParm(bevel, "offset", 0, 0.1);
    ASSERT_EQ(cookFailure(bevel), "no failure");
    // The copy must be a detail of its own, since the node's output is what the next cook would
    // overwrite.
    geo::Detail before(&strings);
    before = *bevel.outputGeo(0);
    // The value itself fits a 32-bit int, but the output does not: one strip of 2,000,000,000
    // quads already needs 8,000,000,000 vertices.
    setParm(bevel, "divisions", 0, 2000000000);
    EXPECT_EQ(cookFailure(bevel), "Too many elements to bevel.");
    sop_test::expectSameGeometry(*bevel.outputGeo(0), before, 0);
    // Still 1 from the first cook, as the failed one is not counted.
    EXPECT_EQ(bevel.cookCount(), 1);
}

TEST_F(PolyBevelCookTest, ACookAfterReleasingTheBuffersGivesTheSameOutput) {
    setParm(bevel, "offset", 0, 0.2);
    setParm(bevel, "divisions", 0, 3);
    ASSERT_EQ(cookFailure(bevel), "no failure");
    geo::Detail first(&strings);
    first = *bevel.outputGeo(0);
    bevel.releaseCookBuffers();
    ASSERT_EQ(cookFailure(bevel), "no failure");
    sop_test::expectSameGeometry(*bevel.outputGeo(0), first, 0);
    // The input has 2 primitives, so more than 2 shows that the bevel did something and that two
    // untouched copies were not compared.
    EXPECT_GT(first.primitiveCount(), 2);
}

// One node cooked again and again with its buffers kept, through edge,
// primitive and point bevels and back, gives each time what a new node gives.
TEST_F(PolyBevelCookTest, RepeatedCooksWithTheBuffersKeptGiveWhatANewNodeGives) {
    const struct {
        int type;
        const char* group;
    } cases[] = {{2, ""}, {2, "p1-4"}, {0, "0"}, {1, "1 4"}, {2, ""}, {2, ""}, {0, ""}, {2, "p1-4"}};
    setParm(bevel, "offset", 0, 0.2);
    setParm(bevel, "divisions", 0, 2);
    for (const auto& c : cases) {
        setParm(bevel, "grouptype", 0, c.type);
        setText(bevel, "group", c.group);
        ASSERT_EQ(cookFailure(bevel), "no failure") << c.type << " " << c.group;
        // Built inside the loop so that its buffers hold nothing from an earlier case.
        PolyBevel fresh{2, TrackedString("polybevel2"), &strings, 0};
        fresh.connect(0, &source, 0);
        setParm(fresh, "offset", 0, 0.2);
        setParm(fresh, "divisions", 0, 2);
        setParm(fresh, "grouptype", 0, c.type);
        setText(fresh, "group", c.group);
        ASSERT_EQ(cookFailure(fresh), "no failure");
        SCOPED_TRACE(testing::Message() << c.type << " " << c.group);
        sop_test::expectSameGeometry(*bevel.outputGeo(0), *fresh.outputGeo(0), 0);
        EXPECT_GT(bevel.outputGeo(0)->primitiveCount(), 2);
    }
}

// A point bevel at the centre of a 3 x 3 grid leaves a surface whose only
// unpaired edges are the grid's 8 border edges.
TEST_F(PolyBevelCookTest, APointBevelLeavesAConsistentSurface) {
    std::vector<std::array<double, 3>> points;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The centre is raised to 0.5 so that the bevelled corner is not flat.
            points.push_back({static_cast<double>(c), static_cast<double>(r), r == 1 && c == 1 ? 0.5 : 0.0});
        }
    }
    sop_test::setPolylines(*source.output(), points, {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}, {4, 5, 8, 7}},
                           true);
    setParm(bevel, "grouptype", 0, 1);
    setText(bevel, "group", "4");
    setParm(bevel, "offset", 0, 0.3);
    for (const int divisions : {1, 2, 3}) {
        setParm(bevel, "divisions", 0, divisions);
        ASSERT_EQ(cookFailure(bevel), "no failure");
        const auto edges = sop_test::directedEdges(*bevel.outputGeo(0));
        int unpaired = 0;
        for (const auto& [edge, count] : edges) {
            // Two polygons that run along an edge in the same direction would give a count of 2,
            // which means their windings disagree.
            EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
            // An edge is paired when its reverse is also present. The bevel cuts the four edges at
            // the centre and leaves the border whole, so 8 stay unpaired for each number of
            // divisions.
            unpaired += edges.count({edge.second, edge.first}) ? 0 : 1;
        }
        EXPECT_EQ(unpaired, 8) << "divisions " << divisions;
    }
}

TEST_F(PolyBevelCookTest, ZeroDivisionsActAsOne) {
    setParm(bevel, "offset", 0, 0.1);
    setParm(bevel, "divisions", 0, 1);
    ASSERT_EQ(cookFailure(bevel), "no failure");
    geo::Detail one(&strings);
    one = *bevel.outputGeo(0);
    setParm(bevel, "divisions", 0, 0);
    ASSERT_EQ(cookFailure(bevel), "no failure");
    sop_test::expectSameGeometry(*bevel.outputGeo(0), one, 0);
}

// The node keeps the text of its last failure; everything else of a cook goes.
TEST_F(PolyBevelCookTest, ReleasingTheBuffersReturnsTheirMemory) {
    // This cook comes before the measurement so that what the node keeps for good is already part
    // of the baseline.
    const std::string first = cookFailure(bevel);
    bevel.releaseCookBuffers();
    const uint64_t before = MemoryTracker::liveBytes();
    EXPECT_EQ(cookFailure(bevel), first);
    // Shows that a cook does hold tracked memory; without it the equality below could pass with
    // nothing to release.
    EXPECT_GT(MemoryTracker::liveBytes(), before);
    bevel.releaseCookBuffers();
    EXPECT_EQ(MemoryTracker::liveBytes(), before);
}

// A grid of 6,561 points is bevelled in runs of points and in parallel
// stages: one thread gives the output all cores give, with offsets short of
// the pinch and past it under each stop mode, with sliding, and for points.
TEST_F(PolyBevelCookTest, OneThreadGivesTheOutputOfAllCores) {
    sop_test::setQuadGrid(*source.output(), 80, 80);
    struct Case {
        int groupType;
        double offset;
        int divisions;
        int limit;
        int sliding;
    };
    const Case cases[] = {
        {2, 0.2, 1, 1, 0}, {2, 0.7, 3, 1, 0}, {2, 0.7, 2, 2, 1}, {2, 0.7, 1, 0, 2}, {1, 0.3, 2, 1, 0},
    };
    for (const Case& c : cases) {
        setParm(bevel, "grouptype", 0, c.groupType);
        setParm(bevel, "offset", 0, c.offset);
        setParm(bevel, "divisions", 0, c.divisions);
        setParm(bevel, "limit", 0, c.limit);
        setParm(bevel, "sliding", 0, c.sliding);
        geo::Detail single(&strings);
        {
            // The limit lasts until the end of this block, so the next cook runs with the normal
            // number of threads.
            const tbb::global_control one(tbb::global_control::max_allowed_parallelism, 1);
            ASSERT_EQ(cookFailure(bevel), "no failure");
            // Copied out because the cook that follows writes to the same output.
            single = *bevel.outputGeo(0);
        }
        ASSERT_EQ(cookFailure(bevel), "no failure");
        // The input has 80 * 80 = 6400 quads, so a larger count shows that the bevel took effect.
        EXPECT_GT(single.primitiveCount(), 6400);
        sop_test::expectSameGeometry(*bevel.outputGeo(0), single, 0);
    }
}

}  // namespace
}  // namespace zv
