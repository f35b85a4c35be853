/*
 * Checks which attribute values and group memberships convertToPolygons gives its output. Each
 * test builds src, adds attributes or groups to it, converts into dst with a chosen parameter
 * source and reads dst back. Attributes and groups come after build because build sets the element
 * counts they are filled against. In dst the retained source points come first and the curve
 * samples after them, so expected indices follow that new numbering.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/element_group.h"
#include "core/strings_table.h"
#include "geo/curve/convert_to_polygons.h"
#include "geo/curve/curve_test_geometry.h"

namespace zv::geo::curve {
namespace {

using curve_test::Prim;
using curve_test::range;

// Gives each curve the same parameters whatever its basis; the list is captured by value, so it
// outlives this call.
ParameterSource fixed(std::vector<double> params) {
    return [params](const Basis&, const ControlPoints&, ParameterList& out) {
        out.assign(params.begin(), params.end());
    };
}

ParameterSource perSpan(int32_t count) {
    return [count](const Basis& b, const ControlPoints&, ParameterList& out) {
        sampleParameters(b, count, out);
    };
}

class ConvertAttributes : public ::testing::Test {
protected:
    // Takes values in element order with components side by side: at tuple 2, values[3] lands in
    // element 1, component 1. The elements must already exist in src.
    Attribute* add(AttributeOwner owner, const char* name, Storage storage, int64_t tuple,
                   const std::vector<double>& values) {
        Attribute* a = src.addAttribute(owner, name, storage, tuple, 0, nullptr);
        for (std::size_t i = 0; i < values.size(); ++i) {
            a->setFromDouble(static_cast<int64_t>(i) / tuple, static_cast<int64_t>(i) % tuple, values[i]);
        }
        return a;
    }

    std::vector<double> values(AttributeOwner owner, const char* name, int64_t component = 0) {
        const Attribute* a = dst.findAttribute(owner, name);
        EXPECT_NE(a, nullptr) << name;
        std::vector<double> out;
        const int64_t n = dst.attributes(owner).elementCount;
        for (int64_t i = 0; a && i < n; ++i) {
            out.push_back(a->getAsDouble(i, component));
        }
        return out;
    }

    std::vector<int64_t> members(AttributeOwner owner, const char* name) {
        const ElementGroup* g = dst.groupTables[static_cast<std::size_t>(owner)].find(name);
        EXPECT_NE(g, nullptr) << name;
        std::vector<int64_t> out;
        for (int64_t i = 0; g && i < g->bits.size(); ++i) {
            if (g->contains(i)) {
                out.push_back(i);
            }
        }
        return out;
    }

    ElementGroup* group(AttributeOwner owner, const char* name, const std::vector<int64_t>& elements,
                        bool ordered = false) {
        ElementGroup* g = src.addGroup(owner, name, ordered, false);
        for (const int64_t e : elements) {
            g->add(e);
        }
        return g;
    }

    // Declared before both containers, which are given a pointer to it, so that it is destroyed
    // after them. Sharing one table also lets string handles copied from src be looked up for dst.
    StringsTable strings;
    Detail src{&strings};
    Detail dst{&strings};
};

// Floats blend with the basis values; integers follow the heaviest control
// point, the lower one on ties.
TEST_F(ConvertAttributes, SamplesBlendFloatsAndTakeIntegersFromTheHeaviestControlPoint) {
    curve_test::build(src, {{0, 0, 0}, {2, 0, 0}}, {{1, false, {0, 1}, 2, {0, 0, 1, 1}}});
    add(AttributeOwner::Point, "f", Storage::Float, 1, {10, 20});
    add(AttributeOwner::Point, "i", Storage::Int, 1, {1, 2});
    add(AttributeOwner::Vertex, "vd", Storage::Double, 2, {0, 100, 4, 200});
    convertToPolygons(dst, src, fixed({0.25, 0.5, 0.75}), false);
    ASSERT_EQ(dst.pointCount(), 3);
    // At u = 0.25 the basis values are 0.75 and 0.25, giving 10 * 0.75 + 20 * 0.25 = 12.5. The
    // numbers are exact in binary, so exact comparison works.
    EXPECT_EQ(values(AttributeOwner::Point, "f"), (std::vector<double>{12.5, 15, 17.5}));
    // u = 0.5 is the tie and takes the lower control point's 1; only at 0.75 does the second one
    // win.
    EXPECT_EQ(values(AttributeOwner::Point, "i"), (std::vector<double>{1, 1, 2}));
    EXPECT_EQ(values(AttributeOwner::Vertex, "vd", 0), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(values(AttributeOwner::Vertex, "vd", 1), (std::vector<double>{125, 150, 175}));
    EXPECT_EQ(values(AttributeOwner::Point, "P"), (std::vector<double>{0.5, 1, 1.5}));
}

// Of a sextic's six non-zero basis values the four largest are kept and
// renormalised; the position still uses all six.
TEST_F(ConvertAttributes, AtMostFourControlPointsSourceASample) {
    curve_test::build(src, curve_test::pointsOnX(6), {{2, false, range(6), 6, {0, 1}}});
    add(AttributeOwner::Point, "f", Storage::Double, 1, {0, 1, 4, 9, 16, 25});
    convertToPolygons(dst, src, fixed({0.5}), false);
    ASSERT_EQ(dst.pointCount(), 1);
    // Basis values 1, 5, 10, 10, 5, 1 over 32: points 2, 3, 1 and 4 remain.
    const float w10 = static_cast<float>(10.0 / 30.0);
    // The weights are rounded to float before blending, so the expected value must do the same to
    // agree to double precision.
    const float w5 = static_cast<float>(5.0 / 30.0);
    // Using all six would give 240 / 32 = 7.5; the four kept give 215 / 30, about 7.17, so the two
    // results cannot be confused.
    const double blended = 4.0 * w10 + 9.0 * w10 + 1.0 * w5 + 16.0 * w5;
    EXPECT_DOUBLE_EQ(values(AttributeOwner::Point, "f")[0], blended);
    EXPECT_EQ(values(AttributeOwner::Point, "P")[0], 2.5);
}

TEST_F(ConvertAttributes, RationalSamplesUseWeightedValuesAndGetUnitWeight) {
    curve_test::build(src, {{0, 0, 0}, {2, 0, 0}}, {{1, false, {0, 1}, 2, {0, 0, 1, 1}}});
    // Component 0 is the weight, here 1 and 3. At u = 0.5 both basis values are 0.5, so the
    // weighted shares are 0.5 and 1.5, normalised to 0.25 and 0.75: x = 2 * 0.75 = 1.5 and f = 8 *
    // 0.75 = 6.
    add(AttributeOwner::Point, "Pw", Storage::Float, 4, {1, 7, 0, 0, 3, 11, 0, 0});
    add(AttributeOwner::Vertex, "f", Storage::Float, 1, {0, 8});
    convertToPolygons(dst, src, fixed({0.5}), false);
    EXPECT_EQ(values(AttributeOwner::Point, "P"), (std::vector<double>{1.5}));
    EXPECT_EQ(values(AttributeOwner::Vertex, "f"), (std::vector<double>{6}));
    EXPECT_EQ(values(AttributeOwner::Point, "Pw", 0), (std::vector<double>{1}));
    // This component blends with the same shares, 7 * 0.25 + 11 * 0.75 = 10, while component 0
    // becomes 1.
    EXPECT_EQ(values(AttributeOwner::Point, "Pw", 1), (std::vector<double>{10}));
}

// At the simple knot u = 1 of a cubic, control point 4 has basis value 0:
// it neither blends nor decides group membership.
TEST_F(ConvertAttributes, SamplesJoinGroupsOfEveryControlPointThatWeighs) {
    curve_test::build(src, curve_test::pointsOnX(6),
                      {{1, false, range(5), 4, {0, 0, 0, 0, 1, 2, 2, 2, 2}}, {0, false, {4, 5}}});
    group(AttributeOwner::Point, "inner", {1, 2, 3});
    group(AttributeOwner::Point, "late", {2, 3, 4, 5});
    group(AttributeOwner::Vertex, "first", {0});
    convertToPolygons(dst, src, fixed({0, 1}), false);
    // Retained: 4 and 5 of the polyline; samples 2 and 3.
    ASSERT_EQ(dst.pointCount(), 4);
    // The sample at u = 1 weighs control points 1, 2 and 3 by 1/4, 1/2 and 1/4, all of them in the
    // group. The sample at u = 0 rests on control point 0 alone and stays out.
    EXPECT_EQ(members(AttributeOwner::Point, "inner"), (std::vector<int64_t>{3}));
    // Point 1 is not in this group, which keeps the sample at u = 1 out; the members are the
    // retained points 4 and 5, now 0 and 1.
    EXPECT_EQ(members(AttributeOwner::Point, "late"), (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(members(AttributeOwner::Vertex, "first"), (std::vector<int64_t>{0}));
}

TEST_F(ConvertAttributes, PrimitiveAndDetailValuesAndGroupsAreCopied) {
    curve_test::build(
        src, curve_test::pointsOnX(7),
        {{0, true, {0, 1, 2}}, {1, false, {3, 4, 5, 6}, 4, {0, 0, 0, 0, 1, 1, 1, 1}}, {0, false, {2, 3}}});
    add(AttributeOwner::Primitive, "area", Storage::Double, 1, {1.5, 2.5, 3.5});
    Attribute* name = src.addAttribute(AttributeOwner::Primitive, "name", Storage::String, 1, 0, nullptr);
    auto& ids = std::get<PageAttribute<int>>(name->values);
    ids.set(0, 0, name->addString("tri"));
    ids.set(1, 0, name->addString("curve"));
    // A handle of -1 names no string; the lookup below must still succeed for the copied value.
    ids.set(2, 0, -1);
    add(AttributeOwner::Detail, "frame", Storage::Int64, 1, {42});
    group(AttributeOwner::Primitive, "picked", {2, 0}, true);
    group(AttributeOwner::Primitive, "curves", {1});
    convertToPolygons(dst, src, perSpan(1), false);
    ASSERT_EQ(dst.primitiveCount(), 3);
    EXPECT_EQ(values(AttributeOwner::Primitive, "area"), (std::vector<double>{1.5, 2.5, 3.5}));
    EXPECT_EQ(values(AttributeOwner::Detail, "frame"), (std::vector<double>{42}));
    const Attribute* names = dst.findAttribute(AttributeOwner::Primitive, "name");
    ASSERT_NE(names, nullptr);
    std::vector<std::string> texts;
    for (int64_t p = 0; p < 3; ++p) {
        TrackedString text;
        EXPECT_TRUE(strings.get(std::get<PageAttribute<int>>(names->values).get(p, 0), text));
        texts.emplace_back(text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"tri", "curve", ""}));
    EXPECT_EQ(members(AttributeOwner::Primitive, "curves"), (std::vector<int64_t>{1}));
    const ElementGroup* picked = dst.groupTables[2].find("picked");
    ASSERT_NE(picked, nullptr);
    EXPECT_TRUE(picked->ordered);
    // Added as 2 then 0; a copy that walked the membership bits would give 0, 2.
    EXPECT_EQ(std::vector<int64_t>(picked->order.begin(), picked->order.end()), (std::vector<int64_t>{2, 0}));
}

// Edges between retained points are renumbered; edges that touch a point of
// curves alone, and groups with names the container refuses, are dropped.
TEST_F(ConvertAttributes, EdgeGroupsKeepEdgesBetweenRetainedPoints) {
    curve_test::build(
        src, curve_test::pointsOnX(7),
        {{1, false, range(4), 4, {0, 0, 0, 0, 1, 1, 1, 1}}, {0, true, {3, 4, 5}}, {0, false, {6, 1}}});
    EdgeGroup* edges = src.edgeGroups.create("seam", false);
    edges->add(3, 4);
    edges->add(5, 4);
    edges->add(2, 3);
    edges->add(6, 1);
    edges->add(0, 2);
    src.edgeGroups.create("bad name", false)->add(3, 4);
    convertToPolygons(dst, src, perSpan(1), false);
    // Retained in order: 1, 3, 4, 5, 6.
    ASSERT_EQ(dst.edgeGroups.live.size(), 1u);
    const EdgeGroup* seam = dst.edgeGroups.find("seam");
    ASSERT_NE(seam, nullptr);
    std::vector<std::pair<int64_t, int64_t>> got;
    seam->forEachEdge([&](int64_t a, int64_t b) { got.emplace_back(a, b); });
    // Points 1, 3, 4, 5, 6 become 0 to 4, so 5-4 turns into 3-2 and 6-1 into 4-0 with direction
    // kept. 2-3 and 0-2 touch points 0 or 2, which only the curve uses.
    EXPECT_EQ(got, (std::vector<std::pair<int64_t, int64_t>>{{1, 2}, {3, 2}, {4, 0}}));
}

}  // namespace
}  // namespace zv::geo::curve
