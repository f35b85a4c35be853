/*
 * Covers the tube builder from the frame of a single ring to the finished lists of a batch. The
 * shape tests set up a rig with wires, build its graph, and let the builder fill a batch that
 * spans the chains of the rig. They then compare the lists with what was reserved and with each
 * other. The last test needs no geometry: it fills a scratch by hand and shifts the point numbers
 * of its batches.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "geo/wire/joint_hulls.h"
#include "geo/wire/tube_builder.h"
#include "geo/wire/wire_rig.h"

namespace zv::geo::wire {
namespace {

using test::WireRig;

TEST(WireFrames, AxisAndUpFrames) {
    const RingFrame x = axisFrame({1, 0, 0});
    EXPECT_EQ(x.v1, (math::Vec3<double>{0, 0, -1}));
    EXPECT_EQ(x.v2, (math::Vec3<double>{0, -1, 0}));
    // An up vector parallel to the wire cannot fix a frame, so the result falls back to the axis
    // frame. The length of 2 shows that the up vector need not be normalized.
    const RingFrame parallel = upFrame({0, 2, 0}, {0, 1, 0});
    const RingFrame axis = axisFrame({0, 1, 0});
    EXPECT_EQ(parallel.v1, axis.v1);
    EXPECT_EQ(parallel.v2, axis.v2);
    // The first argument is the up vector and the second the direction of the wire: v2 comes out
    // as the negated up vector, and the frame equals the one axisFrame gives for the x axis.
    const RingFrame up = upFrame({0, 1, 0}, {1, 0, 0});
    EXPECT_EQ(up.v2, (math::Vec3<double>{0, -1, 0}));
    EXPECT_EQ(up.v1, (math::Vec3<double>{0, 0, -1}));
}

struct ShapeCase {
    const char* name;
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int64_t>> lines;
    bool closed;
    int32_t segments;
    std::vector<double> divisions;  // per point, empty for the setting
};

class WireTubeShapes : public testing::TestWithParam<ShapeCase> {};

// The lists are reserved from exact counts: what the run builds fills them
// to their capacity, and every polygon refers to points of the batch.
TEST_P(WireTubeShapes, FillWhatWasReserved) {
    const ShapeCase& c = GetParam();
    WireRig rig;
    rig.polylines(c.points, c.lines, c.closed);
    rig.settings.segmentCount = c.segments;
    // The attribute has to be added after polylines(), which clears the detail, and before the
    // build reads the settings.
    if (!c.divisions.empty()) {
        rig.settings.divisions = rig.pointValues("div", c.divisions);
    }
    rig.graph();
    WireBatch batch(0, rig.chainCount());
    buildTubes(rig.input(), rig.s, batch);
    // Equal size and capacity show both errors of the count: too large a reservation leaves room
    // unused, and one too small makes the vector grow, which usually leaves spare capacity as
    // well.
    EXPECT_EQ(batch.points.size(), batch.points.capacity());
    EXPECT_EQ(batch.pointSources.size(), batch.points.size());
    EXPECT_EQ(batch.polyStart.size(), batch.polyStart.capacity());
    EXPECT_EQ(batch.polyVertices.size(), batch.polyVertices.capacity());
    EXPECT_EQ(batch.vertexUV.size(), batch.polyVertices.size());
    EXPECT_TRUE(batch.rings.empty());
    for (const int32_t v : batch.polyVertices) {
        ASSERT_GE(v, 0);
        ASSERT_LT(v, static_cast<int32_t>(batch.points.size()));
    }
    // The polygon starts have one closing entry, the total number of corners, so polygon i spans
    // polyStart[i] to polyStart[i + 1].
    EXPECT_EQ(batch.polyStart.back(), static_cast<int32_t>(batch.polyVertices.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, WireTubeShapes,
    testing::Values(
        ShapeCase{"OneEdge", {{0, 0, 0}, {1, 0, 0}}, {{0, 1}}, false, 1, {}},
        ShapeCase{"ThreeSegments", {{0, 0, 0}, {1, 0, 0}}, {{0, 1}}, false, 3, {}},
        ShapeCase{"Polyline", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}}, false, 2, {}},
        ShapeCase{"ClosedSquare", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}, true, 1, {}},
        ShapeCase{
            "Tee", {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}}, {{0, 1}, {0, 2}, {0, 3}}, false, 2, {}},
        ShapeCase{"ChangingDivisions",
                  {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}},
                  {{0, 1, 2, 3}},
                  false,
                  2,
                  {4, 8, 3, 6}}),
    [](const auto& info) { return info.param.name; });

TEST(WireTubes, SegmentPointsCarryTheirFractions) {
    WireRig rig;
    rig.polylines({{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
    rig.settings.segmentCount = 3;
    rig.graph();
    WireBatch batch(0, 1);
    buildTubes(rig.input(), rig.s, batch);
    // Three segments have four rings, and the default of four divisions gives each ring four
    // points, hence 16.
    ASSERT_EQ(batch.pointSources.size(), 16u);
    // Point 4 is the first of the second ring, a third of the way along the edge: it takes 2/3 of
    // point 0 and 1/3 of point 1. Rings inside the edge have copy slots 0 and 1, while the end
    // rings take a single source point.
    const ElementSource& third = batch.pointSources[4];
    EXPECT_EQ(third.count, 2);
    EXPECT_EQ(third.indices[0], 0);
    EXPECT_EQ(third.indices[1], 1);
    EXPECT_FLOAT_EQ(third.weights[0], 2.0f / 3);
    EXPECT_FLOAT_EQ(third.weights[1], 1.0f / 3);
    EXPECT_EQ(third.copySlot, 0);
    EXPECT_EQ(batch.pointSources[8].copySlot, 1);
    EXPECT_EQ(batch.pointSources[0].count, 1);
    EXPECT_EQ(batch.pointSources[15].indices[0], 1);
}

TEST(WireTubes, RenumberingAddsTheBatchStart) {
    PolyWireScratch s;
    for (int b = 0; b < 3; ++b) {
        s.batches.emplace_back(0, 0);
    }
    s.batches[2].polyVertices = {0, 1, 2};
    s.batches[1].polyVertices = {5};
    s.batchPointStart = {0, 40, 120, 130};
    // Each batch is shifted by its own start alone, so the calls may come in either order: batch 2
    // adds 120, and batch 1 turns 5 into 45.
    renumberBatchVertices(s, 2);
    renumberBatchVertices(s, 1);
    EXPECT_EQ(s.batches[2].polyVertices, (TrackedVector<int32_t>{120, 121, 122}));
    EXPECT_EQ(s.batches[1].polyVertices, (TrackedVector<int32_t>{45}));
}

}  // namespace
}  // namespace zv::geo::wire
