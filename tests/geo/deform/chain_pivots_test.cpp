#include "geo/deform/chain_pivots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/strings_table.h"

namespace zv::geo::deform {
namespace {

class ChainPivotsTest : public testing::Test {
protected:
    // Curve record 0 (curve 4) holds placements 0, 1 and 2, the last removed,
    // with placement 3 as its end cap; curve record 1 (curve 6) holds 4.
    ChainPivotsTest() {
        plan.placements = {{0.5f, 0, 1.0f, 0, 0.0f, 1.0f},
                           {1.5f, 1, 1.0f, 1, 1.0f, 2.0f},
                           {2.5f, 0, 1.0f, 2, 2.0f, 3.0f, true},
                           {2.25f, 2, 0.5f, 2, 2.0f, 2.5f},
                           {1.0f, 1, 2.0f, 0, 0.0f, 2.0f}};
        ChainCurve a;
        a.curve = 4;
        a.placements = {0, 1, 2};
        a.scale = 2.0f;
        ChainCurve b;
        b.curve = 6;
        b.placements = {4};
        b.scale = 1.0f;
        plan.curves = {a, b};
        plan.endCaps = {3, -1};
        plan.kept = {{0, 0}, {1, 0}, {3, 0}, {4, 1}};
        plan.rotation = static_cast<float>(M_PI / 2);
    }

    std::vector<double> point(const Detail& d, const char* name, int64_t p, int64_t n) {
        const Attribute* a = name ? d.findAttribute(AttributeOwner::Point, name) : d.P();
        std::vector<double> out;
        for (int64_t c = 0; a && c < n; ++c) {
            out.push_back(a->getAsDouble(p, c));
        }
        return out;
    }
    static void expectNear(const std::vector<double>& got, const std::vector<double>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], want[i], 1e-6) << i;
        }
    }

    StringsTable strings;
    ChainPlan plan;
    Detail guide{&strings};
    Detail points{&strings};
    ChainPivots pivots;
};

TEST_F(ChainPivotsTest, GuideHoldsCentresThenPivotsThenTheEndCap) {
    buildPivotGuide(plan, guide, pivots);
    // Centres of 0, 1, 4; pivots of 0, 1, 4; the cap's three.
    ASSERT_EQ(guide.pointCount(), 12);
    EXPECT_EQ(pivots.centre[2], -1);
    EXPECT_EQ(pivots.start[2], -1);
    ASSERT_EQ(guide.primitiveCount(), 2);
    const std::vector<std::vector<int64_t>> prims = {{0, 1, 3, 4, 5, 6, 9, 10, 11}, {2, 7, 8}};
    for (int64_t prim = 0; prim < 2; ++prim) {
        const PrimitiveInfo info = guide.primitiveInfo(prim);
        EXPECT_FALSE(info.closed);
        std::vector<int64_t> got;
        for (int32_t v = 0; v < info.vertexCount; ++v) {
            got.push_back(guide.vertexPoint.get(info.start + v, 0));
        }
        EXPECT_EQ(got, prims[prim]) << prim;
        EXPECT_EQ(guide.findAttribute(AttributeOwner::Primitive, "__curve_num_chain")->getAsDouble(prim, 0),
                  prim == 0 ? 4.0 : 6.0);
    }
    const double zs[] = {0.5, 1.5, 1.0, 0, 1, 1, 2, 0, 2, 2.25, 2.0, 2.5};
    for (int64_t p = 0; p < 12; ++p) {
        expectNear(point(guide, nullptr, p, 3), {0, 0, zs[p]});
    }
    // Placement 1 turns a quarter; record 0 scales by 2.
    expectNear(point(guide, "up", 1, 3), {-1, 0, 0});
    expectNear(point(guide, "N", 1, 3), {0, 0, 1});
    expectNear(point(guide, "transform", 1, 9), {2, 0, 0, 0, 2, 0, 0, 0, 2});
    expectNear(point(guide, "transform", 2, 9), {1, 0, 0, 0, 1, 0, 0, 0, 1});
}

TEST_F(ChainPivotsTest, UndeformedTemplatesSitOnZWithoutScale) {
    buildPivotGuide(plan, guide, pivots);
    buildPivotTemplatePoints(plan, pivots, guide, false, "upos", points);
    ASSERT_EQ(points.pointCount(), 4);
    EXPECT_EQ(points.findAttribute(AttributeOwner::Point, "upos"), nullptr);
    expectNear(point(points, nullptr, 1, 3), {0, 0, 1.5});
    expectNear(point(points, "transform", 1, 9), {0, 1, 0, -1, 0, 0, 0, 0, 1});
    expectNear(point(points, "transform", 0, 9), {1, 0, 0, 0, 1, 0, 0, 0, 1});
    expectNear(point(points, "__class", 2, 1), {2});
    expectNear(point(points, "__index", 2, 1), {2});
    expectNear(point(points, "__chunklen", 2, 1), {0.5});
    expectNear(point(points, "__curve_num_chain", 3, 1), {6});
}

TEST_F(ChainPivotsTest, DeformedTemplatesBetweenTheirPivots) {
    buildPivotGuide(plan, guide, pivots);
    Attribute* P = guide.P();
    Attribute* up = guide.findAttribute(AttributeOwner::Point, "up");
    // Placement 0 bent to run along +X from (1, 0, 0) to (3, 0, 0).
    P->setFromDouble(pivots.start[0], 0, 1);
    P->setFromDouble(pivots.start[0], 2, 0);
    P->setFromDouble(pivots.end[0], 0, 3);
    P->setFromDouble(pivots.end[0], 2, 0);
    // Placement 1's up parallel to its pivots (both along Z).
    up->setFromDouble(pivots.centre[1], 0, 0);
    up->setFromDouble(pivots.centre[1], 1, 0);
    up->setFromDouble(pivots.centre[1], 2, 1);
    // Placement 4 of zero width.
    P->setFromDouble(pivots.end[4], 2, 0);
    Attribute* curveu = guide.addAttribute(AttributeOwner::Point, "__curveu", Storage::Float, 1, 0, nullptr);
    curveu->setFromDouble(pivots.centre[0], 0, 0.25);
    buildPivotTemplatePoints(plan, pivots, guide, true, "upos", points);
    expectNear(point(points, nullptr, 0, 3), {2, 0, 0});
    expectNear(point(points, "N", 0, 3), {1, 0, 0});
    expectNear(point(points, "up", 0, 3), {0, 1, 0});
    expectNear(point(points, "transform", 0, 9), {0, 0, -2, 0, 2, 0, 2, 0, 0});
    expectNear(point(points, "upos", 0, 1), {0.25});
    expectNear(point(points, "up", 1, 3), {0, 0, 0});
    expectNear(point(points, "transform", 1, 9), {0, 0, 0, 0, 0, 0, 0, 0, 2});
    expectNear(point(points, "N", 3, 3), {0, 0, 0});
    expectNear(point(points, "up", 3, 3), {0, 0, 0});
    expectNear(point(points, "transform", 3, 9), {0, 0, 0, 0, 0, 0, 0, 0, 0});
}

TEST_F(ChainPivotsTest, NoUposAttributeForAnEmptyName) {
    buildPivotGuide(plan, guide, pivots);
    guide.addAttribute(AttributeOwner::Point, "__curveu", Storage::Float, 1, 0, nullptr);
    buildPivotTemplatePoints(plan, pivots, guide, true, "", points);
    EXPECT_EQ(points.findAttribute(AttributeOwner::Point, ""), nullptr);
    EXPECT_EQ(points.findAttribute(AttributeOwner::Point, "__curveu"), nullptr);
    EXPECT_EQ(points.pointCount(), 4);
}

}  // namespace
}  // namespace zv::geo::deform
