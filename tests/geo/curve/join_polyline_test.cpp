/*
 * Holds the polyline shortcut for joining chains to the result of the general curve joining.
 * expectBothJoinsEqual first asks joinsAsPolyline whether the shortcut applies, then runs
 * appendJoinedChain and appendPolylineChain on the same chain and compares their control points
 * and records exactly. Small hand-made chains cover the settings one by one, a chain of 5000
 * pieces covers long input, and the last test pins down which settings and primitives the shortcut
 * accepts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/curve/join_output.h"
#include "geo/curve/join_polyline.h"

namespace zv {
namespace {

using curve_test::Prim;
using geo::curve::JoinControlPoint;
using geo::curve::JoinControlPoints;
using geo::curve::JoinOutputPrim;
using geo::curve::JoinSettings;

// Irregular points so that end distances, blends and their roundings differ.
const std::vector<math::Vec3d> kPoints = {{0, 0, 0},     {1.1, 0.3, 0}, {2.7, -0.4, 0.2}, {0.1, 1.9, 0},
                                          {3.3, 0.2, 1}, {0.3, 0.7, 0}, {5.1, 2.2, 0.5},  {2.9, 1.1, 0},
                                          {4.4, 0, 0.1}, {1.7, 3.1, 0}, {7.3, 0.9, 0.3},  {6.1, 5.5, 0}};

// Sets only the three options that the cases vary. Tolerance and loop keep their defaults, which
// the polyline path accepts.
JoinSettings settings(bool blend, double bias, bool proximity) {
    JoinSettings s;
    s.blend = blend;
    s.bias = bias;
    s.proximity = proximity;
    return s;
}

// The entries of reversed run parallel to prims, one flag per piece, so both lists need the same
// length.
struct PolylineCase {
    const char* what;
    std::vector<Prim> prims;
    std::vector<uint8_t> reversed;
    JoinSettings settings;
};

void PrintTo(const PolylineCase& c, std::ostream* out) {
    *out << c.what;
}

const Prim kLine0{0, false, {0, 1}};
const Prim kLine1{0, false, {2, 3}};
const Prim kLine2{0, false, {4, 5, 6}};
const Prim kLine3{0, false, {7, 8}};
const Prim kClosed{0, true, {9, 10, 11}};
// Starts at point 1, where kLine0 ends, and finishes at point 4, where kLine2 begins. Placed
// between those two, it gives joints whose ends are the very same point.
const Prim kShared{0, false, {1, 4}};

// Joins the chain both ways and compares every control point, key, source
// and record field bit for bit.
void expectBothJoinsEqual(const geo::Detail& in, const std::vector<int32_t>& prims,
                          const std::vector<uint8_t>& reversed, const JoinSettings& settings) {
    // The comparison makes sense only for chains the polyline path accepts, so a case it refuses
    // fails here instead of being joined.
    ASSERT_TRUE(geo::curve::joinsAsPolyline(in, prims, settings));
    JoinControlPoints general;
    TrackedVector<double> knots;
    geo::curve::JoinWork work;
    JoinOutputPrim generalRecord;
    ASSERT_TRUE(
        geo::curve::appendJoinedChain(in, prims, reversed, settings, work, general, knots, generalRecord));
    geo::curve::JoinPolylineWork polyline;
    JoinControlPoints fast;
    JoinOutputPrim fastRecord;
    geo::curve::appendPolylineChain(in, prims, reversed, settings, polyline, fast, fastRecord);

    // appendPolylineChain has no knot output, so the general joining must not produce knots for
    // these chains either.
    EXPECT_TRUE(knots.empty());
    EXPECT_EQ(fastRecord.kind, generalRecord.kind);
    EXPECT_EQ(fastRecord.order, generalRecord.order);
    EXPECT_EQ(fastRecord.closed, generalRecord.closed);
    EXPECT_EQ(fastRecord.joined, generalRecord.joined);
    // Asserted because the loop reads both lists up to the size of the first.
    ASSERT_EQ(fast.size(), general.size());
    for (std::size_t j = 0; j < fast.size(); ++j) {
        SCOPED_TRACE(j);
        const JoinControlPoint& f = fast[j];
        const JoinControlPoint& g = general[j];
        // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as equal. It also accepts
        // identical NaNs, which == would reject.
        EXPECT_EQ(std::memcmp(f.position.data(), g.position.data(), sizeof(f.position)), 0);
        EXPECT_EQ(f.key, g.key);
        ASSERT_EQ(f.source.count, g.source.count);
        EXPECT_EQ(f.source.copySlot, g.source.copySlot);
        // Runs over all slots, not only the first source.count, so both joinings must leave the
        // unused indices and weights with the same contents too.
        for (int32_t k = 0; k < geo::ElementSource::kMaxSources; ++k) {
            EXPECT_EQ(f.source.indices[k], g.source.indices[k]);
            EXPECT_EQ(std::memcmp(&f.source.weights[k], &g.source.weights[k], sizeof(float)), 0);
        }
    }
}

class JoinPolylineTest : public testing::TestWithParam<PolylineCase> {};

// The polyline path gives every control point, key, source and record field
// of the general curve joining, bit for bit.
TEST_P(JoinPolylineTest, MatchesTheGeneralJoining) {
    const PolylineCase& c = GetParam();
    StringsTable strings;
    geo::Detail in(&strings);
    curve_test::build(in, kPoints, c.prims);
    std::vector<int32_t> prims;
    // The chain takes every primitive in the order listed, so the order within a case is the
    // joining order.
    for (std::size_t p = 0; p < c.prims.size(); ++p) {
        prims.push_back(static_cast<int32_t>(p));
    }
    expectBothJoinsEqual(in, prims, c.reversed, c.settings);
}

// Bias takes both extremes, 0 and 1, as well as 0.5 and the uneven 0.3, where mixing up the two
// sides of a joint changes the result. The last case sets the tolerance in a lambda because
// settings() has no parameter for it.
INSTANTIATE_TEST_SUITE_P(
    Chains, JoinPolylineTest,
    testing::Values(
        PolylineCase{"one polyline", {kLine2}, {0}, settings(true, 0.5, true)},
        PolylineCase{"one reversed closed polygon", {kClosed}, {1}, settings(true, 0.5, false)},
        PolylineCase{"two lines, closest ends", {kLine0, kLine1}, {0, 0}, settings(true, 0.5, true)},
        PolylineCase{"four pieces, closest ends, bias 0.3",
                     {kLine0, kLine1, kLine2, kLine3},
                     {0, 0, 0, 0},
                     settings(true, 0.3, true)},
        PolylineCase{"pieces in given directions, bias 0",
                     {kLine2, kLine0, kLine3, kLine1},
                     {1, 0, 1, 0},
                     settings(true, 0.0, false)},
        PolylineCase{"bias 1 with a closed polygon inside",
                     {kLine0, kClosed, kLine3},
                     {0, 0, 1},
                     settings(true, 1.0, true)},
        PolylineCase{
            "a shared point at the joint", {kLine0, kShared, kLine2}, {0, 0, 0}, settings(true, 0.5, true)},
        PolylineCase{"bridged", {kLine3, kLine2, kClosed, kLine0}, {0, 1, 0, 0}, settings(false, 0.5, true)},
        PolylineCase{"tolerance 0 bridges",
                     {kLine0, kLine1, kLine2},
                     {0, 0, 0},
                     [] {
                         JoinSettings s = settings(true, 0.5, true);
                         s.tolerance = 0.0;
                         return s;
                     }()}),
    [](const testing::TestParamInfo<PolylineCase>& info) { return "case" + std::to_string(info.index); });

// A chain over several pages of pieces, with the ends of neighbours in every
// relative direction and some pieces reversed by the chain, so that turns
// carry across page boundaries.
TEST(JoinPolyline, LongChainsMatchTheGeneralJoining) {
    StringsTable strings;
    geo::Detail in(&strings);
    std::vector<math::Vec3d> points;
    std::vector<Prim> prims;
    std::vector<int32_t> chain;
    for (int64_t i = 0; i < 5000; ++i) {
        const double x = 0.37 * static_cast<double>(i);
        points.push_back({x, static_cast<double>(i % 7) * 0.3, 0.1});
        // The offset in x is -0.5, 0.11 or 0.72 as i % 3 is 0, 1 or 2, so the second end lies now
        // behind and now ahead of the first, and the closest ends vary along the chain.
        points.push_back({x + 0.61 * static_cast<double>(i % 3) - 0.5, static_cast<double>(i % 5), 0});
        const int64_t a = 2 * i + (i % 4 == 1 ? 1 : 0);
        // The two point numbers of a piece are 2i and 2i + 1, which add up to 4i + 1, so
        // subtracting a gives the other one. Piece 4 is {8, 9}, while piece 5 has a = 11 and
        // becomes {11, 10}, stored backwards.
        prims.push_back({0, false, {a, 4 * i + 1 - a}});
        chain.push_back(static_cast<int32_t>(i));
    }
    curve_test::build(in, points, prims);
    std::vector<uint8_t> reversed;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        // Flags repeat every 3 pieces and the backwards storage every 4, so each combination of
        // the two occurs within 12 pieces.
        reversed.push_back(i % 3 == 0 ? 1 : 0);
    }
    for (const bool blend : {true, false}) {
        for (const bool proximity : {true, false}) {
            SCOPED_TRACE(testing::Message() << "blend " << blend << ", closest ends " << proximity);
            // Both blend and closest ends are tried on and off, four joins in all, with the uneven
            // bias 0.3.
            expectBothJoinsEqual(in, chain, reversed, settings(blend, 0.3, proximity));
        }
    }
}

// Refinement, the wrap and curves take the general joining.
TEST(JoinPolyline, OnlyPolygonsWithoutRefinementOrWrap) {
    StringsTable strings;
    geo::Detail in(&strings);
    const std::vector<double> knots = {0, 0, 1, 1};
    // Primitive 2 is a curve of order 2 on two points, which needs 2 + 2 = 4 knots. It is the only
    // one here that is not a polygon.
    curve_test::build(in, kPoints, {kLine0, kLine1, Prim{1, false, {4, 5}, 2, knots}});
    const std::vector<int32_t> polygons = {0, 1};
    const std::vector<int32_t> withCurve = {0, 2};
    // The same settings object is changed step by step, so each check below builds on the changes
    // before it.
    JoinSettings s;
    EXPECT_TRUE(geo::curve::joinsAsPolyline(in, polygons, s));
    // One curve is enough to refuse the chain, even next to a polygon that is accepted.
    EXPECT_FALSE(geo::curve::joinsAsPolyline(in, withCurve, s));
    s.tolerance = 0.5;
    EXPECT_FALSE(geo::curve::joinsAsPolyline(in, polygons, s));
    // The tolerance is still 0.5 here. It rules out the polyline path only while blending is on,
    // so switching blend off makes the same chain acceptable again.
    s.blend = false;
    EXPECT_TRUE(geo::curve::joinsAsPolyline(in, polygons, s));
    // With blend off the chain was just accepted, so the refusal that follows can come only from
    // loop.
    s.loop = true;
    EXPECT_FALSE(geo::curve::joinsAsPolyline(in, polygons, s));
}

}  // namespace
}  // namespace zv
