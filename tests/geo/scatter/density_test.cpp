/*
 * Checks how primitives get their weights, how weights become point counts and which density is
 * reported back at a point. The fixture builds four primitives of known size and a PrimContext
 * that looks at them; a test adds attributes, hooks them into the context and calls
 * weighPrimitives() or countPoints(), which fill one double per slot. Counts come from an
 * attribute or, without one, from seeded Poisson draws. A separate test pins down the Poisson draw
 * itself.
 */
#include "geo/scatter/density.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geo/scatter/scatter_fixture.h"
#include "support/stop_requests.h"

namespace zv::geo::scatter {
namespace {

using test::addCurve;
using test::addPolygon;
using test::surfaceOf;

constexpr double kInf = std::numeric_limits<double>::infinity();

class ScatterDensity : public testing::Test {
protected:
    void SetUp() override {
        // Slot 0 is a 3 by 2 rectangle on points 0 to 3, slot 1 a triangle of area 0.5 on points 4
        // to 6, slot 2 a quad with one lifted corner, and slot 3 an open line of length 4. The
        // rectangle and the triangle wind in opposite directions, yet both must weigh positive.
        addPolygon(d, {{{0, 0, 0}, {0, 2, 0}, {3, 2, 0}, {3, 0, 0}}});
        addPolygon(d, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
        addPolygon(d, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}}});
        addPolygon(d, {{{0, 0, 0}, {4, 0, 0}}}, false);
        surface = surfaceOf(d);
        context.surface = &surface;
    }
    std::vector<double> weights() {
        std::vector<double> w(static_cast<size_t>(d.primitiveCount()));
        weighPrimitives(context, d.primitiveCount(), w.data());
        return w;
    }
    // Also points the context at the attribute, so later weights() calls use it. Values go to
    // points in order, starting at 0.
    Attribute* pointDensity(const std::vector<double>& values) {
        Attribute* a = d.addAttribute(AttributeOwner::Point, "density", Storage::Float, 1, 0, nullptr);
        for (size_t p = 0; p < values.size(); ++p) {
            a->setFromDouble(static_cast<int64_t>(p), 0, values[p]);
        }
        context.density = {a, AttributeOwner::Point};
        return a;
    }

    StringsTable strings;
    // Has to stay below strings, whose address it takes while being constructed.
    Detail d{&strings};
    InputSurface surface;
    PrimContext context;
};

TEST_F(ScatterDensity, PlainWeightsAreAreasAndLengths) {
    const std::vector<double> w = weights();
    EXPECT_DOUBLE_EQ(w[0], 6.0);
    EXPECT_DOUBLE_EQ(w[1], 0.5);
    EXPECT_DOUBLE_EQ(w[3], 4.0);
}

TEST_F(ScatterDensity, ConstantDensityScalesAndNegativeCountsAsZero) {
    const std::vector<double> plain = weights();
    pointDensity(std::vector<double>(static_cast<size_t>(d.pointCount()), 2.0));
    const std::vector<double> doubled = weights();
    for (size_t s = 0; s < plain.size(); ++s) {
        EXPECT_DOUBLE_EQ(doubled[s], 2 * plain[s]) << s;
    }
    pointDensity(std::vector<double>(static_cast<size_t>(d.pointCount()), -3.0));
    for (double w : weights()) {
        EXPECT_EQ(w, 0.0);
    }
}

TEST_F(ScatterDensity, VaryingDensityOnANonPlanarQuadIsRescaledToTheNewellArea) {
    std::vector<double> values(static_cast<size_t>(d.pointCount()), 1.0);
    // Quad 2 has points 7 to 10; its first corner gets density 3.
    values[7] = 3.0;
    pointDensity(values);
    const math::Vec3d p[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}};
    const double dens[] = {3, 1, 1, 1};
    // Density is integrated over the surface, then scaled by the ratio of the two area measures,
    // so a density of 1 everywhere gives back the plain area. For this quad the Newell area is
    // sqrt(6) / 2, about 1.2247.
    const double expected = weightedMeasure(PrimShape::Quad, 4, p, dens) *
                            primitiveMeasure(PrimShape::Quad, 4, p) /
                            weightedMeasure(PrimShape::Quad, 4, p, nullptr);
    EXPECT_NEAR(weights()[2], expected, 1e-12);
    EXPECT_GT(primitiveMeasure(PrimShape::Quad, 4, p), 0);
    // If the two measures agreed, the ratio would be 1 and the check above could not notice a lost
    // rescale.
    EXPECT_NE(primitiveMeasure(PrimShape::Quad, 4, p), weightedMeasure(PrimShape::Quad, 4, p, nullptr));
}

TEST_F(ScatterDensity, AreaAttributeTimesMeanDensity) {
    Attribute* area = d.addAttribute(AttributeOwner::Primitive, "area", Storage::Float, 1, 0, nullptr);
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        area->setFromDouble(p, 0, 10.0);
    }
    context.area = area;
    // The attribute replaces the measured area, which is 0.5 for this triangle.
    EXPECT_DOUBLE_EQ(weights()[1], 10.0);
    std::vector<double> values(static_cast<size_t>(d.pointCount()), 2.0);
    values[4] = 5.0;
    pointDensity(values);
    // Triangle 1: densities (5, 2, 2) average 3 over its area.
    EXPECT_NEAR(weights()[1], 30.0, 1e-12);
    // Points 0 to 3 kept density 2, so the quad weighs 10 times 2.
    EXPECT_NEAR(weights()[0], 20.0, 1e-12);
}

// The weights and the counts look at the stop by the vertices walked: a stop
// lands within a curve of 70,000 points.
TEST_F(ScatterDensity, ARequestedStopEndsTheWeightsAndTheCounts) {
    addCurve(d, 70000);
    const int64_t slots = d.primitiveCount();
    std::vector<double> values(static_cast<size_t>(slots));
    // Zero polls allowed, so the first look already asks for the stop.
    const zv::test::StopAfterPolls asked(0);
    EXPECT_TRUE(
        zv::test::stopsInterrupted([&] { weighPrimitives(context, slots, values.data(), asked.stop()); }));
    EXPECT_TRUE(zv::test::stopsInterrupted(
        [&] { countPoints(context, nullptr, 1.0, slots, values.data(), asked.stop()); }));

    const zv::test::StopAfterPolls never(1 << 30);
    std::vector<double> plain(values.size());
    weighPrimitives(context, slots, plain.data());
    weighPrimitives(context, slots, values.data(), never.stop());
    EXPECT_EQ(values, plain);
    countPoints(context, nullptr, 1.0, slots, plain.data());
    countPoints(context, nullptr, 1.0, slots, values.data(), never.stop());
    EXPECT_EQ(values, plain);
    // Without points on the long curve, the equal counts above would say little about it.
    EXPECT_GT(plain.back(), 0);
}

TEST(ScatterPoisson, ProductMethodBelowThirtyAndRejectionFromThirty) {
    // The product method draws until the running product falls to exp(-lambda).
    const auto product = [](double lambda, PrimStream s) {
        const double L = std::exp(-lambda);
        double count = 0;
        for (double t = s.next(); t > L; t *= s.next()) {
            count += 1;
        }
        return count;
    };
    for (uint64_t key = 0; key < 50; ++key) {
        PrimStream s(key, 1, kCountSalt);
        EXPECT_EQ(poissonCount(29.999, s), product(29.999, PrimStream(key, 1, kCountSalt))) << key;
    }
    int differ = 0;
    double sum = 0;
    constexpr int kDraws = 4000;
    for (uint64_t key = 0; key < kDraws; ++key) {
        PrimStream s(key, 1, kCountSalt);
        const double k = poissonCount(30, s);
        differ += k != product(30, PrimStream(key, 1, kCountSalt));
        EXPECT_EQ(k, std::floor(k));
        sum += k;
    }
    // From 30 on the draws must leave the product method. Two unrelated Poisson draws of mean 30
    // agree about one time in twenty, so more than half of them differing is a mild demand. The
    // mean of 4000 draws has a standard error near 0.087, well inside the 0.5 allowed.
    EXPECT_GT(differ, kDraws / 2);
    EXPECT_NEAR(sum / kDraws, 30.0, 0.5);
}

TEST_F(ScatterDensity, AttributeCounts) {
    Attribute* count = d.addAttribute(AttributeOwner::Primitive, "count", Storage::Double, 1, 0, nullptr);
    const double values[] = {2.9, 0, -4, std::nan("")};
    // Counts lose their fraction. Negative, NaN and infinite values give 0, while a large finite
    // one is held at 1e15.
    const double expected[] = {2, 0, 0, 0};
    const double more[] = {kInf, -kInf, 1e20, 7};
    const double moreExpected[] = {0, 0, 1e15, 7};
    for (const auto& [in, out] : {std::pair{values, expected}, std::pair{more, moreExpected}}) {
        for (int64_t p = 0; p < 4; ++p) {
            count->setFromDouble(p, 0, in[p]);
        }
        std::vector<double> counts(4);
        countPoints(context, count, 1.0, 4, counts.data());
        for (size_t p = 0; p < 4; ++p) {
            EXPECT_EQ(counts[p], out[p]) << in[p];
        }
    }
}

TEST_F(ScatterDensity, PoissonCountOfAPrimitiveIgnoresTheOthers) {
    std::vector<double> all(4);
    countPoints(context, nullptr, 40.0, 4, all.data());
    // Slots 0 and 1 of the partial surface are primitives 1 and 3. Equal counts mean that the draw
    // follows the primitive's own number, not its slot, so leaving out others does not change it.
    const int64_t map[] = {1, 3};
    const InputSurface part = surfaceOf(d, map);
    PrimContext partContext = context;
    partContext.surface = &part;
    std::vector<double> some(2);
    countPoints(partContext, nullptr, 40.0, 2, some.data());
    EXPECT_EQ(some[0], all[1]);
    EXPECT_EQ(some[1], all[3]);
    context.seedWord = 99;
    std::vector<double> reseeded(4);
    countPoints(context, nullptr, 40.0, 4, reseeded.data());
    EXPECT_NE(reseeded, all);
}

TEST_F(ScatterDensity, DensityAtPointByMode) {
    DensityContext c;
    c.surface = &surface;
    c.densityScale = 4;
    EXPECT_EQ(densityAtPoint(c, 0, false, 0.5, 0.5), 4.0);
    c.forcedTotal = true;
    c.forcedDensity = 7;
    EXPECT_EQ(densityAtPoint(c, 0, false, 0.5, 0.5), 7.0);
    // forcedTotal is still set, so the 2.0 expected below also shows that this mode goes before
    // the forced density of 7.
    c.mode = kCountPerPrimitive;
    // Each entry is a slot and its first point; the third one lies outside rangeCount and just
    // closes the second. Slot 0 owns points 0 to 11, 12 over area 6, and slot 3 owns 12 to 19, 8
    // over length 4, so both give 2. Slot 1 has no entry and gives 0.
    const PointRange ranges[] = {{0, 0}, {3, 12}, {4, 20}};
    c.ranges = ranges;
    c.rangeCount = 2;
    EXPECT_DOUBLE_EQ(densityAtPoint(c, 0, false, 0.5, 0.5), 2.0);
    EXPECT_EQ(densityAtPoint(c, 1, false, 0.5, 0.5), 0.0);
    EXPECT_DOUBLE_EQ(densityAtPoint(c, 3, false, 0.5, 0), 2.0);
}

}  // namespace
}  // namespace zv::geo::scatter
