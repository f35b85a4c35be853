#pragma once

// What the operator tests share: an upstream operator whose output the test
// fills, parameter writes, and readers and comparisons of cooked geometry.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/cook_error.h"
#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/curve/basis_of.h"
#include "nodes/node_base.h"
#include "nodes/params/parm.h"
#include "nodes/params/parms_list.h"
#include "nodes/sop_node.h"

namespace zv::sop_test {

// The first template of list named name; a test failure and null without one.
inline const params::Template* templateNamed(const params::ParmsList& list, const char* name) {
    for (int32_t i = 0; i < list.count(); ++i) {
        if (list.templateAt(i)->name == name) {
            return list.templateAt(i);
        }
    }
    ADD_FAILURE() << "no parameter " << name;
    return nullptr;
}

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

inline void setText(NodeBase& node, const char* name, const char* text) {
    params::Parm* parm = node.findParm(name);
    ASSERT_NE(parm, nullptr) << name;
    parm->setString(0, TrackedString(text));
}

// The members of the live group of that owner and name, ascending; none
// without such a group.
inline std::optional<std::vector<int64_t>> groupMembers(const geo::Detail& d, geo::AttributeOwner owner,
                                                        const char* name) {
    const geo::ElementGroup* group = d.groupTables[static_cast<size_t>(owner)].find(name);
    if (!group) {
        return std::nullopt;
    }
    std::vector<int64_t> members;
    for (int64_t i = 0; i < group->bits.size(); ++i) {
        if (group->contains(i)) {
            members.push_back(i);
        }
    }
    return members;
}

// The live edges of the edge group of that name, each with its smaller point
// first, sorted; none without such a group.
inline std::optional<std::vector<std::pair<int64_t, int64_t>>> edgeGroupEdges(const geo::Detail& d,
                                                                              const char* name) {
    const geo::EdgeGroup* group = d.edgeGroups.find(name);
    if (!group) {
        return std::nullopt;
    }
    std::vector<std::pair<int64_t, int64_t>> edges;
    group->forEachEdge([&](int64_t a, int64_t b) { edges.emplace_back(std::min(a, b), std::max(a, b)); });
    std::sort(edges.begin(), edges.end());
    return edges;
}

// Every edge of the closed polygons runs once in each direction: a closed,
// consistently oriented surface.
inline testing::AssertionResult isClosedOrientedSurface(const geo::Detail& d) {
    std::map<std::pair<int64_t, int64_t>, int> directed;
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        const std::vector<int64_t> points = primPoints(d, prim);
        for (size_t k = 0; k < points.size(); ++k) {
            ++directed[{points[k], points[(k + 1) % points.size()]}];
        }
    }
    for (const auto& [edge, count] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        if (count != 1 || back == directed.end() || back->second != 1) {
            return testing::AssertionFailure()
                   << "edge " << edge.first << "-" << edge.second << " runs " << count << " times, back "
                   << (back == directed.end() ? 0 : back->second);
        }
    }
    return testing::AssertionSuccess();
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

// Volume enclosed by the closed polygons (those of `only` when given),
// wound clockwise seen from outside.
inline double enclosedVolume(const geo::Detail& d, const geo::ElementGroup* only = nullptr) {
    double v = 0;
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        if (!d.primitiveInfo(prim).closed || (only && !only->contains(prim))) {
            continue;
        }
        const std::vector<int64_t> points = primPoints(d, prim);
        for (size_t k = 1; k + 1 < points.size(); ++k) {
            const math::Vec3<float> a = position(d, points[0]);
            const math::Vec3<float> b = position(d, points[k]);
            const math::Vec3<float> c = position(d, points[k + 1]);
            v -= (double{a.x} * (double{b.y} * c.z - double{b.z} * c.y) +
                  double{a.y} * (double{b.z} * c.x - double{b.x} * c.z) +
                  double{a.z} * (double{b.x} * c.y - double{b.y} * c.x)) /
                 6;
        }
    }
    return v;
}

// Uses of each directed edge of the closed polygons.
inline std::map<std::pair<int64_t, int64_t>, int> directedEdges(const geo::Detail& d) {
    std::map<std::pair<int64_t, int64_t>, int> edges;
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        if (!d.primitiveInfo(prim).closed) {
            continue;
        }
        const std::vector<int64_t> points = primPoints(d, prim);
        for (size_t k = 0; k < points.size(); ++k) {
            ++edges[{points[k], points[(k + 1) % points.size()]}];
        }
    }
    return edges;
}

// Every edge of the closed polygons once in each direction: closed,
// consistently wound surfaces.
inline bool closedAndConsistent(const geo::Detail& d) {
    const auto edges = directedEdges(d);
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1) {
            return false;
        }
    }
    return !edges.empty();
}

// The smallest and largest coordinate of the points per axis, in double;
// both (0, 0, 0) without points.
struct PointBounds {
    std::array<double, 3> min{};
    std::array<double, 3> max{};
};

inline PointBounds pointBounds(const geo::Detail& d) {
    PointBounds b;
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        const math::Vec3<float> v = position(d, p);
        const double c[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k) {
            b.min[k] = p == 0 ? c[k] : std::min(b.min[k], c[k]);
            b.max[k] = p == 0 ? c[k] : std::max(b.max[k], c[k]);
        }
    }
    return b;
}

}  // namespace zv::sop_test

namespace zv::sop_test {

// d becomes the points and one polyline per list of point numbers, its
// vertices in list order; closed applies to every polyline.
inline void setPolylines(geo::Detail& d, const std::vector<std::array<double, 3>>& points,
                         const std::vector<std::vector<int64_t>>& curves, bool closed = false) {
    d.clear();
    d.setPointCount(static_cast<int64_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(static_cast<int64_t>(i), k, points[i][k]);
        }
    }
    int64_t vertices = 0;
    for (const std::vector<int64_t>& c : curves) {
        vertices += static_cast<int64_t>(c.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(curves.size()));
    int64_t v = 0;
    for (size_t prim = 0; prim < curves.size(); ++prim) {
        d.setPrimitive(static_cast<int64_t>(prim), v, static_cast<int32_t>(curves[prim].size()), closed);
        for (const int64_t point : curves[prim]) {
            d.setVertexPoint(v++, point);
        }
    }
}

// Every component of element e of the named attribute as a double; empty
// without such an attribute.
inline std::vector<double> tupleOf(const geo::Detail& d, geo::AttributeOwner owner, const char* name,
                                   int64_t e) {
    const geo::Attribute* a = d.findAttribute(owner, name);
    std::vector<double> values;
    for (int64_t k = 0; a && k < a->tupleSize; ++k) {
        values.push_back(a->getAsDouble(e, k));
    }
    return values;
}

// One output primitive of a curve operator: kind, closed flag and the x of
// each vertex's point.
struct JoinedShape {
    int32_t kind;
    bool closed;
    std::vector<double> xs;

    bool operator==(const JoinedShape&) const = default;
};

inline void PrintTo(const JoinedShape& s, std::ostream* os) {
    *os << "{kind " << s.kind << (s.closed ? " closed" : " open") << ":";
    for (const double x : s.xs) {
        *os << " " << x;
    }
    *os << "}";
}

inline std::vector<JoinedShape> joinedShapes(const geo::Detail& d) {
    std::vector<JoinedShape> shapes;
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        JoinedShape s{d.primitiveKind(prim), d.primitiveInfo(prim).closed, {}};
        for (const int64_t point : primPoints(d, prim)) {
            s.xs.push_back(position(d, point).x);
        }
        shapes.push_back(std::move(s));
    }
    return shapes;
}

// Every curve primitive has a usable basis with a knot for every control
// point and the order.
inline testing::AssertionResult curvesAreValid(const geo::Detail& d) {
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        if (d.primitiveKind(prim) == 0) {
            continue;
        }
        geo::curve::Basis basis;
        if (!geo::curve::basisOf(d, prim, basis)) {
            return testing::AssertionFailure() << "primitive " << prim << " has no usable basis";
        }
        if (static_cast<int64_t>(basis.knots.size()) != basis.count + basis.order) {
            return testing::AssertionFailure() << "primitive " << prim << " has " << basis.knots.size()
                                               << " knots for " << basis.count << " control points";
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace zv::sop_test

namespace zv::sop_test {

// d becomes an nx by ny grid of unit quads in the z = 0 plane, point
// (i, j) at (i, j, 0) numbered row by row, each quad counter-clockwise
// seen from +z (its normal points down -z).
inline void setQuadGrid(geo::Detail& d, int nx, int ny) {
    std::vector<std::array<double, 3>> points;
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            points.push_back({double(i), double(j), 0});
        }
    }
    std::vector<std::vector<int64_t>> quads;
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const int64_t a = j * (nx + 1) + i;
            quads.push_back({a, a + 1, a + nx + 2, a + nx + 1});
        }
    }
    setPolylines(d, points, quads, true);
}

// d becomes the closed unit cube [0, 1]^3 of six quads wound so that
// every face normal points outwards.
inline void setUnitCube(geo::Detail& d) {
    const std::vector<std::array<double, 3>> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                       {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    setPolylines(d, points,
                 {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}}, true);
}

}  // namespace zv::sop_test
