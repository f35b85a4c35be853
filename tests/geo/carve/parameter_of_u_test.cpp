/*
 * Exercises parameterOfU, which turns a fraction u of a curve into a knot parameter, either
 * linearly or by arc length. lineCurve builds curves on the x axis, where lengths can be worked
 * out by hand, and mapped fills the context from the curve before each call. The arc length table
 * belongs to the caller and is filled on first use, so a table goes with one curve only.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geo/carve/parameter_of_u.h"

namespace zv::geo::carve {
namespace {

// A curve whose CV i lies at xs[i] on the x axis with weight ws[i] (1 when
// ws is short).
curve::WorkCurve lineCurve(int32_t order, const std::vector<double>& knots, const std::vector<double>& xs,
                           const std::vector<double>& ws = {}) {
    curve::WorkCurve c;
    c.order = order;
    c.knots.assign(knots.begin(), knots.end());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double w = i < ws.size() ? ws[i] : 1.0;
        curve::BlendedCV cv;
        // The position is homogeneous: x is stored multiplied by w, and dividing by w gives xs[i]
        // back.
        cv.position = {xs[i] * w, 0.0, 0.0, w};
        cv.count = 1;
        cv.sourceCV = static_cast<int32_t>(i);
        c.cvs.push_back(cv);
    }
    return c;
}

double mapped(const curve::WorkCurve& c, int32_t kind, bool arcLength, double u, ArcLengthTable& table) {
    MappingContext context;
    context.arcLength = arcLength;
    // The domain runs from knot order - 1 to knot cvs.size(): with order 4 and five CVs, from
    // knots[3] to knots[5], which is 2 to 6 in the first case.
    context.start = c.knots[static_cast<std::size_t>(c.order - 1)];
    context.end = c.knots[c.cvs.size()];
    context.length = context.end - context.start;
    context.curve = &c;
    context.kind = kind;
    context.table = &table;
    return parameterOfU(context, u);
}

TEST(ParameterOfU, Mapping) {
    const double tol = 1e-9;
    struct Case {
        const char* what;
        curve::WorkCurve curve;
        int32_t kind;
        bool arcLength;
        double u;
        double want;
    };
    // Polygon by arc length: the CVs at 0, 1 and 3 give a length of 3, so half is 1.5; that is 0.5
    // into the second leg of length 2, a quarter of the way from knot 1 to knot 2, hence 1.25.
    const std::vector<Case> cases = {
        {"linear, knot just past", lineCurve(4, {2, 2, 2, 2, 4 + 1e-10, 6, 6, 6, 6}, {0, 1, 2, 3, 4}), 1,
         false, 0.5, 4.0},
        {"arc length at 0", lineCurve(4, {2, 2, 2, 2, 3, 6, 6, 6, 6}, {0, 1, 2, 3, 4}), 1, true, 0.0, 2.0},
        {"arc length at 1", lineCurve(4, {2, 2, 2, 2, 3, 6, 6, 6, 6}, {0, 1, 2, 3, 4}), 1, true, 1.0, 6.0},
        {"snapped at half tol", lineCurve(2, {0, 0, 0.5 + 0.5 * tol, 1, 1}, {0, 0.5 + 0.5 * tol, 1}), 1, true,
         0.5, 0.5 + 0.5 * tol},
        {"polygon by arc length", lineCurve(2, {0, 0, 1, 2, 2}, {0, 1, 3}), 0, true, 0.5, 1.25},
        {"no non-empty span", lineCurve(2, {1, 1, 1, 1}, {0, 1}), 1, true, 0.5, 1.0},
        {"zero weight", lineCurve(2, {0, 0, 1, 1}, {0, 1}, {0, 1}), 1, true, 0.5, 0.0},
    };
    for (const Case& c : cases) {
        // A new table per case, since a filled one would answer for the previous curve.
        ArcLengthTable table;
        EXPECT_EQ(mapped(c.curve, c.kind, c.arcLength, c.u, table), c.want) << c.what;
    }
}

TEST(ParameterOfU, NotSnappedAtTwiceTol) {
    const double knot = 0.5 + 2e-9;
    const curve::WorkCurve c = lineCurve(2, {0, 0, knot, 1, 1}, {0, knot, 1});
    ArcLengthTable table;
    const double t = mapped(c, 1, true, 0.5, table);
    EXPECT_NE(t, knot);
    EXPECT_NEAR(t, 0.5, 1e-12);
}

TEST(ParameterOfU, TableBuiltOnceAndSampledPerSpan) {
    const curve::WorkCurve c = lineCurve(4, {0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, {0, 1, 2, 3, 4, 5});
    ArcLengthTable table;
    const double first = mapped(c, 1, true, 0.25, table);
    // Two non-empty spans of 64 samples and the end.
    ASSERT_EQ(table.params.size(), 129u);
    EXPECT_EQ(table.params.back(), 2.0);
    // Doubling the last length moves the target length for u = 0.25; had the next call rebuilt the
    // table, the change would be lost and the result equal to first.
    table.lengths.back() *= 2.0;
    EXPECT_NE(mapped(c, 1, true, 0.25, table), first) << "the stored table is reused";
    ArcLengthTable polygon;
    mapped(lineCurve(2, {0, 0, 1, 2, 3, 3}, {0, 1, 3, 4}), 0, true, 0.5, polygon);
    EXPECT_EQ(polygon.params.size(), 4u);
    EXPECT_EQ(polygon.lengths.back(), 4.0);
}

}  // namespace
}  // namespace zv::geo::carve
