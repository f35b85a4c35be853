#include "geo/deform/chain_copies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/deform/chain_classes.h"
#include "geo/deform/chain_test_geometry.h"

namespace zv::geo::deform {
namespace {

using chain_test::buildPolygons;
using chain_test::setNumbers;
using chain_test::setTexts;

class ChainCopiesTest : public testing::Test {
protected:
    double value(const Detail& d, AttributeOwner owner, const char* name, int64_t e, int64_t c = 0) {
        const Attribute* a = d.findAttribute(owner, name);
        EXPECT_NE(a, nullptr) << name;
        return a ? a->getAsDouble(e, c) : -1.0;
    }

    StringsTable strings;
    Detail d{&strings};
};

TEST_F(ChainCopiesTest, TemplatePointsOnTheZAxis) {
    ChainPlan plan;
    plan.rotation = static_cast<float>(M_PI / 2);
    plan.placements = {{0.5f, 1, 1.0f, 0}, {2.0f, 0, 2.0f, 1}, {3.5f, 1, 1.0f, 2}};
    ChainCurve curve;
    curve.curve = 3;
    curve.scale = 1.5f;
    plan.curves.push_back(curve);
    plan.kept = {{0, 0}, {1, 0}, {2, 0}};
    buildTemplatePoints(plan, d);
    ASSERT_EQ(d.pointCount(), 3);
    const double orient[3][4] = {{0, 0, 0, 1}, {0, 0, std::sqrt(0.5), std::sqrt(0.5)}, {0, 0, 1, 0}};
    for (int64_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const ChainPlacement& p = plan.placements[static_cast<size_t>(k)];
        EXPECT_EQ(value(d, AttributeOwner::Point, "P", k, 0), 0.0);
        EXPECT_EQ(value(d, AttributeOwner::Point, "P", k, 1), 0.0);
        EXPECT_EQ(value(d, AttributeOwner::Point, "P", k, 2), p.centre);
        EXPECT_EQ(value(d, AttributeOwner::Point, "__class", k), p.cls);
        EXPECT_EQ(value(d, AttributeOwner::Point, "__chunklen", k), p.width);
        EXPECT_EQ(value(d, AttributeOwner::Point, "__index", k), p.index);
        EXPECT_EQ(value(d, AttributeOwner::Point, "pscale", k), 1.5);
        EXPECT_EQ(value(d, AttributeOwner::Point, "__curve_num_chain", k), 3.0);
        for (int64_t q = 0; q < 4; ++q) {
            EXPECT_NEAR(value(d, AttributeOwner::Point, "orient", k, q), orient[k][q], 1e-6) << q;
        }
    }
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "orient")->typeInfo, kTypeInfoQuaternion);
    EXPECT_EQ(d.findAttribute(AttributeOwner::Point, "__index")->storage, Storage::Int);
}

TEST_F(ChainCopiesTest, NoKeptPlacementsGiveNoPointsButTheAttributes) {
    buildTemplatePoints(ChainPlan{}, d);
    EXPECT_EQ(d.pointCount(), 0);
    for (const char* name : {"__class", "__chunklen", "__index", "orient", "pscale", "__curve_num_chain"}) {
        EXPECT_NE(d.findAttribute(AttributeOwner::Point, name), nullptr) << name;
    }
}

TEST_F(ChainCopiesTest, RigidNamesTakeTheIndex) {
    struct Case {
        const char* label;
        bool withIndex;
        Storage indexStorage;
        std::vector<double> indices;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"int index", true, Storage::Int, {3, -2, 0}, {"7__idx3", "7__idx-2", "a__idx0"}},
        {"float index truncated", true, Storage::Float, {3.9, -2.5, 12}, {"7__idx3", "7__idx-2", "a__idx12"}},
        {"no index", false, Storage::Int, {}, {"7__idx0", "7__idx0", "a__idx0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        buildPolygons(d, 3, {});
        setTexts(d, AttributeOwner::Point, "__rigid_piece", {"7", "7", "a"});
        if (c.withIndex) {
            setNumbers(d, AttributeOwner::Point, "__index", c.indexStorage, c.indices);
        }
        makeRigidNamesUnique(d);
        const Attribute* names = d.findAttribute(AttributeOwner::Point, "__rigid_piece");
        for (int64_t p = 0; p < 3; ++p) {
            EXPECT_EQ(std::string(attributeValueText(strings, *names, p).c_str()), c.expected[p]) << p;
        }
    }
}

TEST_F(ChainCopiesTest, NumericRigidPieceIsLeftAlone) {
    buildPolygons(d, 2, {});
    setNumbers(d, AttributeOwner::Point, "__rigid_piece", Storage::Int, {4, 5});
    setNumbers(d, AttributeOwner::Point, "__index", Storage::Int, {1, 2});
    makeRigidNamesUnique(d);
    EXPECT_EQ(value(d, AttributeOwner::Point, "__rigid_piece", 1), 5.0);
}

TEST_F(ChainCopiesTest, CaptureRanges) {
    struct Prim {
        std::vector<double> z;
        std::vector<double> curves;
    };
    struct Case {
        const char* label;
        std::vector<Prim> prims;
        bool excludeEnds;
        // Start and end of curves 0, 1 and 2.
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"0..10 without the caps", {{{0, 4}, {0, 0}}, {{6, 10}, {0, 0}}}, true, {1, 8, 0, 0, 0, 0}},
        {"0..10", {{{0, 4}, {0, 0}}, {{6, 10}, {0, 0}}}, false, {0, 10, 0, 0, 0, 0}},
        {"-1..9 starts at 0", {{{-1, 9}, {2, 2}}}, false, {0, 0, 0, 0, 0, 10}},
        {"largest curve number counts", {{{0, 4}, {0, 1}}}, false, {0, 0, 0, 4, 0, 0}},
        {"numbers outside the curves", {{{0, 4}, {3, 3}}, {{0, 5}, {-1, -1}}}, false, {0, 0, 0, 0, 0, 0}},
    };
    ChainPlan plan;
    plan.startCapWidth = 1.0f;
    plan.endCapWidth = 2.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::vector<int64_t>> polygons;
        std::vector<double> numbers;
        for (const Prim& prim : c.prims) {
            polygons.push_back(
                {static_cast<int64_t>(numbers.size()), static_cast<int64_t>(numbers.size() + 1)});
            numbers.insert(numbers.end(), prim.curves.begin(), prim.curves.end());
        }
        buildPolygons(d, static_cast<int64_t>(numbers.size()), polygons);
        for (size_t i = 0; i < c.prims.size(); ++i) {
            for (size_t v = 0; v < 2; ++v) {
                d.P()->setFromDouble(static_cast<int64_t>(2 * i + v), 2, c.prims[i].z[v]);
            }
        }
        setNumbers(d, AttributeOwner::Point, "__curve_num_chain", Storage::Int, numbers);
        Detail curves(&strings);
        buildPolygons(curves, 2, {{0, 1}, {0, 1}, {0, 1}});
        writeCaptureRanges(d, curves, plan, c.excludeEnds);
        for (int64_t curve = 0; curve < 3; ++curve) {
            EXPECT_EQ(value(curves, AttributeOwner::Primitive, "__capture_start", curve),
                      c.expected[2 * curve])
                << curve;
            EXPECT_EQ(value(curves, AttributeOwner::Primitive, "__capture_end", curve),
                      c.expected[2 * curve + 1])
                << curve;
        }
    }
}

TEST_F(ChainCopiesTest, RegroupByCurveKeepsTheOrderWithinACurve) {
    // Points at x = 0..5; primitives on curves 1, 0, 1 and 0.
    buildPolygons(d, 6, {{0, 1}, {2}, {4, 5}, {3}});
    setNumbers(d, AttributeOwner::Point, "__curve_num_chain", Storage::Int, {1, 1, 0, 0, 1, 1});
    regroupByCurve(d);
    ASSERT_EQ(d.pointCount(), 6);
    ASSERT_EQ(d.primitiveCount(), 4);
    const double xs[] = {2, 3, 0, 1, 4, 5};
    for (int64_t p = 0; p < 6; ++p) {
        EXPECT_EQ(value(d, AttributeOwner::Point, "P", p), xs[p]) << p;
    }
    const std::vector<std::vector<double>> prims = {{2}, {3}, {0, 1}, {4, 5}};
    for (int64_t prim = 0; prim < 4; ++prim) {
        SCOPED_TRACE(prim);
        const PrimitiveInfo info = d.primitiveInfo(prim);
        ASSERT_EQ(info.vertexCount, static_cast<int32_t>(prims[prim].size()));
        for (int32_t v = 0; v < info.vertexCount; ++v) {
            const int64_t point = d.vertexPoint.get(info.start + v, 0);
            EXPECT_EQ(value(d, AttributeOwner::Point, "P", point), prims[prim][v]);
        }
        EXPECT_EQ(value(d, AttributeOwner::Primitive, "__curve_num_chain", prim), prim < 2 ? 0.0 : 1.0);
    }
}

TEST_F(ChainCopiesTest, RegroupWithoutCurveNumbersKeepsEverything) {
    buildPolygons(d, 3, {{2, 1}, {0}});
    regroupByCurve(d);
    EXPECT_EQ(d.findAttribute(AttributeOwner::Primitive, "__curve_num_chain"), nullptr);
    for (int64_t p = 0; p < 3; ++p) {
        EXPECT_EQ(value(d, AttributeOwner::Point, "P", p), static_cast<double>(p));
    }
    EXPECT_EQ(d.vertexPoint.get(d.primitiveInfo(0).start, 0), 2);
}

}  // namespace
}  // namespace zv::geo::deform
