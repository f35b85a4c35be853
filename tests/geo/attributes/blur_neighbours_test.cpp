#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/attributes/blur_neighbours.h"
#include "geo/attributes/blur_scratch.h"
#include "geo/normals/normals_test_geometry.h"
#include "support/stop_requests.h"

namespace zv::geo::attributes {
namespace {

using BlurPoly = normals_test::Prim;

class BlurNeighboursTest : public testing::Test {
public:
    void build(const std::vector<std::array<float, 3>>& points, const std::vector<BlurPoly>& polys) {
        d.clear();
        normals_test::setPositions(d, points);
        normals_test::setPrims(d, polys);
    }

    // Builds for n points (the rest count by default) with every point selected.
    void run(NeighbourSettings settings, int64_t n = -1) {
        s.selection.resize(d.pointCount());
        s.selection.setRange(0, d.pointCount(), true);
        ASSERT_TRUE(buildNeighbourhoods(d, n < 0 ? d.pointCount() : n, settings, s));
    }

    std::vector<int32_t> runOf(int64_t i) const {
        return {s.neighbours.begin() + s.offsets[i], s.neighbours.begin() + s.offsets[i + 1]};
    }
    std::vector<uint8_t> border() const { return {s.border.begin(), s.border.end()}; }
    std::vector<float> mask() const { return {s.mask.begin(), s.mask.end()}; }

    StringsTable strings;
    Detail d{&strings};
    BlurScratch s;
};

// A 3 x 3 grid of points under four quads wound the same way.
std::vector<std::array<float, 3>> gridPoints() {
    std::vector<std::array<float, 3>> points;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            points.push_back({float(x), float(y), 0});
        }
    }
    return points;
}

const std::vector<BlurPoly> kGridQuads = {{{0, 1, 4, 3}}, {{1, 2, 5, 4}}, {{3, 4, 7, 6}}, {{4, 5, 8, 7}}};

TEST_F(BlurNeighboursTest, BorderFlags) {
    NeighbourSettings pin;
    pin.pinBorder = true;
    build(gridPoints(), kGridQuads);
    run(pin);
    EXPECT_EQ(border(), (std::vector<uint8_t>{1, 1, 1, 1, 0, 1, 1, 1, 1}));
    EXPECT_EQ(mask(), (std::vector<float>{0, 0, 0, 0, 1, 0, 0, 0, 0}));
    run(NeighbourSettings{});
    EXPECT_EQ(border(), std::vector<uint8_t>(9, 0));
    EXPECT_EQ(mask(), std::vector<float>(9, 1));

    // An open polygon: each edge is used once and flags its start point.
    build({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{{0, 1, 2, 3}, false}});
    run(pin);
    EXPECT_EQ(border(), (std::vector<uint8_t>{1, 1, 1, 0}));

    // A closed tetrahedron has no border; a fifth triangle on edge 0-1 uses
    // it three times, which flags its start point 0 like a border edge.
    const std::vector<std::array<float, 3>> five = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    std::vector<BlurPoly> tetra = {{{0, 2, 1}}, {{0, 1, 3}}, {{0, 3, 2}}, {{1, 2, 3}}};
    build(five, tetra);
    run(pin);
    EXPECT_EQ(border(), std::vector<uint8_t>(5, 0));
    tetra.push_back({{0, 1, 4}});
    build(five, tetra);
    run(pin);
    EXPECT_EQ(border(), (std::vector<uint8_t>{1, 1, 0, 0, 1}));
}

TEST_F(BlurNeighboursTest, ConnectivityInOrderOfFirstAppearance) {
    // Two triangles, a degenerate edge, an open polyline and an unused point.
    build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0}},
          {{{0, 1, 2}}, {{2, 1, 1, 3}}, {{5, 6, 7}, false}});
    run(NeighbourSettings{});
    const std::vector<std::vector<int32_t>> expected = {{2, 1}, {0, 2, 3}, {1, 0, 3}, {1, 2},
                                                        {},     {6},       {5, 7},    {6}};
    for (int64_t i = 0; i < 8; ++i) {
        EXPECT_EQ(runOf(i), expected[i]) << i;
    }
    EXPECT_EQ(s.offsets.back(), static_cast<int32_t>(s.neighbours.size()));
    EXPECT_TRUE(s.weights.empty());
}

TEST_F(BlurNeighboursTest, ConnectivityOfManyPrimitivesMatchesSerialWalk) {
    // Enough primitives and points to group the corners in several blocks
    // and point ranges; polygons of 1 to 6 vertices, open or closed, with
    // repeated points.
    std::mt19937 rng(7);
    const int64_t points = 3000;
    std::vector<std::array<float, 3>> positions(points, {0, 0, 0});
    std::vector<BlurPoly> polys(12000);
    for (BlurPoly& poly : polys) {
        poly.points.resize(1 + rng() % 6);
        for (size_t k = 0; k < poly.points.size(); ++k) {
            const uint32_t pick = rng() % 8;
            poly.points[k] = k > 0 && pick < 2 ? poly.points[pick * (k - 1)] : int64_t(rng() % points);
        }
        poly.closed = rng() % 4 != 0;
    }
    build(positions, polys);
    run(NeighbourSettings{});
    std::vector<std::vector<int32_t>> expected(points);
    const auto offer = [&](int64_t p, int64_t q) {
        std::vector<int32_t>& run = expected[p];
        if (q != p && std::find(run.begin(), run.end(), q) == run.end()) {
            run.push_back(static_cast<int32_t>(q));
        }
    };
    for (const BlurPoly& poly : polys) {
        const auto c = static_cast<int64_t>(poly.points.size());
        for (int64_t j = 0; c >= 2 && j < c; ++j) {
            if (j > 0 || poly.closed) {
                offer(poly.points[j], poly.points[(j - 1 + c) % c]);
            }
            if (j < c - 1 || poly.closed) {
                offer(poly.points[j], poly.points[(j + 1) % c]);
            }
        }
    }
    for (int64_t i = 0; i < points; ++i) {
        ASSERT_EQ(runOf(i), expected[i]) << i;
    }
}

TEST_F(BlurNeighboursTest, ConnectivityRefusesRunsPast32Bits) {
    // The bound is two entries per vertex reference, checked before any run
    // is sized or filled: a primitive of 2^30 vertices is refused at once.
    build({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
    d.setPrimitive(0, 0, 1 << 30, true);
    s.selection.resize(3);
    EXPECT_FALSE(buildNeighbourhoods(d, 3, NeighbourSettings{}, s));
    d.setPrimitive(0, 0, 3, true);
    EXPECT_TRUE(buildNeighbourhoods(d, 3, NeighbourSettings{}, s));
}

TEST_F(BlurNeighboursTest, ProximityRadiusAndCount) {
    // Points 0 and 1 coincide; 2 lies 1 away, 3 lies 3 away.
    build({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, {});
    NeighbourSettings p;
    p.proximity = true;
    struct Case {
        int64_t maxNeighbours;
        float radius;
        std::vector<std::vector<int32_t>> runs;
    };
    const Case cases[] = {
        {1, 5, {{0}, {0}, {2}, {3}}},
        {20, 0, {{0, 1}, {0, 1}, {2}, {3}}},
        {20, -1, {{0, 1, 2}, {0, 1, 2}, {2, 0, 1}, {3}}},
        {2, 10, {{0, 1}, {0, 1}, {2, 0}, {3, 2}}},
        {0, 10, {{}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        p.maxNeighbours = c.maxNeighbours;
        p.radius = c.radius;
        run(p);
        for (int64_t i = 0; i < 4; ++i) {
            EXPECT_EQ(runOf(i), c.runs[i]) << c.maxNeighbours << " " << c.radius << " point " << i;
        }
        EXPECT_TRUE(s.treeOrder.empty());
        EXPECT_TRUE(s.positions.empty());
    }
}

TEST_F(BlurNeighboursTest, KdTreeMatchesBruteForceWithTies) {
    // Integer coordinates on a small lattice give many equal distances and
    // coincident points.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(0, 12);
    std::vector<std::array<float, 3>> points(5000);
    for (auto& p : points) {
        p = {float(coordinate(random)), float(coordinate(random)), float(coordinate(random) / 4)};
    }
    build(points, {});
    NeighbourSettings p;
    p.proximity = true;
    p.maxNeighbours = 7;
    p.radius = 2.5f;
    run(p);
    const float r2 = p.radius * p.radius;
    for (int64_t i = 0; i < static_cast<int64_t>(points.size()); ++i) {
        std::vector<std::pair<float, int32_t>> all;
        for (int32_t j = 0; j < static_cast<int32_t>(points.size()); ++j) {
            const float dx = points[j][0] - points[i][0];
            const float dy = points[j][1] - points[i][1];
            const float dz = points[j][2] - points[i][2];
            const float d2 = (dx * dx + dy * dy) + dz * dz;
            if (d2 <= r2) {
                all.emplace_back(d2, j);
            }
        }
        std::sort(all.begin(), all.end());
        all.resize(std::min<size_t>(all.size(), 7));
        std::vector<int32_t> expected;
        for (const auto& e : all) {
            expected.push_back(e.second);
        }
        ASSERT_EQ(runOf(i), expected) << "point " << i;
    }
}

TEST_F(BlurNeighboursTest, NanPositionsKeepTheTreeOrderStrict) {
    std::vector<std::array<float, 3>> points;
    for (int i = 0; i < 400; ++i) {
        const float v = i % 37 == 0 ? NAN : float(i % 20);
        points.push_back({v, float(i / 20), 0});
    }
    build(points, {});
    NeighbourSettings p;
    p.proximity = true;
    p.maxNeighbours = 4;
    p.radius = 1.5f;
    run(p);
    for (int64_t i = 0; i < 400; ++i) {
        EXPECT_LE(runOf(i).size(), 4u) << i;
    }
}

// A fan of 3000 triangles around point 0: the centre's run is searched for
// every neighbour it is offered. By proximity, each point's query gathers
// its 64 nearest. Both gatherings look at the stop within that work, the
// queries between runs of them; a stop fails them, one never requested
// gives the runs of a build without a stop.
TEST_F(BlurNeighboursTest, GatheringsStopWithinTheirSearches) {
    constexpr int32_t kRim = 3000;
    std::vector<std::array<float, 3>> points = {{0, 0, 0}};
    std::vector<BlurPoly> fan;
    for (int32_t i = 0; i < kRim; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kRim;
        points.push_back({std::cos(a), std::sin(a), std::fmod(0.37f * static_cast<float>(i), 1.0f)});
        fan.push_back({{0, 1 + i, 1 + (i + 1) % kRim}});
    }
    build(points, fan);
    NeighbourSettings proximity;
    proximity.proximity = true;
    proximity.maxNeighbours = 64;
    proximity.radius = 10;
    for (NeighbourSettings settings : {NeighbourSettings{}, proximity}) {
        run(settings);
        const std::vector<int32_t> whole(s.neighbours.begin(), s.neighbours.end());
        for (const int64_t polls : {0, 3}) {
            const zv::test::StopAfterPolls asked(polls);
            settings.stop = asked.stop();
            EXPECT_TRUE(zv::test::stopsInterrupted([&] { run(settings); }))
                << settings.proximity << " " << polls;
        }
        const zv::test::StopAfterPolls never(1 << 30);
        settings.stop = never.stop();
        run(settings);
        EXPECT_EQ(std::vector<int32_t>(s.neighbours.begin(), s.neighbours.end()), whole)
            << settings.proximity;
    }
}

TEST_F(BlurNeighboursTest, EdgeLengthWeights) {
    // Point 0 has neighbours at distances 1 and 2; points 3 and 4 coincide.
    build({{0, 0, 0}, {1, 0, 0}, {-2, 0, 0}, {5, 5, 5}, {5, 5, 5}}, {{{1, 0, 2}, false}, {{3, 4}, false}});
    NeighbourSettings e;
    e.edgeLength = true;
    run(e);
    ASSERT_EQ(runOf(0), (std::vector<int32_t>{1, 2}));
    EXPECT_FLOAT_EQ(s.weights[s.offsets[0]], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(s.weights[s.offsets[0] + 1], 1.0f / 3.0f);
    ASSERT_EQ(runOf(1), (std::vector<int32_t>{0}));
    EXPECT_FLOAT_EQ(s.weights[s.offsets[1]], 1.0f);
    // Coincident neighbours keep zero weights, and the point stays put.
    ASSERT_EQ(runOf(3), (std::vector<int32_t>{4}));
    EXPECT_EQ(s.weights[s.offsets[3]], 0.0f);
    EXPECT_EQ(mask(), (std::vector<float>{1, 1, 1, 0, 0}));
    EXPECT_TRUE(s.positions.empty());
}

TEST_F(BlurNeighboursTest, FourPointRestTiledUnderEightPoints) {
    build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
    s.selection.resize(4);
    s.selection.setRange(0, 4, true);
    s.selection.remove(1);
    NeighbourSettings e;
    e.edgeLength = true;
    ASSERT_TRUE(buildNeighbourhoods(d, 8, e, s));
    ASSERT_EQ(s.offsets.size(), 9u);
    for (int64_t i = 0; i < 8; ++i) {
        const int64_t r = i % 4;
        EXPECT_EQ(runOf(i), runOf(r)) << i;
        EXPECT_EQ(s.mask[i], r == 1 ? 0.0f : 1.0f) << i;
        for (int32_t k = 0; k < s.offsets[i + 1] - s.offsets[i]; ++k) {
            EXPECT_EQ(s.weights[s.offsets[i] + k], s.weights[s.offsets[r] + k]) << i;
        }
    }
    EXPECT_EQ(runOf(4), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(s.weights.size(), s.neighbours.size());
}

}  // namespace
}  // namespace zv::geo::attributes
