/*
 * Checks gradient, Laplacian, boundary integral and surface integral of a point field f against
 * values worked out by hand. Each test builds the geometry first and adds the field after it,
 * since the field needs one tuple per point, then calls run(). Scalar fields need no more setup,
 * while three-component fields also set sources.vectorSource.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geo/measure/measure_test_support.h"

namespace zv::measure_test {
namespace {

using MeasureIntegrals = MeasureTest;

// f(x, y, z) = x at every point.
void addX(MeasureTest& t) {
    std::vector<std::vector<double>> x;
    // Reads P directly as a float attribute; std::get throws if P is stored as another type.
    const auto& p = std::get<geo::PageAttribute<float>>(t.detail.P()->values);
    for (int64_t i = 0; i < t.detail.pointCount(); ++i) {
        x.push_back({p.get(i, 0)});
    }
    t.addPointField("f", x);
}

TEST_F(MeasureIntegrals, GradientOfXOverTheUnitSquareWhateverTheWinding) {
    settings.measure = gm::kGradient;
    for (const bool reversed : {false, true}) {
        // Both orders begin at point 0, so both fans are cut along the diagonal from 0 to 2 and
        // the point shares stay the same.
        build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
              {{reversed ? std::vector<int64_t>{0, 3, 2, 1} : std::vector<int64_t>{0, 1, 2, 3}}});
        addX(*this);
        settings.points = false;
        run();
        expectValue(0, {1, 0, 0});
        settings.points = true;
        run();
        // Each fan triangle has area 1 / 2 and gives a third of it, 1 / 6, to each corner. Points
        // 0 and 2 lie in both triangles and get 1 / 3.
        expectValue(0, {1.0 / 3, 0, 0});
        expectValue(2, {1.0 / 3, 0, 0});
        expectValue(1, {1.0 / 6, 0, 0});
        expectValue(3, {1.0 / 6, 0, 0});
    }
}

TEST_F(MeasureIntegrals, LaplacianOfALinearFieldVanishesInsideAndSumsToZero) {
    buildGrid(3, 3);
    std::vector<std::vector<double>> field;
    for (int64_t p = 0; p < 16; ++p) {
        // Linear in column p % 4 and row p / 4 of the 4 x 4 points, plus a constant that must not
        // matter.
        field.push_back({2.0 * static_cast<double>(p % 4) - 3.0 * static_cast<double>(p / 4) + 1});
    }
    addPointField("f", field);
    settings.measure = gm::kLaplacian;
    settings.points = true;
    run();
    for (const int64_t interior : {5, 6, 9, 10}) {
        expectValue(interior, {0});
    }
    EXPECT_NEAR(sum(), 0, 1e-9);

    // Any field's point values sum to zero.
    field.assign(16, {0});
    field[5] = {1};
    field[3] = {-2};
    addPointField("f", field);
    run();
    // Makes sure that the zero sum below comes from values that cancel and not from a result of
    // zeros.
    EXPECT_NE(scalar(5), 0);
    EXPECT_NEAR(sum(), 0, 1e-9);
}

TEST_F(MeasureIntegrals, BoundaryIntegralOfAConstantIsTheConstant) {
    build({{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 2, 0}, {0, 1, 0}}, {{{0, 1, 2, 3, 4}}});
    addPointField("f", std::vector<std::vector<double>>(5, {2.5}));
    // The perimeter is about 8.65, yet the expected value is 2.5, so the integral is reported as a
    // mean along the boundary.
    settings.measure = gm::kBoundaryIntegral;
    run();
    expectValue(0, {2.5});

    addPointField("f", std::vector<std::vector<double>>(5, {1, -2, 4}));
    sources.vectorSource = true;
    run();
    expectValue(0, {1, -2, 4});
}

TEST_F(MeasureIntegrals, NormalSurfaceIntegralIsTheFluxThroughTheFaces) {
    settings.measure = gm::kSurfaceIntegral;
    settings.integrationMode = gm::kNormal;
    sources.vectorSource = true;
    // Clockwise seen from +z: the face normal points up.
    build({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{{0, 1, 2, 3}}});
    addPointField("f", std::vector<std::vector<double>>(4, {0, 0, 1}));
    run();
    expectValue(0, {1});

    // A constant field flows in as much as out of a closed surface, so the six fluxes cancel.
    // Through unit faces it gives its own components: 2 upwards at the top and -2 at the bottom.
    normals_test::buildCube(detail);
    addPointField("f", std::vector<std::vector<double>>(8, {0.3, -1, 2}));
    run();
    EXPECT_NEAR(sum(), 0, 1e-6);
    // The top face (z = 1) gets +2, the bottom -2.
    expectValue(1, {2});
    expectValue(0, {-2});
}

TEST_F(MeasureIntegrals, ComponentwiseSurfaceIntegralOnPointsIsAreaTimesValue) {
    buildSquare();
    addPointField("f", {{1}, {2}, {3}, {4}});
    settings.measure = gm::kSurfaceIntegral;
    settings.points = true;
    run();
    // Area share times the point's own value: 1 / 3 x 1 here, 1 / 6 x 2 at point 1 and 1 / 6 x 4
    // at point 3.
    expectValue(0, {1.0 / 3});
    expectValue(1, {2.0 / 6});
    expectValue(3, {4.0 / 6});
}

}  // namespace
}  // namespace zv::measure_test
