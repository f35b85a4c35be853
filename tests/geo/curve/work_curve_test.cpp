/*
 * Tests the curve type used while editing, whose control points carry homogeneous positions
 * together with the source control points and weights they were blended from. Positions are
 * checked against a separate de Boor evaluation, while knots and sources are compared exactly
 * wherever nothing should be blended. Small worked cases cover insertion, evaluation, blending,
 * extraction, bridging and periodic extension. The last test compares the fast local versions of
 * pointAt and extract with versions that work on the whole curve, over random splines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "core/strings_table.h"
#include "geo/curve/curve_test_geometry.h"
#include "geo/curve/spline_test_support.h"
#include "geo/curve/work_curve.h"

namespace zv::geo::curve {
namespace {

using curve_test::evalSpline;

// One source of weight 1 marks an unblended control point; sourceCV names it directly.
BlendedCV sourceAt(int32_t i, double x, double y) {
    BlendedCV cv;
    cv.position = {x, y, 0.0, 1.0};
    cv.count = 1;
    cv.sources[0] = i;
    cv.weights[0] = 1.0;
    cv.sourceCV = i;
    return cv;
}

// CV i at (xs[i], i * i, 0), weight 1, its own source.
WorkCurve curveOf(int32_t order, const std::vector<double>& knots, const std::vector<double>& xs) {
    WorkCurve c;
    c.order = order;
    c.knots.assign(knots.begin(), knots.end());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        c.cvs.push_back(sourceAt(static_cast<int32_t>(i), xs[i], static_cast<double>(i * i)));
    }
    return c;
}

// The homogeneous curve point at u by de Boor's algorithm.
std::vector<double> reference(const WorkCurve& c, double u) {
    // All four homogeneous components go through one 4D spline, so weights are blended like
    // coordinates and no division takes place.
    Spline s;
    s.order = c.order;
    s.dimension = 4;
    s.knots = c.knots;
    for (const BlendedCV& cv : c.cvs) {
        s.values.insert(s.values.end(), cv.position.begin(), cv.position.end());
    }
    return evalSpline(s, u);
}

void expectNearPoint(const BlendedCV& cv, const std::vector<double>& want, const char* what) {
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(cv.position[i], want[i], 1e-12) << what << " component " << i;
    }
}

// Exact comparison on purpose: it is used where a control point must be passed on as it is, or
// where two routes must do the same arithmetic.
void expectSameCV(const BlendedCV& a, const BlendedCV& b, const char* what) {
    EXPECT_EQ(a.position, b.position) << what;
    EXPECT_EQ(a.count, b.count) << what;
    EXPECT_EQ(a.sources, b.sources) << what;
    EXPECT_EQ(a.weights, b.weights) << what;
    EXPECT_EQ(a.sourceCV, b.sourceCV) << what;
    EXPECT_EQ(a.tag, b.tag) << what;
}

void expectSameCurve(const WorkCurve& a, const WorkCurve& b, const char* what) {
    // Knots and order are compared first; differing point counts end the check before the loop
    // could index past the shorter curve.
    EXPECT_EQ(a.order, b.order) << what;
    EXPECT_EQ(curve_test::vec(a.knots), curve_test::vec(b.knots)) << what;
    ASSERT_EQ(a.cvs.size(), b.cvs.size()) << what;
    for (std::size_t i = 0; i < a.cvs.size(); ++i) {
        expectSameCV(a.cvs[i], b.cvs[i], what);
    }
}

const std::vector<double> kCubic = {0, 0, 0, 0, 1, 1, 1, 1};
const std::vector<double> kSplitCubic = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
// Not clamped: with order 4 and four points the domain is just [3, 4], from knots[3] to knots[4].
const std::vector<double> kUniformCubic = {0, 1, 2, 3, 4, 5, 6, 7};

TEST(WorkCurve, InsertKnotKeepsShapeAndCounts) {
    struct Case {
        const char* what;
        std::vector<double> knots;
        std::vector<double> inserts;
        std::vector<double> wantKnots;
    };
    // Here a knot may reach k = 4 copies, and a further insert is ignored. Values outside the
    // domain are moved to its nearer end, so 10 goes in as 4 and -2 as 3; NaN ends up at the start
    // as well.
    const std::vector<Case> cases = {
        {"interior once", kSplitCubic, {0.5}, {0, 0, 0, 0, 0.5, 0.5, 1, 1, 1, 1}},
        {"to multiplicity k", kSplitCubic, {0.5, 0.5, 0.5}, {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1}},
        {"above multiplicity k",
         kSplitCubic,
         {0.5, 0.5, 0.5, 0.5},
         {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1}},
        {"clamped end", kCubic, {1.0}, kCubic},
        {"above the domain", kUniformCubic, {10.0}, {0, 1, 2, 3, 4, 4, 5, 6, 7}},
        {"below the domain", kUniformCubic, {-2.0}, {0, 1, 2, 3, 3, 4, 5, 6, 7}},
        {"NaN", kUniformCubic, {std::nan("")}, {0, 1, 2, 3, 3, 4, 5, 6, 7}},
        {"inside a uniform span", kUniformCubic, {3.25}, {0, 1, 2, 3, 3.25, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        // Eight or nine knots less the order give the number of control points.
        std::vector<double> spread(c.knots.size() - 4);
        for (std::size_t i = 0; i < spread.size(); ++i) {
            spread[i] = static_cast<double>(i) * 1.5 - 1.0;
        }
        const WorkCurve before = curveOf(4, c.knots, spread);
        WorkCurve w = before;
        for (const double u : c.inserts) {
            w.insertKnot(u);
            EXPECT_EQ(w.knots.size(), w.cvs.size() + 4) << c.what;
        }
        EXPECT_EQ(curve_test::vec(w.knots), c.wantKnots) << c.what;
        // The domain runs from knots[k - 1] to knots[n]. Nine samples over it, both ends included,
        // must match the curve from before the inserts.
        const double lo = before.knots[3];
        const double hi = before.knots[before.cvs.size()];
        for (int i = 0; i <= 8; ++i) {
            const double u = lo + (hi - lo) * i / 8.0;
            expectNearPoint(w.pointAt(u), reference(before, u), c.what);
        }
    }
}

TEST(WorkCurve, InsertAtMultiplicityKMinusOneRepeatsACV) {
    WorkCurve w = curveOf(4, kSplitCubic, {0, 1, 2, 3, 4});
    // Two inserts bring 0.5 from one copy to k - 1 = 3, so the curve already passes through CV 3
    // there.
    w.insertKnot(0.5);
    w.insertKnot(0.5);
    const WorkCurve before = w;
    w.insertKnot(0.5);
    ASSERT_EQ(w.cvs.size(), before.cvs.size() + 1);
    // s = 6, s - k + 1 = 3: CV 3 appears twice, nothing is blended.
    for (std::size_t i = 0; i < w.cvs.size(); ++i) {
        // New CVs 0 to 3 are the old ones, and from 4 on they are shifted by one, so new 4 is old
        // 3.
        const std::size_t from = i <= 3 ? i : i - 1;
        expectSameCV(w.cvs[i], before.cvs[from], "repeated");
    }
}

TEST(WorkCurve, PointAtKnotsAndStart) {
    WorkCurve w = curveOf(4, kSplitCubic, {0, 1, 2, 3, 4});
    w.insertKnot(0.5);
    w.insertKnot(0.5);
    // With three copies of 0.5 the point is CV 3 itself. It has to come back with its own source
    // and sourceCV, not as a blend that happens to land there.
    expectSameCV(w.pointAt(0.5), w.cvs[3], "knot of multiplicity k - 1");
    const BlendedCV start = w.pointAt(0.0);
    expectSameCV(start, w.cvs[0], "start");
    EXPECT_EQ(start.count, 1);
    EXPECT_EQ(start.sourceCV, 0);
    expectSameCV(w.pointAt(1.0), w.cvs.back(), "end");
}

TEST(WorkCurve, BezierMidpointWeights) {
    const WorkCurve w = curveOf(4, kCubic, {0, 1, 2, 3});
    const BlendedCV mid = w.pointAt(0.5);
    expectNearPoint(mid, reference(w, 0.5), "midpoint");
    ASSERT_EQ(mid.count, 4);
    EXPECT_EQ(mid.sourceCV, -1);
    // Cubic Bernstein weights at 0.5 are 1/8, 3/8, 3/8, 1/8. They are looked up by source because
    // the slot order is not part of the check.
    const double want[4] = {0.125, 0.375, 0.375, 0.125};
    for (int32_t j = 0; j < mid.count; ++j) {
        EXPECT_EQ(mid.weights[j], want[mid.sources[j]]) << "source " << mid.sources[j];
    }
}

TEST(WorkCurve, BlendMergesAndOverflowsIntoSmallestSlot) {
    BlendedCV p;
    BlendedCV q;
    // p holds sources 0 to 9 with weights 1 to 10, q sources 10 to 19 with weights 20 to 29.
    // Twenty sources compete for 16 slots.
    for (int32_t j = 0; j < 10; ++j) {
        p.sources[j] = j;
        p.weights[j] = j + 1;
        q.sources[j] = 10 + j;
        q.weights[j] = 20 + j;
    }
    p.count = q.count = 10;
    p.position = {1, 2, 3, 1};
    q.position = {4, 6, 8, 2};
    const BlendedCV r = blendCV(p, q, 1.0, 1.0);
    EXPECT_EQ(r.position, (std::array<double, 4>{5, 8, 11, 3}));
    ASSERT_EQ(r.count, 16);
    // Sources 16..19 (weights 26..29) each join the slot smallest at the time: 0, 1, 2, 3.
    const double want[16] = {27, 29, 31, 33, 5, 6, 7, 8, 9, 10, 20, 21, 22, 23, 24, 25};
    for (int32_t j = 0; j < 16; ++j) {
        EXPECT_EQ(r.sources[j], j);
        EXPECT_EQ(r.weights[j], want[j]) << "slot " << j;
    }
    // A source found on both sides keeps one slot, 0.25 + 0.75 = 1. The result still counts as
    // blended, so sourceCV is -1.
    const BlendedCV same = blendCV(sourceAt(3, 0, 0), sourceAt(3, 2, 0), 0.25, 0.75);
    EXPECT_EQ(same.count, 1);
    EXPECT_EQ(same.weights[0], 1.0);
    EXPECT_EQ(same.sourceCV, -1);
}

TEST(WorkCurve, Extract) {
    const WorkCurve w = curveOf(4, kCubic, {0, 1, 2, 3});
    const WorkCurve mid = w.extract(0.25, 0.75);
    // The piece keeps the parameters of the whole curve, with k copies of each cut, so points on
    // both compare at the same u.
    EXPECT_EQ(curve_test::vec(mid.knots),
              (std::vector<double>{0.25, 0.25, 0.25, 0.25, 0.75, 0.75, 0.75, 0.75}));
    ASSERT_EQ(mid.cvs.size(), 4u);
    expectNearPoint(mid.cvs.front(), reference(w, 0.25), "piece start");
    expectNearPoint(mid.cvs.back(), reference(w, 0.75), "piece end");
    expectNearPoint(mid.pointAt(0.5), reference(w, 0.5), "piece middle");

    const WorkCurve head = w.extract(0.0, 0.5);
    ASSERT_FALSE(head.cvs.empty());
    // A piece starting at the first knot needs no cut there, so its first CV is passed on
    // unblended.
    expectSameCV(head.cvs.front(), w.cvs.front(), "first knot");

    // Both ends are moved into [0, 1], which gives back the whole curve exactly.
    expectSameCurve(w.extract(-1.0, 2.0), w, "clamped to the whole");
    // Empty and reversed ranges give an empty curve of order 2. The range 1 to 3 is one of them,
    // since 3 is moved to 1.
    for (const auto& [a, b] : std::vector<std::pair<double, double>>{{0.5, 0.5}, {0.75, 0.25}, {1.0, 3.0}}) {
        const WorkCurve none = w.extract(a, b);
        EXPECT_TRUE(none.cvs.empty() && none.knots.empty()) << a << " " << b;
        EXPECT_EQ(none.order, 2);
    }
}

TEST(WorkCurve, AppendBridged) {
    WorkCurve lines = curveOf(2, {0, 0, 1, 1}, {0, 1});
    lines.appendBridged(curveOf(2, {0, 0, 1, 1}, {5, 6}));
    // The bridge takes [1, 2] and the appended curve is shifted to [2, 3]. For order 2 the segment
    // between the two end points is the bridge, so no control point is added.
    EXPECT_EQ(curve_test::vec(lines.knots), (std::vector<double>{0, 0, 1, 2, 3, 3}));
    ASSERT_EQ(lines.cvs.size(), 4u);
    EXPECT_EQ(lines.cvs[2].position[0], 5.0);

    WorkCurve cubics = curveOf(4, kCubic, {0, 1, 2, 3});
    cubics.appendBridged(curveOf(4, kCubic, {9, 10, 11, 12}));
    EXPECT_EQ(curve_test::vec(cubics.knots), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3}));
    // 4 + 2 bridge points + 4. The joints at 1 and 2 have three copies each, so the curve passes
    // through the old end points.
    ASSERT_EQ(cubics.cvs.size(), 10u);
    // P = (3, 9), Q = (9, 0): bridge CVs at 1/3 and 2/3 of the way.
    EXPECT_DOUBLE_EQ(cubics.cvs[4].position[0], 5.0);
    EXPECT_DOUBLE_EQ(cubics.cvs[4].position[1], 6.0);
    EXPECT_DOUBLE_EQ(cubics.cvs[5].position[0], 7.0);
    EXPECT_DOUBLE_EQ(cubics.cvs[5].position[1], 3.0);
    // The bridge covers u from 1 to 2 at constant speed: at u = 1.5 x is 3 + 6 * 0.5 = 6.
    for (const double u : {1.0, 4.0 / 3.0, 1.5, 2.0}) {
        const BlendedCV p = cubics.pointAt(u);
        EXPECT_NEAR(p.position[0], 3.0 + 6.0 * (u - 1.0), 1e-12) << "bridge is straight at " << u;
    }
}

TEST(WorkCurve, ExtendOnePeriodContinuesTheCurve) {
    // A periodic cubic of 4 CVs: CVs 0..3 then 0..2 again, uniform knots.
    WorkCurve w = curveOf(4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 2, 3, 1, 0, 2, 3});
    // curveOf gives every CV its own source and y, so the repeated ones are copied over to make
    // the curve truly periodic.
    for (std::size_t i = 4; i < w.cvs.size(); ++i) {
        w.cvs[i] = w.cvs[i - 4];
    }
    // Four more CVs on top of seven give 11, and 11 + 4 = 15 knots. The domain grows from [3, 7]
    // to [3, 11].
    const WorkCurve longer = WorkCurve::extendOnePeriod(w, true, 4, 4.0);
    ASSERT_EQ(longer.cvs.size(), 11u);
    ASSERT_EQ(longer.knots.size(), 15u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(longer.knots[i], w.knots[i]);
    }
    // From here on each knot is the one four places earlier moved on by the period, so the spacing
    // repeats.
    for (std::size_t i = 8; i < longer.knots.size(); ++i) {
        EXPECT_EQ(longer.knots[i], longer.knots[i - 4] + 4.0);
    }
    for (int i = 0; i <= 8; ++i) {
        // u runs over the first period, 3 to 7, and the point one period later must be the same.
        const double u = 3.0 + i * 0.5;
        expectNearPoint(longer.pointAt(u + 4.0), reference(longer, u), "one period on");
    }

    const WorkCurve clamped = curveOf(4, kCubic, {0, 1, 2, 0});
    const WorkCurve twice = WorkCurve::extendOnePeriod(clamped, false, 3, 1.0);
    // The clamped end at 1 drops to three copies to become a joint, and the new end at 2 gets
    // four. Three added CVs make 7.
    EXPECT_EQ(curve_test::vec(twice.knots), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(twice.cvs.size(), 7u);
    EXPECT_EQ(twice.knots.size(), twice.cvs.size() + 4);
}

TEST(WorkCurve, MakeSourceCVReadsPositionAndWeight) {
    StringsTable strings;
    Detail d(&strings);
    // Primitive 0 lists its points as 1, 0, so its CV 0 is the point at (4, 5, 6).
    zv::curve_test::build(d, {{1, 2, 3}, {4, 5, 6}},
                          {{1, false, {1, 0}, 2, {0, 0, 1, 1}}, {0, false, {0, 1}}});
    const double two = 2.0;
    const Attribute* pw = d.addAttribute(AttributeOwner::Point, "Pw", Storage::Double, 1, 0, &two);
    const auto& positions = std::get<PageAttribute<float>>(d.P()->values);
    struct Case {
        int32_t kind;
        const Attribute* weight;
        std::array<double, 4> want;
    };
    const std::vector<Case> cases = {
        {1, pw, {8, 10, 12, 2}},
        {0, pw, {4, 5, 6, 1}},
        {1, nullptr, {4, 5, 6, 1}},
    };
    for (const Case& c : cases) {
        const SourceCurve source{&d, 0, &positions, c.kind, c.weight};
        const BlendedCV cv = makeSourceCV(source, 0);
        EXPECT_EQ(cv.position, c.want) << "kind " << c.kind;
        EXPECT_EQ(cv.count, 1);
        // Sources number the CVs of the curve, not the points: CV 0 lies on point 1, yet the
        // source is 0.
        EXPECT_EQ(cv.sources[0], 0);
        EXPECT_EQ(cv.sourceCV, 0);
        EXPECT_EQ(cv.tag, -1);
    }
}

TEST(WorkCurve, WindowsAndBarePositionsMatchTheWholeCurve) {
    std::mt19937 rng(7);
    // Reaches a little past [0, 1] on both sides, so clamping to the domain is covered too.
    std::uniform_real_distribution<double> any(-0.1, 1.1);
    for (int32_t order = 2; order <= 6; ++order) {
        for (int trial = 0; trial < 20; ++trial) {
            // At least order + 3 interior knots, so the run of order + 1 equal knots written below
            // stays clear of the clamped end.
            const int32_t n = 2 * order + 3 + trial % 7;
            const Spline s = curve_test::randomSpline(rng, order, 2, n);
            std::vector<double> xs(s.values.begin(), s.values.begin() + n);
            std::vector<double> knots = curve_test::vec(s.knots);
            // Every third curve holds an interior run of order + 1 equal
            // knots, where the local windows refuse.
            const bool overfull = trial % 3 == 0;
            if (overfull) {
                // Lower knots are raised to the value of the last one in the run, which keeps the
                // knot vector sorted.
                std::fill(knots.begin() + order, knots.begin() + 2 * order + 1, knots[2 * order]);
            }
            const WorkCurve w = curveOf(order, knots, xs);
            const PositionCurve positions(w);
            // Every knot is tried exactly, since picking the span is most delicate there, along
            // with ten random parameters.
            std::vector<double> us = knots;
            for (int i = 0; i < 10; ++i) {
                us.push_back(any(rng));
            }
            for (const double u : us) {
                expectSameCV(w.pointAt(u), pointAtWhole(w, u), "pointAt");
                EXPECT_EQ(positions.pointAt(u), w.pointAt(u).position) << "positions alone at " << u;
                // The reference is left out for overfull curves; there the whole-curve version and
                // the bare positions are the comparison.
                if (!overfull) {
                    expectNearPoint(w.pointAt(u), reference(w, std::clamp(u, 0.0, 1.0)), "pointAt value");
                }
            }
            // Neighbours in the list give the ranges. Repeated knots make a equal to b, so empty
            // pieces are compared as well.
            for (std::size_t i = 0; i + 1 < us.size(); ++i) {
                const double a = std::min(us[i], us[i + 1]);
                const double b = std::max(us[i], us[i + 1]);
                expectSameCurve(w.extract(a, b), extractWhole(w, a, b), "extract");
            }
            // Stop at the first failing curve, or one mistake would be reported for many
            // parameters and trials.
            if (HasFailure()) {
                return;
            }
        }
    }
}

}  // namespace
}  // namespace zv::geo::curve
