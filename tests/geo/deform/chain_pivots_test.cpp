/*
 * Checks the two stages that turn a chain plan into placement points. buildPivotGuide lays out
 * centre and pivot points along Z and records their numbers in ChainPivots;
 * buildPivotTemplatePoints then reads the plan, those numbers and the guide to write one point per
 * kept placement. The guide has to be built first, and tests for the deformed mode change its
 * points between the two calls. A small plan is checked against hand-worked numbers, and a large
 * one against plain loops that write one value at a time, under several thread limits.
 */
#include "geo/deform/chain_pivots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <tbb/global_control.h>

#include "core/math/vec3.h"
#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/deform/chain_pieces.h"
#include "geo/deform/chain_test_geometry.h"

namespace zv::geo::deform {
namespace {

using V3 = math::Vec3<float>;

// Holds one small plan and the outputs of both stages, so a test can run the guide, edit it
// through the recorded point numbers and then build the templates.
class ChainPivotsTest : public testing::Test {
protected:
    // Curve record 0 (curve 4) holds placements 0, 1 and 2, the last removed,
    // with placement 3 as its end cap; curve record 1 (curve 6) holds 4.
    ChainPivotsTest() {
        // The values are centre, class, width, index, start, end and the removed flag. Placement
        // 3, for instance, is centred on 2.25 with width 0.5 and spans 2.0 to 2.5.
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
        // One entry per curve record, with -1 for a curve that has no end cap.
        plan.endCaps = {3, -1};
        // Pairs of placement and curve record; removed placement 2 is left out. Template points
        // follow this order, so template 2 is placement 3 and template 3 is placement 4, which the
        // expectations below rely on.
        plan.kept = {{0, 0}, {1, 0}, {3, 0}, {4, 1}};
        // A quarter turn per index step, so index 1 already swaps the axes and gives round
        // numbers.
        plan.rotation = static_cast<float>(M_PI / 2);
    }

    // A null name reads the positions. A missing attribute gives an empty vector, which expectNear
    // then rejects by its size.
    std::vector<double> point(const Detail& d, const char* name, int64_t p, int64_t n) {
        const Attribute* a = name ? d.findAttribute(AttributeOwner::Point, name) : d.P();
        std::vector<double> out;
        for (int64_t c = 0; a && c < n; ++c) {
            out.push_back(a->getAsDouble(p, c));
        }
        return out;
    }
    // ASSERT_EQ needs a function returning void, and leaves just this helper when the sizes
    // differ, before the loop could read past the end of want.
    static void expectNear(const std::vector<double>& got, const std::vector<double>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], want[i], 1e-6) << i;
        }
    }

    // Comes before the two Details because they keep its address and must be destroyed first.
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
    // Removed placement 2 gets no points, and -1 marks that; code using these numbers has to test
    // for it.
    EXPECT_EQ(pivots.centre[2], -1);
    EXPECT_EQ(pivots.start[2], -1);
    ASSERT_EQ(guide.primitiveCount(), 2);
    // Points 0 to 2 are the centres, 3 to 8 the start and end pairs of placements 0, 1 and 4, and
    // 9 to 11 the cap's centre, start and end. Each curve's primitive visits its own centres, then
    // its pivots, then its cap.
    const std::vector<std::vector<int64_t>> prims = {{0, 1, 3, 4, 5, 6, 9, 10, 11}, {2, 7, 8}};
    for (int64_t prim = 0; prim < 2; ++prim) {
        const PrimitiveInfo info = guide.primitiveInfo(prim);
        EXPECT_FALSE(info.closed);
        std::vector<int64_t> got;
        for (int32_t v = 0; v < info.vertexCount; ++v) {
            got.push_back(guide.vertexPoint.get(info.start + v, 0));
        }
        EXPECT_EQ(got, prims[prim]) << prim;
        // The attribute carries the curve's own number, 4 or 6, and not its record index 0 or 1.
        EXPECT_EQ(guide.findAttribute(AttributeOwner::Primitive, "__curve_num_chain")->getAsDouble(prim, 0),
                  prim == 0 ? 4.0 : 6.0);
    }
    // Touching placements do not share a pivot: points 4 and 5 both sit at z = 1, as the end of
    // placement 0 and the start of placement 1, so they can move apart when deformed.
    const double zs[] = {0.5, 1.5, 1.0, 0, 1, 1, 2, 0, 2, 2.25, 2.0, 2.5};
    for (int64_t p = 0; p < 12; ++p) {
        expectNear(point(guide, nullptr, p, 3), {0, 0, zs[p]});
    }
    // Placement 1 turns a quarter; record 0 scales by 2.
    expectNear(point(guide, "up", 1, 3), {-1, 0, 0});
    expectNear(point(guide, "N", 1, 3), {0, 0, 1});
    // The guide's transform holds the curve's scale alone; the quarter turn lives in up.
    expectNear(point(guide, "transform", 1, 9), {2, 0, 0, 0, 2, 0, 0, 0, 2});
    expectNear(point(guide, "transform", 2, 9), {1, 0, 0, 0, 1, 0, 0, 0, 1});
}

TEST_F(ChainPivotsTest, UndeformedTemplatesSitOnZWithoutScale) {
    buildPivotGuide(plan, guide, pivots);
    buildPivotTemplatePoints(plan, pivots, guide, false, "upos", points);
    ASSERT_EQ(points.pointCount(), 4);
    // The name is passed, but no attribute appears because the undeformed mode does not write one.
    EXPECT_EQ(points.findAttribute(AttributeOwner::Point, "upos"), nullptr);
    expectNear(point(points, nullptr, 1, 3), {0, 0, 1.5});
    // The rows are side, up and forward. Up is (-1, 0, 0) after the quarter turn, and its cross
    // product with forward (0, 0, 1) gives the side (0, 1, 0). The curve's scale of 2 is left out.
    expectNear(point(points, "transform", 1, 9), {0, 1, 0, -1, 0, 0, 0, 0, 1});
    expectNear(point(points, "transform", 0, 9), {1, 0, 0, 0, 1, 0, 0, 0, 1});
    // Template 2 is the end cap, so its class, index and width come from placement 3.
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
    // Halfway between x = 1 and x = 3, although the guide's centre point still lies on Z.
    expectNear(point(points, nullptr, 0, 3), {2, 0, 0});
    expectNear(point(points, "N", 0, 3), {1, 0, 0});
    expectNear(point(points, "up", 0, 3), {0, 1, 0});
    // Side is up cross forward, (0, 1, 0) by (1, 0, 0), giving (0, 0, -1). The three rows are then
    // multiplied by the length 2 of the matching guide transform rows.
    expectNear(point(points, "transform", 0, 9), {0, 0, -2, 0, 2, 0, 2, 0, 0});
    expectNear(point(points, "upos", 0, 1), {0.25});
    expectNear(point(points, "up", 1, 3), {0, 0, 0});
    // With up along forward, side and up collapse to zero and just the forward row keeps its
    // length 2; no NaN may come out of the division.
    expectNear(point(points, "transform", 1, 9), {0, 0, 0, 0, 0, 0, 0, 0, 2});
    expectNear(point(points, "N", 3, 3), {0, 0, 0});
    expectNear(point(points, "up", 3, 3), {0, 0, 0});
    // Zero width wipes out forward, and side and up with it, so the whole matrix is zero.
    expectNear(point(points, "transform", 3, 9), {0, 0, 0, 0, 0, 0, 0, 0, 0});
}

TEST_F(ChainPivotsTest, NoUposAttributeForAnEmptyName) {
    buildPivotGuide(plan, guide, pivots);
    // The source values exist here, so the empty name alone must stop the copy.
    guide.addAttribute(AttributeOwner::Point, "__curveu", Storage::Float, 1, 0, nullptr);
    buildPivotTemplatePoints(plan, pivots, guide, true, "", points);
    EXPECT_EQ(points.findAttribute(AttributeOwner::Point, ""), nullptr);
    EXPECT_EQ(points.findAttribute(AttributeOwner::Point, "__curveu"), nullptr);
    EXPECT_EQ(points.pointCount(), 4);
}

// Curves of 1024, 1 and 1500 placements, every seventh removed, the first
// and last with an end cap; indices restart on a page's first point and
// within a page, and the first curve's classes fill a page with zeros.
ChainPlan largePlan(float rotation) {
    ChainPlan plan;
    plan.rotation = rotation;
    const int32_t lengths[] = {1024, 1, 1500};
    for (int32_t r = 0; r < 3; ++r) {
        ChainCurve curve;
        // Numbers 0, 3 and 6 differ from the records 0, 1 and 2 after the first, so mixing up the
        // two would show.
        curve.curve = 3 * r;
        curve.scale = 0.75f + static_cast<float>(r);
        // Counts the kept placements of this curve alone: with i = 6 removed, i = 7 gets index 6.
        int32_t index = 0;
        for (int32_t i = 0; i < lengths[r]; ++i) {
            // Taken before the push, so it is the number the new placement will have.
            const auto n = static_cast<int32_t>(plan.placements.size());
            const float start = static_cast<float>(i);
            const bool removed = i % 7 == 6;
            plan.placements.push_back(
                {start + 0.5f, r == 0 ? 0 : i % 2, 1.0f, removed ? 0 : index, start, start + 1.0f, removed});
            curve.placements.push_back(n);
            if (!removed) {
                plan.kept.push_back({n, r});
                ++index;
            }
        }
        plan.curves.push_back(curve);
    }
    // Caps come after the placements of all three curves, at 2525 and 2526, so a cap's number is
    // far from those of its own curve.
    for (int32_t r = 0; r < 3; ++r) {
        plan.endCaps.push_back(r == 1 ? -1 : static_cast<int32_t>(plan.placements.size()));
        if (r != 1) {
            const float end = static_cast<float>(lengths[r]);
            // Has to come before the push below: size() is then still the cap's own number.
            plan.kept.push_back({static_cast<int32_t>(plan.placements.size()), r});
            plan.placements.push_back({end + 0.25f, 2, 0.5f, lengths[r], end, end + 0.5f});
        }
    }
    return plan;
}

// The offset first lets this read one row of a nine-value transform, starting at 3 * r. A null
// attribute reads as zero.
V3 read3(const Attribute* a, int64_t e, int64_t first) {
    if (!a) {
        return {0, 0, 0};
    }
    return {static_cast<float>(a->getAsDouble(e, first)), static_cast<float>(a->getAsDouble(e, first + 1)),
            static_cast<float>(a->getAsDouble(e, first + 2))};
}

// Negating the comparison sends NaN as well as zero to the zero vector, so no division by zero
// happens. The work stays in float because results are later compared exactly.
V3 norm(const V3& v) {
    const float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (!(squared > 0.0f)) {
        return {0, 0, 0};
    }
    const float l = std::sqrt(squared);
    return {v[0] / l, v[1] / l, v[2] / l};
}

// Argument order sets the sign: Y cross Z gives X, which is why up comes before forward when the
// side is built.
V3 cross(const V3& a, const V3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

void write3(Attribute* a, int64_t e, int64_t first, const V3& v) {
    for (int64_t c = 0; c < 3; ++c) {
        a->setFromDouble(e, first + c, v[static_cast<size_t>(c)]);
    }
}

// The guide's point attributes written one value at a time.
void guideByValue(const ChainPlan& plan, const ChainPivots& pivots, int64_t count, Detail& guide) {
    guide.setPointCount(count);
    Attribute* N =
        guide.addAttribute(AttributeOwner::Point, "N", Storage::Float, 3, kTypeInfoNormal, nullptr);
    Attribute* up =
        guide.addAttribute(AttributeOwner::Point, "up", Storage::Float, 3, kTypeInfoVector, nullptr);
    Attribute* transform =
        guide.addAttribute(AttributeOwner::Point, "transform", Storage::Float, 9, kTypeInfoMatrix3, nullptr);
    // Scale is stored per curve, but the loop below knows just the placement, so it is spread out
    // here, end caps included.
    std::vector<float> scaleOf(plan.placements.size(), 0.0f);
    for (size_t r = 0; r < plan.curves.size(); ++r) {
        for (const int32_t i : plan.curves[r].placements) {
            scaleOf[static_cast<size_t>(i)] = plan.curves[r].scale;
        }
        if (plan.endCaps[r] >= 0) {
            scaleOf[static_cast<size_t>(plan.endCaps[r])] = plan.curves[r].scale;
        }
    }
    // Inverts the pivots table: for each guide point, the placement it belongs to and its side, -1
    // for start, 0 for centre, 1 for end. The side value 2 means that no placement claimed the
    // point.
    std::vector<std::pair<size_t, int32_t>> entries(static_cast<size_t>(count), {0, 2});
    for (size_t i = 0; i < plan.placements.size(); ++i) {
        const int32_t points[3] = {pivots.start[i], pivots.centre[i], pivots.end[i]};
        for (int32_t side = -1; side <= 1; ++side) {
            // Removed placements hold -1 here and must not be used as an index.
            if (points[side + 1] >= 0) {
                entries[static_cast<size_t>(points[side + 1])] = {i, side};
            }
        }
    }
    for (int64_t e = 0; e < count; ++e) {
        const auto [i, side] = entries[static_cast<size_t>(e)];
        // Stops at a point the pivots do not mention, which would otherwise take its values from
        // placement 0.
        ASSERT_NE(side, 2) << e;
        const ChainPlacement& p = plan.placements[i];
        write3(guide.P(), e, 0, {0.0f, 0.0f, side < 0 ? p.start : side > 0 ? p.end : p.centre});
        write3(N, e, 0, {0.0f, 0.0f, 1.0f});
        const float a = static_cast<float>(p.index) * plan.rotation;
        // The Y axis turned about Z by the angle; a quarter turn gives (-1, 0, 0).
        write3(up, e, 0, {-std::sin(a), std::cos(a), 0.0f});
        // Components 0, 4 and 8 form the diagonal of the 3 by 3 matrix.
        for (int64_t c = 0; c < 9; ++c) {
            transform->setFromDouble(e, c, c % 4 == 0 ? scaleOf[i] : 0.0f);
        }
    }
}

// The template points written one value at a time.
void templatesByValue(const ChainPlan& plan, const ChainPivots& pivots, const Detail& guide, bool deformed,
                      const std::string& uposName, Detail& points) {
    const Attribute* gN = guide.findAttribute(AttributeOwner::Point, "N");
    const Attribute* gUp = guide.findAttribute(AttributeOwner::Point, "up");
    const Attribute* gTransform = guide.findAttribute(AttributeOwner::Point, "transform");
    const Attribute* gUpos = guide.findAttribute(AttributeOwner::Point, "__curveu");
    const auto count = static_cast<int64_t>(plan.kept.size());
    points.setPointCount(count);
    Attribute* cls = findOrCreateIntAttribute(points, AttributeOwner::Point, "__class");
    Attribute* chunk =
        findOrCreateFloatAttribute(points, AttributeOwner::Point, "__chunklen", 1, kTypeInfoNone);
    Attribute* index = findOrCreateIntAttribute(points, AttributeOwner::Point, "__index");
    Attribute* curveNum = findOrCreateIntAttribute(points, AttributeOwner::Point, "__curve_num_chain");
    Attribute* N = findOrCreateFloatAttribute(points, AttributeOwner::Point, "N", 3, kTypeInfoNormal);
    Attribute* up = findOrCreateFloatAttribute(points, AttributeOwner::Point, "up", 3, kTypeInfoVector);
    Attribute* transform =
        findOrCreateFloatAttribute(points, AttributeOwner::Point, "transform", 9, kTypeInfoMatrix3);
    Attribute* upos =
        deformed && !uposName.empty()
            ? findOrCreateFloatAttribute(points, AttributeOwner::Point, uposName, 1, kTypeInfoNone)
            : nullptr;
    for (int64_t k = 0; k < count; ++k) {
        const ChainKept& kept = plan.kept[static_cast<size_t>(k)];
        const auto i = static_cast<size_t>(kept.placement);
        const ChainPlacement& p = plan.placements[i];
        const int64_t g = pivots.centre[i];
        V3 at;
        V3 rows[3];
        V3 forward;
        V3 upward;
        // Deformed points take position and direction from the two pivots and just up, scale and
        // upos from the centre. Undeformed points copy the centre point and ignore the scale.
        if (deformed) {
            const V3 s = read3(guide.P(), pivots.start[i], 0);
            const V3 e = read3(guide.P(), pivots.end[i], 0);
            at = {(s[0] + e[0]) / 2.0f, (s[1] + e[1]) / 2.0f, (s[2] + e[2]) / 2.0f};
            forward = norm({e[0] - s[0], e[1] - s[1], e[2] - s[2]});
            const V3 side = norm(cross(norm(read3(gUp, g, 0)), forward));
            // Crossing again makes up perpendicular to forward, even when the guide's up leans
            // along the curve.
            upward = norm(cross(forward, side));
            const V3 scaled[3] = {side, upward, forward};
            for (int r = 0; r < 3; ++r) {
                const V3 row = read3(gTransform, g, 3 * r);
                // A row's length is its scale after deformation, so three unequal lengths stay
                // apart on the new axes.
                const float l = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
                rows[r] = {l * scaled[r][0], l * scaled[r][1], l * scaled[r][2]};
            }
        } else {
            at = read3(guide.P(), g, 0);
            forward = read3(gN, g, 0);
            upward = read3(gUp, g, 0);
            // The side is the one axis computed here; the other rows are copied from the guide as
            // they are.
            rows[0] = norm(cross(norm(upward), norm(forward)));
            rows[1] = upward;
            rows[2] = forward;
        }
        write3(points.P(), k, 0, at);
        write3(N, k, 0, forward);
        write3(up, k, 0, upward);
        for (int r = 0; r < 3; ++r) {
            write3(transform, k, 3 * r, rows[r]);
        }
        cls->setFromDouble(k, 0, p.cls);
        chunk->setFromDouble(k, 0, p.width);
        index->setFromDouble(k, 0, p.index);
        curveNum->setFromDouble(k, 0, plan.curves[static_cast<size_t>(kept.curve)].curve);
        // Written last on purpose: when upos is named __chunklen both pointers name the same
        // attribute, and the upos value has to win over the width.
        if (upos && gUpos) {
            upos->setFromDouble(k, 0, gUpos->getAsDouble(g, 0));
        }
    }
}

// Bends the guide: its points turn about Y by their z, up turns with them,
// the transform rows scale by 1, 2 and 3, and "__curveu" holds z / 10.
void bend(Detail& guide) {
    Attribute* up = guide.findAttribute(AttributeOwner::Point, "up");
    Attribute* transform = guide.findAttribute(AttributeOwner::Point, "transform");
    Attribute* curveu = guide.addAttribute(AttributeOwner::Point, "__curveu", Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < guide.pointCount(); ++p) {
        // Saved before the position is overwritten, since the angle and __curveu below both depend
        // on the original z.
        const float z = static_cast<float>(guide.P()->getAsDouble(p, 2));
        const float a = z * 0.01f;
        // Wraps the line onto a circle of radius 10: z = 100 gives an angle of 1 and lands near x
        // = 4.60, z = 8.41.
        write3(guide.P(), p, 0, {10.0f * (1.0f - std::cos(a)), 0.5f, 10.0f * std::sin(a)});
        const V3 u = read3(up, p, 0);
        // The built up vector has no z part, so the terms of the turn that would use it are left
        // out.
        write3(up, p, 0, {u[0] * std::cos(a), u[1], -u[0] * std::sin(a)});
        for (int64_t c = 0; c < 9; ++c) {
            // Integer division gives the row, so row 0 keeps its scale while rows 1 and 2 grow by
            // 2 and 3; swapped rows would then show.
            transform->setFromDouble(p, c, transform->getAsDouble(p, c) * static_cast<double>(1 + c / 3));
        }
        curveu->setFromDouble(p, 0, z / 10.0f);
    }
}

TEST(ChainPivotPagesTest, GuideAndTemplatesMatchOneValueAtATimeAtEveryThreadCount) {
    StringsTable strings;
    const std::vector<std::string> guideNames = {"P", "N", "up", "transform"};
    const struct {
        const char* what;
        float rotation;
        bool deformed;
        std::string upos;
    } cases[] = {
        {"no rotation, undeformed", 0.0f, false, "curvepos"},
        {"negative rotation, undeformed", -0.4f, false, ""},
        {"no rotation, deformed", 0.0f, true, "curvepos"},
        {"rotation, deformed", 0.7f, true, "curvepos"},
        {"deformed, upos without a name", -0.2f, true, ""},
        {"deformed, upos named P", 0.3f, true, "P"},
        {"deformed, upos named __chunklen", 0.3f, true, "__chunklen"},
        {"deformed, upos named N", 0.3f, true, "N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChainPlan plan = largePlan(c.rotation);
        std::vector<std::string> names = {"P", "__class", "__chunklen", "__index", "__curve_num_chain",
                                          "N", "up",      "transform"};
        if (c.deformed && !c.upos.empty()) {
            names.push_back(c.upos);
        }
        std::vector<int64_t> expectedGuide;
        std::vector<int64_t> expectedPoints;
        std::vector<int64_t> expectedVertices;
        // One thread has to come first, because that pass fills the expected values which the
        // later passes compare against.
        for (const int threads : {1, 3, 8}) {
            SCOPED_TRACE(threads);
            // Caps TBB's parallelism until the end of this pass, covering both builds.
            const tbb::global_control limit(tbb::global_control::max_allowed_parallelism,
                                            static_cast<size_t>(threads));
            Detail guide(&strings);
            ChainPivots pivots;
            buildPivotGuide(plan, guide, pivots);
            std::vector<int64_t> vertices;
            for (int64_t v = 0; v < guide.vertexCount(); ++v) {
                vertices.push_back(guide.vertexPoint.get(v, 0));
            }
            if (threads == 1) {
                Detail byValue(&strings);
                // Has to run before bend changes the guide. It takes the point numbers from
                // pivots, so it checks the values at those points; their layout is checked with
                // the small plan above.
                guideByValue(plan, pivots, guide.pointCount(), byValue);
                expectedGuide = chain_test::pointBits(byValue, guideNames);
                expectedVertices = vertices;
            }
            // Compared as integers without a tolerance, so the float operations have to match the
            // plain loops down to the last bit.
            EXPECT_EQ(chain_test::pointBits(guide, guideNames), expectedGuide);
            // The expected list comes from the one-thread pass, so this checks that more threads
            // give the same vertex order.
            EXPECT_EQ(vertices, expectedVertices);
            if (c.deformed) {
                bend(guide);
            }
            Detail points(&strings);
            buildPivotTemplatePoints(plan, pivots, guide, c.deformed, c.upos, points);
            if (threads == 1) {
                Detail byValue(&strings);
                // Reads the same bent guide as the call above, so a difference can come just from
                // how the templates are computed.
                templatesByValue(plan, pivots, guide, c.deformed, c.upos, byValue);
                expectedPoints = chain_test::pointBits(byValue, names);
            }
            EXPECT_EQ(chain_test::pointBits(points, names), expectedPoints);
        }
    }
}

}  // namespace
}  // namespace zv::geo::deform
