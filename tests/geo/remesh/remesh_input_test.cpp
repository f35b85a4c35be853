/*
 * Checks how polygons of a detail become the flat arrays the remesher reads. fill() selects
 * primitives and then writes points and triangles into the scratch, with cornerSourceVertex and
 * triangleSourcePrim leading back to the source. Hard edges, seams, reference points and sizes are
 * laid over that result per corner or per point, so those tests call fill() first.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/detail.h"
#include "core/edge_group.h"
#include "geo/remesh/remesh_details.h"
#include "geo/remesh/remesh_input.h"
#include "support/stop_requests.h"

namespace zv::geo::remesh {
namespace {

// A unit quad (points 0-3) beside a triangle (points 1, 4, 2), the quad first.
class RemeshInputTest : public testing::Test {
public:
    RemeshInputTest() : detail(&strings) {
        test::setPolygons(detail, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}},
                          {{0, 1, 2, 3}, {1, 4, 2}});
    }

    void fill() {
        // The selection must come first: fillInputGeometry has no group argument and learns of the
        // chosen primitives through the scratch.
        selectRemeshedPrimitives(detail, nullptr, scratch);
        fillInputGeometry(detail, false, scratch);
    }

    // Declared before detail, which is built with its address, so the table is constructed earlier
    // and destroyed later.
    StringsTable strings;
    Detail detail;
    Scratch scratch;
};

// A grid of 130 x 130 quads, over a stretch of primitives: the filling
// looks at the stop along them.
TEST_F(RemeshInputTest, FillingStopsAndANeverStopChangesNothing) {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int64_t>> quads;
    for (int j = 0; j <= 130; ++j) {
        for (int i = 0; i <= 130; ++i) {
            // Heights of 0, 0.1 and 0.2 in turn keep the quads from being flat.
            points.push_back({double(i), double(j), 0.1 * ((i + j) % 3)});
        }
    }
    for (int64_t j = 0; j < 130; ++j) {
        for (int64_t i = 0; i < 130; ++i) {
            // A row has 131 points, so a + 131 is the point above a and a + 132 the one diagonally
            // across.
            const int64_t a = 131 * j + i;
            quads.push_back({a, a + 1, a + 132, a + 131});
        }
    }
    test::setPolygons(detail, points, quads);
    fill();
    // Copies, because the runs below write into the same scratch.
    const TrackedVector<int32_t> triangles = scratch.input.triangles;
    const TrackedVector<int32_t> corners = scratch.cornerSourceVertex;
    // Being interrupted after 0, 1 and 2 allowed polls shows that one filling looks at the stop at
    // least three times.
    for (const int64_t polls : {0, 1, 2}) {
        const zv::test::StopAfterPolls asked(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] {
            fillInputGeometry(detail, false, scratch, asked.stop());
        })) << polls;
    }
    const zv::test::StopAfterPolls never(1 << 30);
    // This refills the scratch that the interrupted runs left behind, so it also shows that they
    // spoil nothing for the next filling. The selection made by fill() is still in place.
    fillInputGeometry(detail, false, scratch, never.stop());
    EXPECT_EQ(scratch.input.triangles, triangles);
    EXPECT_EQ(scratch.cornerSourceVertex, corners);
    EXPECT_EQ(scratch.triangleSourcePrim.size(), 2u * 130 * 130);
}

TEST_F(RemeshInputTest, TrianglePrimitivesComeFirst) {
    fill();
    // The triangle is primitive 1 but comes out first; the quad, primitive 0, follows as two
    // triangles.
    EXPECT_EQ(scratch.triangleSourcePrim, (TrackedVector<int32_t>{1, 0, 0}));
    ASSERT_EQ(scratch.input.triangles.size(), 9u);
    EXPECT_EQ(std::vector<int32_t>(scratch.input.triangles.begin(), scratch.input.triangles.begin() + 3),
              (std::vector<int32_t>{1, 4, 2}));
    // The quad owns vertices 0 to 3, so the triangle's are 4 to 6. The reordering changes the
    // triangles, not the vertex numbers they refer to.
    EXPECT_EQ(
        std::vector<int32_t>(scratch.cornerSourceVertex.begin(), scratch.cornerSourceVertex.begin() + 3),
        (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(scratch.input.points.size(), 5u);
    EXPECT_EQ(scratch.input.points[4].x, 2.0);
}

TEST_F(RemeshInputTest, OnlyClosedPolygonsOfThreeOrMoreVerticesAreRemeshed) {
    // The same three vertices from vertex 4 on, but as an open polygon.
    detail.setPrimitive(1, 4, 3, false);
    EXPECT_EQ(selectRemeshedPrimitives(detail, nullptr, scratch), 1);
    EXPECT_EQ(scratch.selectedPrims, (TrackedVector<uint8_t>{1, 0}));
    // Now the quad is closed but has only two vertices, which leaves nothing to select.
    detail.setPrimitive(0, 0, 2, true);
    EXPECT_EQ(selectRemeshedPrimitives(detail, nullptr, scratch), 0);
}

TEST_F(RemeshInputTest, HardEdgeFlagsFollowTheCorners) {
    fill();
    // Triangle 0 has corners 1, 4, 2: edge {2, 1} is its third side.
    const std::vector<std::pair<std::array<int64_t, 2>, std::array<uint8_t, 3>>> cases = {
        {{1, 4}, {1, 0, 0}}, {{2, 4}, {0, 1, 0}}, {{2, 1}, {0, 0, 1}}};
    for (const auto& [edge, flags] : cases) {
        EdgeGroup group(nullptr, {}, false);
        group.add(edge[0], edge[1]);
        // The scratch isn't refilled between cases, so each call must replace the flags of the one
        // before. The side 4 -> 2 is found although the group was given 2, 4.
        fillHardEdges(group, scratch);
        ASSERT_EQ(scratch.input.hardEdges.size(), 9u);
        for (size_t c = 0; c < 3; ++c) {
            EXPECT_EQ(scratch.input.hardEdges[c], flags[c]) << edge[0] << "-" << edge[1] << " corner " << c;
        }
    }
}

TEST_F(RemeshInputTest, SeamValuesTakeUpToThreeComponents) {
    const double zero[4] = {0, 0, 0, 0};
    detail.addAttribute(AttributeOwner::Vertex, "uv4", Storage::Float, 4, 0, zero);
    detail.addAttribute(AttributeOwner::Vertex, "uv1", Storage::Int, 1, 0, zero);
    detail.addAttribute(AttributeOwner::Vertex, "name", Storage::String, 1, 0, zero);
    for (int64_t v = 0; v < detail.vertexCount(); ++v) {
        // Component 2 is the last of the three that are kept from uv4, so the check below sees
        // whether the cut falls in the right place.
        detail.findAttribute(AttributeOwner::Vertex, "uv4")->setFromDouble(v, 2, static_cast<double>(v));
        detail.findAttribute(AttributeOwner::Vertex, "uv1")->setFromDouble(v, 0, static_cast<double>(v));
    }
    const std::vector<std::pair<const char*, int32_t>> cases = {
        {"uv4", 3}, {"uv1", 1}, {"name", 0}, {"missing", 0}};
    for (const auto& [name, components] : cases) {
        fill();
        fillSeams(detail, name, scratch);
        EXPECT_EQ(scratch.input.seamComponents, components) << name;
        EXPECT_EQ(scratch.input.seamValues.size(), 9u * static_cast<size_t>(components)) << name;
        // Corner 1 ends at index 2 * components - 1: 5 for uv4 and 1 for uv1. String and missing
        // attributes give no values at all.
        if (components > 0) {
            // Corner 1 is vertex 5; its last kept component holds 5.
            EXPECT_EQ(scratch.input.seamValues[static_cast<size_t>(2 * components - 1)], 5.0f) << name;
        }
    }
}

TEST_F(RemeshInputTest, ReferenceNeedsTheSamePointCount) {
    fill();
    Detail reference(&strings);
    // No polygons are needed, as only the reference's points are read; they lie one unit above the
    // input's.
    test::setPolygons(reference, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {2, 0, 1}}, {});
    EXPECT_TRUE(fillReference(detail, reference, scratch));
    ASSERT_EQ(scratch.input.referencePoints.size(), 5u);
    EXPECT_EQ(scratch.input.referencePoints[4].x, 2.0);
    EXPECT_EQ(scratch.input.referencePoints[4].z, 1.0);
    fill();
    reference.setPointCount(6);
    EXPECT_FALSE(fillReference(detail, reference, scratch));
    // A refused reference must leave the array empty, not partly filled.
    EXPECT_TRUE(scratch.input.referencePoints.empty());
}

TEST_F(RemeshInputTest, SizeAttributesAreReadPerPoint) {
    fill();
    const double zero = 0;
    detail.addAttribute(AttributeOwner::Point, "size", Storage::Double, 1, 0, &zero)
        ->setFromDouble(3, 0, 0.25);
    detail.addAttribute(AttributeOwner::Point, "label", Storage::String, 1, 0, &zero);
    TrackedVector<float> values;
    EXPECT_TRUE(readSizeAttribute(detail, "size", scratch, values));
    EXPECT_EQ(values, (TrackedVector<float>{0, 0, 0, 0.25f, 0}));
    EXPECT_FALSE(readSizeAttribute(detail, "label", scratch, values));
    // The five values read from "size" must not survive the failed read.
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(readSizeAttribute(detail, "missing", scratch, values));
}

TEST_F(RemeshInputTest, TinyTargetsPassTheIndexLimit) {
    fill();
    // The polygons cover an area of 1.5. Equilateral triangles of side 0.01 would need about
    // 35,000 to fill it, but a side of 1e-5 takes some 35 billion, more than a 32-bit index can
    // count.
    EXPECT_FALSE(exceedsOutputLimits(scratch.input, 0.01));
    EXPECT_TRUE(exceedsOutputLimits(scratch.input, 1e-5));
    // Sizes per point take the place of the target, so 1e-5 no longer matters.
    scratch.input.sizes.assign(5, 0.5f);
    EXPECT_FALSE(exceedsOutputLimits(scratch.input, 1e-5));
    // One tiny size among five is enough to pass the limit, even with a coarse target.
    scratch.input.sizes[2] = 1e-6f;
    EXPECT_TRUE(exceedsOutputLimits(scratch.input, 0.5));
}

}  // namespace
}  // namespace zv::geo::remesh
