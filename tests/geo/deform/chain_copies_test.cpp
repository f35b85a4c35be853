/*
 * Covers the steps around copying chain pieces onto curves: turning a plan into template points,
 * adding the index to rigid piece names, regrouping geometry by curve, and writing capture ranges
 * on the curves. The steps are linked by attribute names; buildTemplatePoints writes
 * __curve_num_chain and __index, and the others read them from points. The tests run the steps one
 * at a time on small details, setting those attributes by hand, and compare the template build bit
 * for bit with a plain loop at several thread counts.
 */
#include "geo/deform/chain_copies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <tbb/global_control.h>

#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/deform/chain_classes.h"
#include "geo/deform/chain_pieces.h"
#include "geo/deform/chain_test_geometry.h"

namespace zv::geo::deform {
namespace {

using chain_test::buildPolygons;
using chain_test::setNumbers;
using chain_test::setTexts;

class ChainCopiesTest : public testing::Test {
protected:
    // A missing attribute is recorded as a failure and read as -1, so the test goes on without
    // touching a null pointer.
    double value(const Detail& d, AttributeOwner owner, const char* name, int64_t e, int64_t c = 0) {
        const Attribute* a = d.findAttribute(owner, name);
        EXPECT_NE(a, nullptr) << name;
        return a ? a->getAsDouble(e, c) : -1.0;
    }

    StringsTable strings;
    Detail d{&strings};
};

// The turn about z is index * rotation, and the quaternion holds half of it: index 1 turns 90
// degrees and stores sin 45 and cos 45, index 2 turns 180 degrees and stores (0, 0, 1, 0).
TEST_F(ChainCopiesTest, TemplatePointsOnTheZAxis) {
    ChainPlan plan;
    plan.rotation = static_cast<float>(M_PI / 2);
    plan.placements = {{0.5f, 1, 1.0f, 0}, {2.0f, 0, 2.0f, 1}, {3.5f, 1, 1.0f, 2}};
    ChainCurve curve;
    // The number written to __curve_num_chain is this field, not the curve's place in plan.curves,
    // which is 0 here.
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

const std::vector<std::string> kTemplateNames = {"P",      "__class", "__chunklen",       "__index",
                                                 "orient", "pscale",  "__curve_num_chain"};

// The template points written one value at a time into fresh attributes.
void templatePointsByValue(const ChainPlan& plan, Detail& points) {
    const auto count = static_cast<int64_t>(plan.kept.size());
    points.setPointCount(count);
    Attribute* cls = findOrCreateIntAttribute(points, AttributeOwner::Point, "__class");
    Attribute* chunk =
        findOrCreateFloatAttribute(points, AttributeOwner::Point, "__chunklen", 1, kTypeInfoNone);
    Attribute* index = findOrCreateIntAttribute(points, AttributeOwner::Point, "__index");
    Attribute* orient =
        findOrCreateFloatAttribute(points, AttributeOwner::Point, "orient", 4, kTypeInfoQuaternion);
    Attribute* pscale = findOrCreateFloatAttribute(points, AttributeOwner::Point, "pscale", 1, kTypeInfoNone);
    Attribute* curveNum = findOrCreateIntAttribute(points, AttributeOwner::Point, "__curve_num_chain");
    for (int64_t k = 0; k < count; ++k) {
        const ChainKept& kept = plan.kept[static_cast<size_t>(k)];
        const ChainPlacement& p = plan.placements[static_cast<size_t>(kept.placement)];
        const ChainCurve& c = plan.curves[static_cast<size_t>(kept.curve)];
        points.P()->setFromDouble(k, 0, 0.0);
        points.P()->setFromDouble(k, 1, 0.0);
        points.P()->setFromDouble(k, 2, p.centre);
        cls->setFromDouble(k, 0, p.cls);
        chunk->setFromDouble(k, 0, p.width);
        index->setFromDouble(k, 0, p.index);
        // Kept in float and in this order of factors, because the result is compared by bits and
        // another order or width could round differently. For index 0 and a negative rotation the
        // half angle is -0, and so is its sine.
        const float half = static_cast<float>(p.index) * plan.rotation * 0.5f;
        const float quaternion[4] = {0.0f, 0.0f, std::sin(half), std::cos(half)};
        for (int64_t q = 0; q < 4; ++q) {
            orient->setFromDouble(k, q, quaternion[q]);
        }
        pscale->setFromDouble(k, 0, c.scale);
        curveNum->setFromDouble(k, 0, c.curve);
    }
}

TEST_F(ChainCopiesTest, TemplatePointsMatchOneValueAtATimeAtEveryThreadCount) {
    // Curves of 1024, 1 and 1500 placements: indices restart on the first
    // point of a page and within one, the first curve's classes fill a page
    // with zeros, and a negative rotation turns index 0 by -0.
    const struct {
        const char* what;
        float rotation;
    } cases[] = {{"no rotation", 0.0f},
                 {"negative rotation", -0.3f},
                 {"positive rotation", 1.25f},
                 {"rotation -0", -0.0f}};
    // Points 0 to 1023 belong to the first curve, point 1024 alone to the second, and the third
    // starts at 1025; together 2525.
    const int32_t lengths[] = {1024, 1, 1500};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChainPlan plan;
        plan.rotation = c.rotation;
        for (int32_t r = 0; r < 3; ++r) {
            ChainCurve curve;
            // Numbers 1, 3 and 5 differ from the positions 0, 1 and 2, so writing one for the
            // other would show.
            curve.curve = 2 * r + 1;
            curve.scale = 0.5f + static_cast<float>(r);
            plan.curves.push_back(curve);
            for (int32_t i = 0; i < lengths[r]; ++i) {
                const auto n = static_cast<int32_t>(plan.placements.size());
                plan.placements.push_back(
                    {0.25f * static_cast<float>(i), r == 0 ? 0 : i % 3, 0.5f * static_cast<float>(r), i});
                plan.kept.push_back({n, r});
            }
        }
        Detail expected(&strings);
        templatePointsByValue(plan, expected);
        // Bits rather than values, because 0 and -0 compare equal as numbers.
        const std::vector<int64_t> bits = chain_test::pointBits(expected, kTemplateNames);
        for (const int threads : {1, 2, 7}) {
            SCOPED_TRACE(threads);
            // The cap on threads lasts as long as this object, so it is made anew inside the loop
            // and has to be alive during buildTemplatePoints.
            const tbb::global_control limit(tbb::global_control::max_allowed_parallelism,
                                            static_cast<size_t>(threads));
            Detail points(&strings);
            buildTemplatePoints(plan, points);
            ASSERT_EQ(points.pointCount(), 2525);
            EXPECT_EQ(chain_test::pointBits(points, kTemplateNames), bits);
        }
    }
}

// An empty plan still has to leave the attributes behind, so that a lookup by name finds them on a
// detail without points.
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
        // The last case needs a detail without the __index that the cases before it set, so the
        // rebuild has to come first.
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

// Only text names are extended; a numeric piece keeps its value although an __index is present.
TEST_F(ChainCopiesTest, NumericRigidPieceIsLeftAlone) {
    buildPolygons(d, 2, {});
    setNumbers(d, AttributeOwner::Point, "__rigid_piece", Storage::Int, {4, 5});
    setNumbers(d, AttributeOwner::Point, "__index", Storage::Int, {1, 2});
    makeRigidNamesUnique(d);
    EXPECT_EQ(value(d, AttributeOwner::Point, "__rigid_piece", 1), 5.0);
}

// A curve's range spans the z of the primitives on it, and -1..9 is moved to 0..10. Leaving out
// the ends takes the cap widths off, so 0..10 with caps 1 and 2 gives 1..8. A primitive whose
// points disagree goes to the larger curve number. Numbers 3 and -1 match none of the three curves
// and are ignored, and a curve without primitives gets 0 and 0, caps or not.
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
            // Two new points per primitive, numbered from the count so far: the first gets 0 and
            // 1, the second 2 and 3. The curve numbers are appended afterwards, since their count
            // supplies these indices.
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
        // Three primitives stand for curves 0, 1 and 2; the ranges land on them, and they can
        // share two points.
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
    // Points 2 and 3 are on curve 0 and come first; the others follow in their old order.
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
            // Read through the vertex, so that the link is checked as well: old point 0 now has
            // number 2, and the third primitive must point there.
            const int64_t point = d.vertexPoint.get(info.start + v, 0);
            EXPECT_EQ(value(d, AttributeOwner::Point, "P", point), prims[prim][v]);
        }
        EXPECT_EQ(value(d, AttributeOwner::Primitive, "__curve_num_chain", prim), prim < 2 ? 0.0 : 1.0);
    }
}

// With no number to sort by, no primitive attribute is made and the first polygon still starts at
// point 2.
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
