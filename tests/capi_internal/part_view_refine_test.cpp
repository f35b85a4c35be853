#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "capi/part_view.h"
#include "capi/session_table.h"
#include "capi_internal/primitive_fill.h"
#include "capi_internal/set_geometry_sop.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"
#include "zorvan.h"

namespace zv {
namespace {

using geo::test::Prim;

// Places the points, then lays the primitives out in order.
void build(geo::Detail& d, const std::vector<std::vector<double>>& positions,
           const std::vector<Prim>& prims) {
    geo::test::fill(d, static_cast<int64_t>(positions.size()), prims);
    for (size_t i = 0; i < positions.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            d.P()->setFromDouble(static_cast<int64_t>(i), c, positions[i][static_cast<size_t>(c)]);
        }
    }
}

// A unit quad on points 0 to 3 and, on points 4 to 7, a closed linear
// Bezier curve around a unit square: four spans of length 1.
void quadAndSquareCurve(geo::Detail& d) {
    build(d, {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
          {{0, true, {0, 1, 2, 3}}, {2, true, {4, 5, 6, 7}, 2, {0, 1, 2, 3, 4}}});
}

class ViewSop : public SopNode {
public:
    explicit ViewSop(StringsTable* strings) : SopNode(1, TrackedString("view"), strings, 0, 0, 1) {}
};

class RefinedView : public ::testing::Test {
protected:
    RefinedView() {
        quadAndSquareCurve(*sop.output());
        setOptions(1, 2.0f);
    }

    void setOptions(uint8_t refine, float density) {
        std::lock_guard<std::mutex> lock(sop.nodeMutex());
        sop.cookOptions().refineCurves = refine;
        sop.cookOptions().refineDensity = density;
    }

    StringsTable strings;
    ViewSop sop{&strings};
};

TEST_F(RefinedView, ClosedCurvesBecomeOpenPolylinesOfARefinedCopy) {
    const std::shared_ptr<geo::PartsView> view = capi::partsView(sop);
    ASSERT_NE(view->refinedDetail, nullptr);
    const geo::Detail& refined = *view->refinedDetail;
    EXPECT_FALSE(refined.hasCurveData());
    // The quad's four points, then two samples per unit span and the end.
    EXPECT_EQ(refined.pointCount(), 4 + 9);
    ASSERT_EQ(view->parts.size(), 2u);
    EXPECT_EQ(view->parts[0].type, 0);
    EXPECT_EQ(view->parts[0].elementCount(geo::AttributeOwner::Primitive), 2);
    const geo::GeoPart& line = view->parts[1];
    EXPECT_EQ(line.type, 1);
    EXPECT_EQ(line.curveType, 0);
    EXPECT_FALSE(line.closed);
    ASSERT_EQ(line.counts.size(), 1u);
    EXPECT_EQ(line.counts[0], 9);
    // The polyline starts and ends at the curve's first control point.
    const int64_t first = line.detailPoint(refined, 0);
    const int64_t last = line.detailPoint(refined, 8);
    EXPECT_NE(first, last);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(refined.P()->getAsDouble(first, c), refined.P()->getAsDouble(last, c));
    }
    EXPECT_EQ(refined.P()->getAsDouble(line.detailPoint(refined, 1), 0), 0.5);
    // The output itself is untouched.
    EXPECT_TRUE(sop.output()->hasCurveData());
    EXPECT_EQ(sop.output()->pointCount(), 8);
}

// With refinement, values are baked into the copy: any change of the output
// rebuilds the view, and so does a new density.
TEST_F(RefinedView, RebuiltOnValueAndDensityChanges) {
    const std::shared_ptr<geo::PartsView> first = capi::partsView(sop);
    EXPECT_EQ(capi::partsView(sop), first);

    sop.output()->P()->setFromDouble(5, 0, 3.0);
    const std::shared_ptr<geo::PartsView> moved = capi::partsView(sop);
    ASSERT_NE(moved, first);
    // Spans of 3, about 2.24, 1 and 1: 6 + 5 + 2 + 2 samples and the end.
    EXPECT_EQ(moved->parts[1].counts[0], 16);

    setOptions(1, 1.0f);
    const std::shared_ptr<geo::PartsView> coarse = capi::partsView(sop);
    ASSERT_NE(coarse, moved);
    EXPECT_EQ(coarse->parts[1].counts[0], 3 + 3 + 1 + 1 + 1);
    EXPECT_EQ(capi::partsView(sop), coarse);
}

TEST_F(RefinedView, OnlyAFlagOfOneRefinesAndOnlyWhenThereAreCurves) {
    setOptions(2, 2.0f);
    const std::shared_ptr<geo::PartsView> raw = capi::partsView(sop);
    EXPECT_EQ(raw->refinedDetail, nullptr);
    ASSERT_EQ(raw->parts.size(), 2u);
    EXPECT_EQ(raw->parts[1].curveType, 2);
    EXPECT_TRUE(raw->parts[1].closed);

    // A quad alone: the flag changes nothing, values stay out of the key.
    setOptions(1, 2.0f);
    sop.output()->clearCurves();
    sop.output()->setVertexAndPrimitiveCounts(4, 1);
    const std::shared_ptr<geo::PartsView> mesh = capi::partsView(sop);
    EXPECT_EQ(mesh->refinedDetail, nullptr);
    sop.output()->P()->setFromDouble(0, 0, -1.0);
    EXPECT_EQ(capi::partsView(sop), mesh);
}

// Through the C API: the getters read the refined copy, the bounding box
// reads the cooked output.
class RefinedRead : public ::testing::Test {
protected:
    void SetUp() override {
        int32_t id = -1;
        ASSERT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
        session = static_cast<uint32_t>(id);
        test::makeSetGeometrySop(
            session,
            [](geo::Detail& d) {
                // A quadratic Bezier arc whose middle control point lies at
                // y = 2; the curve itself reaches y = 1.
                build(d, {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}, {{2, false, {0, 1, 2}, 3, {0, 1}}});
                geo::Attribute* heat =
                    d.addAttribute(geo::AttributeOwner::Point, "heat", geo::Storage::Float, 1, 0, nullptr);
                heat->setFromDouble(1, 0, 8.0);
            },
            sop);
    }

    void TearDown() override { EXPECT_EQ(zvCloseSession(session), ZV_RESULT_SUCCESS); }

    void cook(uint8_t refine, float density) {
        ZV_CookOptions options = zvCookOptions_Create();
        options.refineCurves = refine;
        options.refineDensity = density;
        ASSERT_EQ(zvCookNode(session, sop, &options), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvWaitCook(session, sop, -1), ZV_RESULT_SUCCESS);
    }

    std::vector<float> pointValues(const char* name, int32_t count) {
        ZV_AttributeInfo info{};
        info.owner = ZV_ATTROWNER_POINT;
        std::vector<float> out(static_cast<size_t>(count), -1.0f);
        EXPECT_EQ(zvGetAttributeFloatData(session, sop, 0, name, &info, 1, out.data(), 0, count),
                  ZV_RESULT_SUCCESS);
        EXPECT_EQ(info.count, count);
        return out;
    }

    uint32_t session = 0;
    ZV_NodeId sop = -1;
};

TEST_F(RefinedRead, GettersReadThePolylineAndTheBoxTheControlPoints) {
    cook(1, 1.0f);
    ZV_GeoInfo geo{};
    ASSERT_EQ(zvGetGeoInfo(session, sop, &geo), ZV_RESULT_SUCCESS);
    EXPECT_EQ(geo.partCount, 1);
    ZV_CurveInfo curve{};
    ASSERT_EQ(zvGetCurveInfo(session, sop, 0, &curve), ZV_RESULT_SUCCESS);
    EXPECT_EQ(curve.curveType, ZV_CURVETYPE_LINEAR);
    EXPECT_EQ(curve.curveCount, 1);
    // About 2.96 long: three samples and the end.
    ASSERT_EQ(curve.vertexCount, 4);
    const std::vector<float> heat = pointValues("heat", 4);
    EXPECT_EQ(heat.front(), 0.0f);
    EXPECT_GT(heat[1], 0.0f);
    EXPECT_EQ(heat.back(), 0.0f);
    ZV_AttributeInfo info{};
    info.owner = ZV_ATTROWNER_POINT;
    std::vector<float> p(12);
    ASSERT_EQ(zvGetAttributeFloatData(session, sop, 0, "P", &info, 3, p.data(), 0, 4), ZV_RESULT_SUCCESS);
    EXPECT_EQ(p[9], 2.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(p[static_cast<size_t>(3 * i + 1)], 1.0f) << "sample " << i;
    }

    ZV_BoundingBox box{};
    ASSERT_EQ(zvGetDetailBoundingBox(session, sop, &box), ZV_RESULT_SUCCESS);
    EXPECT_EQ(box.isValid, 1);
    EXPECT_EQ(box.max[1], 2.0f);
}

TEST_F(RefinedRead, WithoutRefinementTheControlPointsAreRead) {
    cook(0, 1.0f);
    ZV_CurveInfo curve{};
    ASSERT_EQ(zvGetCurveInfo(session, sop, 0, &curve), ZV_RESULT_SUCCESS);
    EXPECT_EQ(curve.curveType, ZV_CURVETYPE_BEZIER);
    EXPECT_EQ(curve.vertexCount, 3);
    EXPECT_EQ(pointValues("heat", 3), (std::vector<float>{0, 8, 0}));

    // Re-cooking with refinement asks for the polyline.
    cook(1, 4.0f);
    ASSERT_EQ(zvGetCurveInfo(session, sop, 0, &curve), ZV_RESULT_SUCCESS);
    EXPECT_EQ(curve.curveType, ZV_CURVETYPE_LINEAR);
    EXPECT_EQ(curve.vertexCount, 12 + 1);
}

}  // namespace
}  // namespace zv
