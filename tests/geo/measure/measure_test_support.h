/*
 * Tests build a geometry into one detail, adjust the settings, call run() and then read the
 * results back per element. The readers look up attribute "m" under the owner that the settings
 * report at the time of the read, so a setting that decides the owner must not change between
 * run() and the reads. The scratch is open to tests that check the edges found on the way.
 */
#pragma once

// A geometry, the settings of one measurement and readers of its output
// attribute "m" for the measurement kernel tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/measure/measure_detail.h"
#include "geo/normals/normals_test_geometry.h"

namespace zv::measure_test {

namespace gm = geo::measure;
using normals_test::Prim;

class MeasureTest : public testing::Test {
public:
    MeasureTest() {
        settings.attribName = TrackedString("m");
        settings.scaleIndependent = false;
        settings.useCenterWidth = false;
    }

    void build(const std::vector<math::Vec3<float>>& points, const std::vector<Prim>& prims) {
        normals_test::build(detail, points, prims);
    }

    // The unit square in the XY plane, counter-clockwise seen from +z.
    void buildSquare() { build({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2, 3}}}); }

    // A flat grid of cols x rows quadrilaterals over [0, cols] x [0, rows],
    // all wound the same way.
    void buildGrid(int cols, int rows) {
        std::vector<math::Vec3<float>> points;
        for (int j = 0; j <= rows; ++j) {
            for (int i = 0; i <= cols; ++i) {
                points.push_back({static_cast<float>(i), static_cast<float>(j), 0});
            }
        }
        std::vector<Prim> prims;
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < cols; ++i) {
                // Each row holds cols + 1 points. With cols = 2, the quad i = 1, j = 1 has a = 4
                // and the corners 4, 5, 8, 7, counter-clockwise seen from +z.
                const int64_t a = j * (cols + 1) + i;
                prims.push_back({{a, a + 1, a + cols + 2, a + cols + 1}});
            }
        }
        build(points, prims);
    }

    // A point attribute of one or three components.
    void addPointField(const char* name, const std::vector<std::vector<double>>& values) {
        // The first row sets the tuple size, so values must not be empty and no row may be longer
        // than the first.
        geo::Attribute* a = detail.addAttribute(geo::AttributeOwner::Point, name, geo::Storage::Float,
                                                static_cast<int64_t>(values[0].size()), 0, nullptr);
        for (size_t p = 0; p < values.size(); ++p) {
            for (size_t k = 0; k < values[p].size(); ++k) {
                a->setFromDouble(static_cast<int64_t>(p), static_cast<int64_t>(k), values[p][k]);
            }
        }
        // The next run() measures this field; a second call replaces it as the source.
        sources.source = a;
    }

    void run() {
        sources.position = detail.P();
        gm::measureDetail(detail, settings, sources, scratch);
    }

    geo::AttributeOwner owner() const { return settings.owner(); }

    std::vector<double> value(int64_t element) const {
        const geo::Attribute* a = detail.findAttribute(owner(), "m");
        std::vector<double> v;
        if (a) {
            for (int64_t k = 0; k < a->tupleSize; ++k) {
                v.push_back(a->getAsDouble(element, k));
            }
        }
        return v;
    }

    double scalar(int64_t element) const {
        const std::vector<double> v = value(element);
        // A missing attribute yields a number far from real results, so a comparison fails instead
        // of reading past the end.
        return v.empty() ? -1e300 : v[0];
    }

    // Component k summed over every element.
    double sum(int64_t k = 0) const {
        double total = 0;
        for (int64_t e = 0; e < detail.attributes(owner()).elementCount; ++e) {
            // at() throws if the attribute is missing or has no component k.
            total += value(e).at(static_cast<size_t>(k));
        }
        return total;
    }

    void expectValue(int64_t element, const std::vector<double>& expected, double tolerance = 1e-6) const {
        const std::vector<double> v = value(element);
        // On a size mismatch this leaves the helper before the loop can overrun; the calling test
        // goes on.
        ASSERT_EQ(v.size(), expected.size()) << "element " << element;
        for (size_t k = 0; k < v.size(); ++k) {
            EXPECT_NEAR(v[k], expected[k], tolerance) << "element " << element << " component " << k;
        }
    }

    StringsTable strings;
    // It takes the address of strings, which must therefore be declared first and destroyed last.
    geo::Detail detail{&strings};
    gm::Settings settings;
    gm::Sources sources;
    gm::MeasureScratch scratch;
};

}  // namespace zv::measure_test
