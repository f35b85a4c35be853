/*
 * Checks how Skin divides polylines into sets, what it puts out for each set, and what remains in
 * the output when it fails. The fixture feeds input 0 from a source that the tests fill with rows
 * of points, then each test sets parameters, cooks and compares counts, point numbers or the
 * failure text. In the failures tested with geometry present, the output still holds the input's
 * primitives; without geometry it is emptied. Further tests bound the memory of a refused cook and
 * require equal output whatever the thread count or the state of the buffers.
 */
#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "sops/sop_test_support.h"
#include "sops/surfaces/skin.h"

namespace zv {
namespace {

using sop_test::position;
using sop_test::primPoints;
using Points = std::vector<std::array<double, 3>>;

constexpr const char* kNoSources = "Not enough sources specified.";
// The trailing space belongs to the message and is compared with it.
constexpr const char* kUnskinnable = "Some primitive types in the source geometry cannot be skinned. ";

class SkinCook : public testing::Test {
public:
    // Members are built in the order of their declaration, so the string table exists before the
    // sources and the node take its address.
    SkinCook() : u(&strings, 9), v(&strings, 10), node(11, TrackedString("skin1"), &strings, 0) {}

    void SetUp() override { ASSERT_TRUE(node.connect(0, &u, 0)); }

    geo::Detail& in0() { return *u.output(); }
    geo::Detail& in1() { return *v.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    std::string cook() { return sop_test::cookFailure(node); }
    void set(const char* name, double value) { sop_test::setParm(node, name, 0, value); }

    // count polylines of length points along x, polyline i at y = i (or at
    // y = ys[i]), each on points of its own.
    static void lines(geo::Detail& d, int count, int length, bool closed = false,
                      std::vector<double> ys = {}) {
        // With 3 polylines of length 3 the curves are {0, 1, 2}, {3, 4, 5} and {6, 7, 8}. When ys
        // is given it needs at least count entries.
        Points points;
        std::vector<std::vector<int64_t>> curves;
        for (int i = 0; i < count; ++i) {
            std::vector<int64_t> curve;
            for (int k = 0; k < length; ++k) {
                // Taken before the point is added, so the size is the index that the point is
                // about to get.
                curve.push_back(static_cast<int64_t>(points.size()));
                points.push_back({double(k), ys.empty() ? double(i) : ys[static_cast<size_t>(i)], 0});
            }
            curves.push_back(curve);
        }
        sop_test::setPolylines(d, points, curves, closed);
    }

    StringsTable strings;
    sop_test::SourceSop u;
    sop_test::SourceSop v;
    Skin node;
};

// A good cook runs first so that the output has something to lose; otherwise an untouched output
// would pass as an emptied one.
TEST_F(SkinCook, WithoutInputTheOutputIsEmptied) {
    lines(in0(), 3, 3);
    ASSERT_EQ(cook(), "no failure");
    u.setHasGeometry(false);
    EXPECT_EQ(cook(), kNoSources);
    EXPECT_EQ(out().pointCount(), 0);
    EXPECT_EQ(out().primitiveCount(), 0);
}

TEST_F(SkinCook, APointPrimitiveCannotBeSkinned) {
    // The second primitive has a single vertex, which makes it the one that cannot be skinned.
    sop_test::setPolylines(in0(), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1}, {2}});
    EXPECT_EQ(cook(), kUnskinnable);
    EXPECT_EQ(out().primitiveCount(), 2);
    // A pattern that leaves it out skins nothing and fails nothing.
    sop_test::setText(node, "uprims", "0");
    // Only polyline 0 is chosen, and one row spans no surface, so both primitives come through as
    // they were.
    EXPECT_EQ(cook(), "no failure");
    EXPECT_EQ(out().primitiveCount(), 2);
}

TEST_F(SkinCook, ARejectedPatternFailsWithItsText) {
    lines(in0(), 3, 3);
    sop_test::setText(node, "uprims", "@bad");
    EXPECT_EQ(cook(), "Unsupported group pattern: @bad");
    EXPECT_EQ(out().primitiveCount(), 3);
}

TEST_F(SkinCook, WrappingTwoRowsFailsAndKeepsTheInput) {
    lines(in0(), 2, 3);
    set("closev", 1);
    EXPECT_EQ(cook(), "Unable to skin the given primitives:  Cannot wrap with less than 3 rows.");
    EXPECT_EQ(out().primitiveCount(), 2);
    lines(in0(), 3, 3);
    EXPECT_EQ(cook(), "no failure");
    EXPECT_EQ(out().primitiveCount(), 6);
    // Wrapping three rows gives three bands of two quads. Quad 4 opens the last band, from points
    // 6 and 7 of row 2 back to points 1 and 0 of row 0.
    EXPECT_EQ(primPoints(out(), 4), (std::vector<int64_t>{6, 7, 1, 0}));
}

// One way of cutting equal rows of three points into sets, with the counts expected from it. A
// step is the size of a group when op is 1 and the distance between the rows of a set when op is
// 2.
struct SetCase {
    const char* name;
    int lines;
    int op;
    int step;
    int64_t primitives, points;
    // Points of polylines left in the output, ahead of the surface, and the
    // y of the first point of the first grid's second row (-1: no grid).
    int64_t keptPoints;
    double secondRowY;
};

class SkinSets : public SkinCook, public testing::WithParamInterface<SetCase> {};

TEST_P(SkinSets, CutTheCrossSectionsAsAsked) {
    const SetCase& c = GetParam();
    lines(in0(), c.lines, 3);
    set("skinops", c.op);
    set("inc", c.step);
    ASSERT_EQ(cook(), "no failure");
    EXPECT_EQ(out().primitiveCount(), c.primitives);
    EXPECT_EQ(out().pointCount(), c.points);
    if (c.secondRowY >= 0) {
        // Rows have three points, so the second row of the first grid starts 3 behind the kept
        // points. Its y tells which input row was taken: 1 for the neighbour, 2 when every second
        // row is used.
        EXPECT_EQ(position(out(), c.keptPoints + 3).y, c.secondRowY);
    } else {
        // No set had two rows, so the input must come through unchanged, to a tolerance of 0.
        sop_test::expectSameGeometry(out(), in0(), 0);
    }
}

// A band between two rows holds two quads. Four rows in groups of three give one grid of 4 quads
// plus the lone last polyline, 5 primitives in all. Six rows with step 2 become rows 0, 2, 4 and
// 1, 3, 5, or 8 quads. Step 4 would leave rows 2 and 3 without a partner, and all six rows form
// one set of 10 quads instead.
INSTANTIATE_TEST_SUITE_P(Cases, SkinSets,
                         testing::Values(SetCase{"OnePolyline", 1, 0, 2, 1, 3, 0, -1},
                                         SetCase{"AllAsOneSet", 4, 0, 2, 6, 12, 0, 1},
                                         SetCase{"GroupsOfTwo", 4, 1, 2, 4, 12, 0, 1},
                                         SetCase{"GroupsOfThreeDropTheLast", 4, 1, 3, 5, 12, 3, 1},
                                         SetCase{"GroupsOfOne", 4, 1, 1, 4, 12, 0, -1},
                                         SetCase{"StepZeroIsOne", 4, 1, 0, 4, 12, 0, -1},
                                         SetCase{"SkipTwo", 6, 2, 2, 8, 18, 0, 2},
                                         SetCase{"SkipFourOfSixIsOneSet", 6, 2, 4, 10, 18, 0, 1}),
                         [](const testing::TestParamInfo<SetCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SkinCook, SetsFollowEachOtherWithTheirRowsThenColumns) {
    lines(in0(), 4, 3);
    set("skinops", 1);
    set("surftype", 2);
    ASSERT_EQ(cook(), "no failure");
    ASSERT_EQ(out().primitiveCount(), 10);
    EXPECT_EQ(primPoints(out(), 0), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(primPoints(out(), 1), (std::vector<int64_t>{3, 4, 5}));
    EXPECT_EQ(primPoints(out(), 2), (std::vector<int64_t>{0, 3}));
    EXPECT_EQ(primPoints(out(), 4), (std::vector<int64_t>{2, 5}));
    EXPECT_EQ(primPoints(out(), 5), (std::vector<int64_t>{6, 7, 8}));
    EXPECT_EQ(primPoints(out(), 9), (std::vector<int64_t>{8, 11}));
    // Each set has two rows of 3 vertices and three columns of 2, so 12 vertices. Primitive 9 is
    // the last column of the second set and starts at 12 + 6 + 4 = 22.
    EXPECT_EQ(out().primitiveInfo(9).start, 22);
    EXPECT_FALSE(out().primitiveInfo(2).closed);
}

// The knots 0, 1 and 2 bound two spans, so the curve is sampled at 2 * 13 + 1 = 27 places, and the
// two-point polyline is brought to the same length.
TEST_F(SkinCook, ANurbsSectionGivesThirteenSamplesPerSpanAndItsEnd) {
    // An open cubic of two spans beside a two-point polyline, kept.
    curve_test::build(in0(), {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}, {0, 0, 1}, {4, 0, 1}},
                      {{1, false, {0, 1, 2, 3, 4}, 4, {0, 0, 0, 0, 1, 2, 2, 2, 2}}, {0, false, {5, 6}}});
    set("prim", 1);
    ASSERT_EQ(cook(), "no failure");
    // 27 samples per row: two rows of new points after the 7 of the input.
    EXPECT_EQ(out().pointCount(), 7 + 2 * 27);
    ASSERT_EQ(out().primitiveCount(), 2 + 26);
    EXPECT_TRUE(out().hasCurveData());
    EXPECT_EQ(out().primitiveKind(0), 1);
    for (int64_t p = 2; p < out().primitiveCount(); ++p) {
        EXPECT_EQ(out().primitiveKind(p), 0) << p;
        EXPECT_EQ(out().primitiveInfo(p).vertexCount, 4) << p;
    }
    // The first new row starts at point 7, so its last sample is point 33. The end knots repeat
    // four times, which makes the cubic end on its last control point.
    sop_test::expectNear(position(out(), 7 + 26), {4, 0, 0}, 1e-6, "end of the curve");
}

TEST_F(SkinCook, TooManyElementsFailQuicklyWithoutALargeAllocation) {
    Points points;
    std::vector<std::vector<int64_t>> curves;
    for (int k = 0; k < 30000; ++k) {
        points.push_back({double(k), 0, 0});
    }
    // One row of 30,000 points makes every row that long: with the 100,000 short ones the grid
    // would need 100,001 * 30,000 samples, about 3 billion, although the input has only 230,000
    // points.
    curves.push_back(curve_test::range(30000));
    for (int i = 0; i < 100000; ++i) {
        curves.push_back({static_cast<int64_t>(points.size()), static_cast<int64_t>(points.size()) + 1});
        points.push_back({0, double(i + 1), 0});
        points.push_back({1, double(i + 1), 0});
    }
    sop_test::setPolylines(in0(), points, curves);
    const uint64_t start = MemoryTracker::liveBytes();
    // Reset once the input stands, so that only what the cook itself allocates counts towards the
    // 64 MiB.
    MemoryTracker::peak_usage.store(start);
    EXPECT_EQ(cook(), "Too many elements.");
    EXPECT_LT(MemoryTracker::peak_usage.load() - start, uint64_t{64} << 20);
    EXPECT_EQ(out().primitiveCount(), 100001);
}

TEST_F(SkinCook, ReleaseAndThreadCountLeaveTheOutputAlone) {
    Points points;
    std::vector<std::vector<int64_t>> curves;
    for (int i = 0; i < 40; ++i) {
        std::vector<int64_t> curve;
        // Lengths vary between rows, such as 2, 9 and 16 for the first three and 121 for row 17,
        // so most rows have to be lengthened to match their set.
        for (int k = 0; k < 2 + (i * 7) % 120; ++k) {
            curve.push_back(static_cast<int64_t>(points.size()));
            points.push_back({double((k * k) % 11), double(k), double(i)});
        }
        curves.push_back(curve);
    }
    sop_test::setPolylines(in0(), points, curves);
    set("skinops", 1);
    set("inc", 7);
    ASSERT_EQ(cook(), "no failure");
    geo::Detail first(&strings);
    // A copy is needed because out() refers to the node's own output, which the next cooks write
    // again.
    first = out();
    // The next cook has to build its buffers anew, and must not depend on what they held before.
    node.releaseCookBuffers();
    ASSERT_EQ(cook(), "no failure");
    sop_test::expectSameGeometry(out(), first, 0);
    tbb::task_arena one(1);
    // An ASSERT inside the lambda leaves only the lambda, so the comparison below runs even when
    // this cook fails.
    one.execute([&] { ASSERT_EQ(cook(), "no failure"); });
    sop_test::expectSameGeometry(out(), first, 0);
}

TEST_F(SkinCook, UnreadParametersChangeNothing) {
    // The rows are unevenly spaced, at y = 0, 1, 3 and 7, so a change in how they are spaced or
    // blended would move points.
    lines(in0(), 4, 3, false, {0, 1, 3, 7});
    ASSERT_EQ(cook(), "no failure");
    geo::Detail before(&strings);
    before = out();
    set("keepshape", 1);
    set("force", 1);
    set("orderv", 7);
    set("polys", 0);
    ASSERT_EQ(cook(), "no failure");
    sop_test::expectSameGeometry(out(), before, 0);
}

}  // namespace
}  // namespace zv
