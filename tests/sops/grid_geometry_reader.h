/*
 * Gives the lattice generator tests a direct way to read a cooked Detail and to hold two of them
 * against each other. Single points and polygons are read out for spot checks, while the full
 * comparison goes from counts to primitive records, then to vertex indices and last to positions.
 * The counts have to be settled first, because the later loops index both geometries with the
 * expected counts.
 */
#pragma once

// Reading and comparing the output of the lattice generators in tests.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "nodes/node_base.h"
#include "nodes/params/parm.h"

namespace zv::lattice_test {

inline math::Vec3<float> position(const geo::Detail& d, int64_t point) {
    // std::get throws std::bad_variant_access unless P is held in float pages.
    const auto& p = std::get<geo::PageAttribute<float>>(d.P()->values);
    return {p.get(point, 0), p.get(point, 1), p.get(point, 2)};
}

inline std::vector<int64_t> primPoints(const geo::Detail& d, int64_t prim) {
    const geo::PrimitiveInfo info = d.primitiveInfo(prim);
    std::vector<int64_t> points;
    for (int32_t i = 0; i < info.vertexCount; ++i) {
        points.push_back(d.vertexPoint.get(info.start + i, 0));
    }
    return points;
}

inline void setParm(NodeBase& node, const char* name, int component, double value) {
    params::Parm* parm = node.findParm(name);
    // A fatal assertion only returns from this helper: it keeps the null pointer from being used,
    // but the calling test runs on.
    ASSERT_NE(parm, nullptr) << name;
    parm->setNumeric(component, value);
}

inline void expectNear(const math::Vec3<float>& actual, const math::Vec3<double>& expected, double tolerance,
                       const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Same counts and polygons; positions equal within a tolerance relative to
// the extent of the geometry.
inline void expectSameGeometry(const geo::Detail& actual, const geo::Detail& expected, double tolerance) {
    ASSERT_EQ(actual.pointCount(), expected.pointCount());
    ASSERT_EQ(actual.vertexCount(), expected.vertexCount());
    ASSERT_EQ(actual.primitiveCount(), expected.primitiveCount());
    EXPECT_EQ(actual.hasCurveData(), expected.hasCurveData());
    for (int64_t prim = 0; prim < expected.primitiveCount(); ++prim) {
        const geo::PrimitiveInfo a = actual.primitiveInfo(prim);
        const geo::PrimitiveInfo e = expected.primitiveInfo(prim);
        ASSERT_EQ(a.start, e.start) << "primitive " << prim;
        ASSERT_EQ(a.vertexCount, e.vertexCount) << "primitive " << prim;
        ASSERT_EQ(a.closed, e.closed) << "primitive " << prim;
        EXPECT_EQ(actual.primitiveKind(prim), expected.primitiveKind(prim)) << "primitive " << prim;
    }
    for (int64_t v = 0; v < expected.vertexCount(); ++v) {
        ASSERT_EQ(actual.vertexPoint.get(v, 0), expected.vertexPoint.get(v, 0)) << "vertex " << v;
    }
    // The extent is the largest absolute coordinate of the expected geometry, not its width, and
    // it never falls below 1. With a tolerance of 1e-5, a grid reaching 5 may be off by 5e-5,
    // while one reaching 0.1 still gets 1e-5.
    double extent = 1.0;
    for (int64_t p = 0; p < expected.pointCount(); ++p) {
        const math::Vec3<float> e = position(expected, p);
        extent = std::max({extent, std::fabs(double{e.x}), std::fabs(double{e.y}), std::fabs(double{e.z})});
    }
    for (int64_t p = 0; p < expected.pointCount(); ++p) {
        const math::Vec3<float> a = position(actual, p);
        const math::Vec3<float> e = position(expected, p);
        ASSERT_NEAR(a.x, e.x, tolerance * extent) << "point " << p;
        ASSERT_NEAR(a.y, e.y, tolerance * extent) << "point " << p;
        ASSERT_NEAR(a.z, e.z, tolerance * extent) << "point " << p;
    }
}

}  // namespace zv::lattice_test
