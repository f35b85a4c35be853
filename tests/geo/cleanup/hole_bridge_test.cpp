/*
 * Checks the single polygon that bridgeLoops makes from an outline and its holes. The bridge
 * helper writes the loops into the scratch, outline first, closes each with endLoop and its
 * direction flag, then runs bridgeLoops and copies the polygon out. beginLoops has to come first,
 * because the scratch lives as long as the fixture and serves many calls in one test. The cases
 * fix which hole is attached where, the choice among equal distances, stopping, and holes without
 * finite distances.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/cleanup/hole_bridge.h"
#include "support/stop_requests.h"

namespace zv::geo::cleanup {
namespace {

using Positions = std::vector<std::array<double, 3>>;
using Loops = std::vector<std::vector<int32_t>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Outline 0..3, the square of side 10; hole 4..7 near outline vertex 1
// (nearest pair 1 and 5); hole 8..11 nearer to vertex 1 still; triangle
// 12..14 nearest to vertex 4 of the first hole.
const Positions kScene = {{0, 0, 0},   {10, 0, 0},    {10, 10, 0}, {0, 10, 0},      {8, 1, 0},
                          {9, 1, 0},   {9, 2, 0},     {8, 2, 0},   {10.5, -0.5, 0}, {11, -0.5, 0},
                          {11, -1, 0}, {10.5, -1, 0}, {7.5, 1, 0}, {7, 1, 0},       {7.5, 1.5, 0}};

class HoleBridgeTest : public testing::Test {
public:
    HoleBridgeTest() : detail(&strings) {}

    // Vertex i is point i.
    void setPositions(const Positions& positions) {
        const auto n = static_cast<int64_t>(positions.size());
        detail.setPointCount(n);
        detail.setVertexAndPrimitiveCounts(n, 0);
        for (int64_t i = 0; i < n; ++i) {
            detail.setVertexPoint(i, i);
            for (int64_t k = 0; k < 3; ++k) {
                detail.P()->setFromDouble(i, k, positions[static_cast<size_t>(i)][static_cast<size_t>(k)]);
            }
        }
    }

    std::vector<int32_t> bridge(const Loops& loops, const std::vector<bool>& reverse, bool tie,
                                const CookStop& stop = {}) {
        s.beginLoops();
        for (size_t i = 0; i < loops.size(); ++i) {
            s.loopVertices.insert(s.loopVertices.end(), loops[i].begin(), loops[i].end());
            s.endLoop(i < reverse.size() && reverse[i]);
        }
        bridgeLoops(s, detail, tie, stop);
        return {s.polygon.begin(), s.polygon.end()};
    }

    // Declared before detail, which is constructed with its address: members are built in this
    // order and destroyed in reverse.
    StringsTable strings;
    Detail detail;
    BridgeScratch s;
};

TEST_F(HoleBridgeTest, Sequences) {
    struct Case {
        const char* what;
        Loops loops;
        std::vector<bool> reverse;
        std::vector<int32_t> expected;
    };
    // In the one-hole case the walk leaves the outline at 1, enters the hole at 5, goes round 6,
    // 7, 4 back to 5 and returns to 1. In the last case vertex 5 lies sqrt(2) from vertex 1 while
    // the triangle's nearest vertex 12 lies sqrt(7.25) away, so the hole listed last goes in first
    // and the triangle then hangs from its vertex 4, at distance 0.5.
    const Case cases[] = {
        {"outline alone", {{0, 1, 2, 3}}, {}, {0, 1, 2, 3}},
        {"one hole", {{0, 1, 2, 3}, {4, 5, 6, 7}}, {}, {0, 1, 5, 6, 7, 4, 5, 1, 2, 3}},
        {"one hole walked backwards",
         {{0, 1, 2, 3}, {4, 5, 6, 7}},
         {false, true},
         {0, 1, 5, 4, 7, 6, 5, 1, 2, 3}},
        {"two holes at one outline vertex",
         {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}},
         {},
         {0, 1, 8, 9, 10, 11, 8, 1, 5, 6, 7, 4, 5, 1, 2, 3}},
        {"hole bridged to a hole",
         {{0, 1, 2, 3}, {12, 13, 14}, {4, 5, 6, 7}},
         {},
         {0, 1, 5, 6, 7, 4, 12, 13, 14, 12, 4, 5, 1, 2, 3}},
    };
    setPositions(kScene);
    // No nearest pair in the scene is tied, so both settings must give the same polygon.
    for (const bool tie : {false, true}) {
        for (const Case& c : cases) {
            EXPECT_EQ(bridge(c.loops, c.reverse, tie), c.expected) << c.what << " tie " << tie;
            const size_t holes = c.loops.size() - 1;
            size_t size = c.loops[0].size();
            for (size_t i = 1; i <= holes; ++i) {
                // A hole adds its own vertices and two more, the repeats of the two bridge ends: 4
                // + (4 + 2) = 10 for one square hole.
                size += c.loops[i].size() + 2;
            }
            EXPECT_EQ(s.polygon.size(), size) << c.what;
        }
    }
}

// A hole of three vertices at the centre of a square: every pair lies at the
// same distance.
TEST_F(HoleBridgeTest, Ties) {
    setPositions({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}});
    const Loops loops = {{0, 1, 2, 3}, {4, 5, 6}};
    // Without tie the first pair wins, outline 0 with hole vertex 4; with it the last pair wins, 3
    // with 6. Reversing the hole keeps the pair and changes only the walk, from 6, 4, 5, 6 to 6,
    // 5, 4, 6.
    EXPECT_EQ(bridge(loops, {}, false), (std::vector<int32_t>{0, 4, 5, 6, 4, 0, 1, 2, 3}));
    EXPECT_EQ(bridge(loops, {}, true), (std::vector<int32_t>{0, 1, 2, 3, 6, 4, 5, 6, 3}));
    EXPECT_EQ(bridge(loops, {false, true}, true), (std::vector<int32_t>{0, 1, 2, 3, 6, 5, 4, 6, 3}));
}

// The stop is looked at before every hole is attached: from the first
// poll, or from the second, it fails the bridging; never asked, nothing
// changes.
TEST_F(HoleBridgeTest, StopsBetweenHoles) {
    setPositions(kScene);
    const Loops loops = {{0, 1, 2, 3}, {12, 13, 14}, {4, 5, 6, 7}};
    for (const int64_t polls : {0, 1}) {
        const zv::test::StopAfterPolls asked(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { bridge(loops, {}, true, asked.stop()); })) << polls;
    }
    const zv::test::StopAfterPolls never(1 << 30);
    EXPECT_EQ(bridge(loops, {}, true, never.stop()),
              (std::vector<int32_t>{0, 1, 5, 6, 7, 4, 12, 13, 14, 12, 4, 5, 1, 2, 3}));
}

TEST_F(HoleBridgeTest, HolesOutOfFiniteReachAreLeftOut) {
    for (const double bad : {kNaN, kInf}) {
        Positions positions = kScene;
        positions.push_back({bad, 1, 0});
        positions.push_back({bad, 2, 0});
        positions.push_back({bad, 3, 0});
        setPositions(positions);
        // The unreachable hole is listed before a good one, so leaving it out must not end the
        // bridging of the rest.
        const Loops loops = {{0, 1, 2, 3}, {15, 16, 17}, {4, 5, 6, 7}};
        for (const bool tie : {false, true}) {
            EXPECT_EQ(bridge(loops, {}, tie), (std::vector<int32_t>{0, 1, 5, 6, 7, 4, 5, 1, 2, 3}))
                << bad << " tie " << tie;
        }
    }
}

}  // namespace
}  // namespace zv::geo::cleanup
