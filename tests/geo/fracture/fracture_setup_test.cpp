/*
 * Tests how the extent of a geometry is measured and how one side of a primitive selection is
 * extracted. Both groups build their input with the same helper from points and polygons. The
 * measured box is held against a reference that walks the primitives one by one, once with the
 * default number of threads and once with a single thread, so the result must not depend on how
 * the work is divided. The extraction tests check that only used points are kept and that vertices
 * are renumbered to match.
 */
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/element_group.h"
#include "core/strings_table.h"
#include "geo/fracture/extract_primitives.h"
#include "geo/fracture/fracture_scale.h"

namespace zv::geo::fracture {
namespace {

// Points and polygons, each polygon a list of point indices.
void fill(Detail& d, const std::vector<std::array<double, 3>>& points,
          const std::vector<std::vector<int32_t>>& polygons) {
    // Counts come before values, because the loops below write by index into the elements these
    // calls make.
    d.setPointCount(static_cast<int64_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(static_cast<int64_t>(i), k, points[i][static_cast<size_t>(k)]);
        }
    }
    int64_t vertices = 0;
    for (const auto& poly : polygons) {
        vertices += static_cast<int64_t>(poly.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(polygons.size()));
    int64_t v = 0;
    for (size_t p = 0; p < polygons.size(); ++p) {
        d.setPrimitive(static_cast<int64_t>(p), v, static_cast<int32_t>(polygons[p].size()), true);
        for (int32_t q : polygons[p]) {
            d.setVertexPoint(v++, q);
        }
    }
}

TEST(FractureScale, LengthAndToleranceFromTheUsedPoints) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<std::array<double, 3>> points;
        std::vector<std::vector<int32_t>> polygons;
        double length;
        bool axes;
    };
    // The length is the diagonal of the box around the used points: 3 by 4 gives 5. A single point
    // has diagonal 0 and is expected at the floor of 1e-12. Without primitives, or with a
    // not-a-number coordinate, the length falls back to 1 and the principal axes are turned off.
    const Case cases[] = {
        {"rectangle", {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {0, 4, 0}}, {{0, 1, 2, 3}}, 5, true},
        // The far point is used by no primitive.
        {"unused point", {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {100, 100, 100}}, {{0, 1, 2}}, 5, true},
        {"no primitives", {{0, 0, 0}, {3, 4, 0}}, {}, 1, false},
        {"one point", {{2, 2, 2}}, {{0}}, 1e-12, true},
        {"nan", {{0, 0, 0}, {nan, 1, 0}, {1, 1, 0}}, {{0, 1, 2}}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StringsTable strings;
        Detail d(&strings);
        fill(d, c.points, c.polygons);
        const FractureScale s = measureFracture(d);
        EXPECT_DOUBLE_EQ(s.length, c.length);
        EXPECT_DOUBLE_EQ(s.tolerance, c.length * 1e-7);
        EXPECT_EQ(s.principalAxes, c.axes);
    }
}

TEST(FractureScale, EmptyBoxWithoutPrimitives) {
    StringsTable strings;
    Detail d(&strings);
    fill(d, {{1, 2, 3}}, {});
    const FractureScale s = measureFracture(d);
    for (int k = 0; k < 3; ++k) {
        // The box stores three lows and then three highs. Lows at +infinity and highs at -infinity
        // are the start values for min and max, so the loose point (1, 2, 3) must have left no
        // trace.
        EXPECT_EQ(s.box[k], std::numeric_limits<double>::infinity());
        EXPECT_EQ(s.box[k + 3], -std::numeric_limits<double>::infinity());
    }
}

// The bounds met point by point in primitive order, as bits: among equal
// extremes the first met stays, and the last not-a-number wins.
std::vector<std::string> boundsInOrder(const Detail& d) {
    double box[6] = {INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY};
    for (int64_t p = 0; p < d.primitiveCount(); ++p) {
        const PrimitiveInfo info = d.primitiveInfo(p);
        for (int32_t i = 0; i < info.vertexCount; ++i) {
            for (int k = 0; k < 3; ++k) {
                const double x = d.P()->getAsDouble(d.vertexPoint.get(info.start + i, 0), k);
                // The strict comparison keeps the first of two equal extremes, so a -0.0 met first
                // is not replaced by 0.0. Comparisons with not-a-number are false, hence the extra
                // test to let one in. Once it is stored, no number can replace it, only another
                // not-a-number.
                box[k] = x < box[k] || std::isnan(x) ? x : box[k];
                box[k + 3] = x > box[k + 3] || std::isnan(x) ? x : box[k + 3];
            }
        }
    }
    std::vector<std::string> bits;
    for (const double b : box) {
        // Text compares where == would not do: not-a-number differs from itself, and -0.0 equals
        // 0.0. The sign bit in front keeps the zeros apart, as "1-0.000000" and "00.000000".
        bits.push_back(std::to_string(std::signbit(b)) + (std::isnan(b) ? "nan" : std::to_string(b)));
    }
    return bits;
}

std::vector<std::string> bitsOf(const FractureScale& s) {
    std::vector<std::string> bits;
    for (const double b : s.box) {
        bits.push_back(std::to_string(std::signbit(b)) + (std::isnan(b) ? "nan" : std::to_string(b)));
    }
    return bits;
}

TEST(FractureScale, BoxOfManyPrimitivesAsIfMetInOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        // Points whose coordinates replace those of the triangle fan.
        std::vector<std::pair<int32_t, std::array<double, 3>>> points;
    };
    // For the signed zeros z is what matters: the fan's z starts at 0.1, so the zeros are its
    // lowest values. Point 40 with -0.0 is met in triangle 13, point 9000 with 0.0 in triangle
    // 3000, so the low z must stay -0.0. In the last row y stays not-a-number in spite of the
    // later -7, while the 9 becomes the high z.
    const Case cases[] = {
        {"plain", {}},
        {"signed zeros, the first met stays", {{40, {-0.0, 0.0, -0.0}}, {9000, {0.0, -0.0, 0.0}}}},
        {"a late not-a-number", {{11000, {nan, 0.5, 0.5}}}},
        {"an early not-a-number and a late extreme", {{3, {0.5, nan, 0.5}}, {11500, {0.5, -7, 9}}}},
    };
    constexpr int32_t kTriangles = 4000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::array<double, 3>> points;
        std::vector<std::vector<int32_t>> triangles;
        for (int32_t t = 0; t < kTriangles; ++t) {
            for (int32_t k = 0; k < 3; ++k) {
                const double a = 0.001 * (3 * t + k);
                points.push_back({0.1 + std::cos(a), 0.1 + std::sin(a), 0.1 + 0.0001 * t});
            }
            // Starts with the triangle's last point, so the order in which points are met differs
            // from their index order.
            triangles.push_back({3 * t + 2, 3 * t, 3 * t + 1});
        }
        for (const auto& [at, x] : c.points) {
            points[static_cast<size_t>(at)] = x;
        }
        StringsTable strings;
        Detail d(&strings);
        fill(d, points, triangles);
        const std::vector<std::string> expected = boundsInOrder(d);
        EXPECT_EQ(bitsOf(measureFracture(d)), expected);
        // Limits TBB to one thread until the end of this pass of the loop, so only the second
        // measurement is serial and the next case starts with the default again.
        const tbb::global_control single(tbb::global_control::max_allowed_parallelism, 1);
        EXPECT_EQ(bitsOf(measureFracture(d)), expected);
    }
}

TEST(ExtractPrimitives, KeepsTheChosenSideWithOnlyItsPointsInSourceOrder) {
    StringsTable strings;
    // Polygon 0 uses points 3, 1, 0; polygon 1 uses 2, 4, 1; point 5 is loose.
    Detail d(&strings);
    fill(d, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}, {{3, 1, 0}, {2, 4, 1}});
    ElementGroup selection(nullptr, {}, AttributeOwner::Primitive, 2, false, false);
    selection.add(1);
    struct Case {
        bool side;
        std::vector<double> pointX;
        std::vector<int64_t> vertexPoints;
    };
    // Side true keeps polygon 1 over points 2, 4, 1. Its points in source order are 1, 2, 4 and
    // become 0, 1, 2, so the vertices read 1, 2, 0. Side false keeps polygon 0 over 3, 1, 0, whose
    // points 0, 1, 3 become 0, 1, 2, which gives 2, 1, 0.
    const Case cases[] = {{true, {1, 2, 4}, {1, 2, 0}}, {false, {0, 1, 3}, {2, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        Detail out(&strings);
        extractPrimitives(d, selection, c.side, out);
        ASSERT_EQ(out.primitiveCount(), 1);
        ASSERT_EQ(out.pointCount(), static_cast<int64_t>(c.pointX.size()));
        for (size_t i = 0; i < c.pointX.size(); ++i) {
            EXPECT_EQ(out.P()->getAsDouble(static_cast<int64_t>(i), 0), c.pointX[i]);
        }
        std::vector<int64_t> vertexPoints;
        const PrimitiveInfo info = out.primitiveInfo(0);
        for (int32_t i = 0; i < info.vertexCount; ++i) {
            vertexPoints.push_back(out.vertexPoint.get(info.start + i, 0));
        }
        EXPECT_EQ(vertexPoints, c.vertexPoints);
    }
}

TEST(ExtractPrimitives, ASideWithNothingIsEmpty) {
    StringsTable strings;
    Detail d(&strings);
    fill(d, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    // Nothing is added to the group, so the true side has no primitive, and the three points must
    // not come along although the polygon uses them all.
    ElementGroup selection(nullptr, {}, AttributeOwner::Primitive, 1, false, false);
    Detail out(&strings);
    extractPrimitives(d, selection, true, out);
    EXPECT_EQ(out.primitiveCount(), 0);
    EXPECT_EQ(out.pointCount(), 0);
}

}  // namespace
}  // namespace zv::geo::fracture
