#pragma once

// What the operator tests share: an upstream operator whose output the test
// fills, parameter writes, and readers and comparisons of cooked geometry.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/node_base.h"
#include "nodes/params/parm.h"
#include "nodes/sop_node.h"

namespace zv::sop_test {

// An upstream operator: its cook keeps whatever the test put in its output.
// Without geometry it reports none on its output.
class SourceSop : public SopNode {
public:
    explicit SourceSop(StringsTable* strings, uint32_t id = 9)
        : SopNode(id, TrackedString("source"), strings, 0, 0, 1) {}

    void cook() override {}
    geo::Detail* outputGeo(int n) const override { return hasGeometry_ ? SopNode::outputGeo(n) : nullptr; }
    void setHasGeometry(bool on) { hasGeometry_ = on; }

    // The output becomes these points and, with three or more, one closed
    // polygon over the first three.
    void setPoints(const std::vector<std::array<double, 3>>& points) {
        geo::Detail& d = *output();
        d.clear();
        d.setPointCount(static_cast<int64_t>(points.size()));
        for (size_t i = 0; i < points.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                d.P()->setFromDouble(static_cast<int64_t>(i), k, points[i][k]);
            }
        }
        if (points.size() >= 3) {
            d.setVertexAndPrimitiveCounts(3, 1);
            for (int v = 0; v < 3; ++v) {
                d.setVertexPoint(v, v);
            }
            d.setPrimitive(0, 0, 3, true);
        }
    }

private:
    bool hasGeometry_ = true;
};

// Cooks node: the failure's message ("" when it has none), or "no failure".
inline std::string cookFailure(NodeBase& node) {
    try {
        node.cook();
    } catch (const CookError& e) {
        return e.message ? e.message : "";
    }
    return "no failure";
}

inline math::Vec3<float> position(const geo::Detail& d, int64_t point) {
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

}  // namespace zv::sop_test
