/*
 * Grows a geo::Detail from literal coordinates and indices, and reads positions, tuples and
 * strings back out for comparison. The mesh builders append after whatever the detail already
 * holds, so several can run in turn on one detail. Points go in first: addGrid and addCube take
 * the base index that addPoints returns and offset each corner index by it before calling
 * addPolygon. Attribute values are written separately, by element index.
 */
#pragma once

// Small geometry builders and readers for the merge and transform tests.

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/attribute.h"
#include "core/detail.h"

namespace zv::test {

using V3 = std::array<double, 3>;

// Returns the index of the first new point; the others follow consecutively, so a caller can
// address point i as the returned value plus i.
inline int64_t addPoints(geo::Detail& d, const std::vector<V3>& points) {
    const int64_t first = d.pointCount();
    d.setPointCount(first + static_cast<int64_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(first + static_cast<int64_t>(i), k, points[i][k]);
        }
    }
    return first;
}

// Appends a polygon over existing points; returns its primitive index.
inline int64_t addPolygon(geo::Detail& d, const std::vector<int64_t>& points, bool closed = true) {
    const int64_t start = d.vertexCount();
    const int64_t prim = d.primitiveCount();
    // The counts grow before anything is written, since the new vertices and the new primitive
    // take the indices just past the old counts.
    d.setVertexAndPrimitiveCounts(start + static_cast<int64_t>(points.size()), prim + 1);
    for (size_t k = 0; k < points.size(); ++k) {
        d.setVertexPoint(start + static_cast<int64_t>(k), points[k]);
    }
    d.setPrimitive(prim, start, static_cast<int32_t>(points.size()), closed);
    return prim;
}

// An nx by ny grid of points in the plane z = 0 from (x0, y0) with unit
// spacing, joined by (nx - 1)(ny - 1) quadrilaterals facing +z.
inline void addGrid(geo::Detail& d, int nx, int ny, double x0 = 0, double y0 = 0) {
    std::vector<V3> points;
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            points.push_back({x0 + i, y0 + j, 0});
        }
    }
    const int64_t base = addPoints(d, points);
    for (int j = 0; j + 1 < ny; ++j) {
        for (int i = 0; i + 1 < nx; ++i) {
            // With nx = 3, base = 0, i = 1 and j = 0, a is 1 and the quad is 1, 4, 5, 2, which
            // runs clockwise seen from +z.
            const int64_t a = base + j * nx + i;
            addPolygon(d, {a, a + nx, a + nx + 1, a + 1});
        }
    }
}

// The eight corners of a unit cube at the origin and its six faces, wound
// so that each faces outward.
inline void addCube(geo::Detail& d) {
    const int64_t b = addPoints(
        d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
    const std::vector<std::vector<int64_t>> faces = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1},
                                                     {2, 6, 7, 3}, {1, 5, 6, 2}, {0, 3, 7, 4}};
    for (const auto& f : faces) {
        addPolygon(d, {b + f[0], b + f[1], b + f[2], b + f[3]});
    }
}

inline V3 pointPosition(const geo::Detail& d, int64_t p) {
    const geo::Attribute* a = d.P();
    return {a->getAsDouble(p, 0), a->getAsDouble(p, 1), a->getAsDouble(p, 2)};
}

inline std::vector<double> tupleOf(const geo::Attribute& a, int64_t e) {
    std::vector<double> out;
    for (int64_t c = 0; c < a.tupleSize; ++c) {
        out.push_back(a.getAsDouble(e, c));
    }
    return out;
}

inline geo::Attribute* addFloat(geo::Detail& d, geo::AttributeOwner owner, const char* name, int tuple,
                                std::vector<double> values, std::vector<double> defaults = {},
                                geo::Storage storage = geo::Storage::Float, int32_t typeInfo = 0) {
    // A short default list is padded with its last value, an empty one with zeros: {1} for a tuple
    // of 3 becomes {1, 1, 1}.
    defaults.resize(static_cast<size_t>(tuple), defaults.empty() ? 0.0 : defaults.back());
    geo::Attribute* a = d.addAttribute(owner, name, storage, tuple, typeInfo, defaults.data());
    for (size_t i = 0; i < values.size(); ++i) {
        // Values are flat, element after element: with a tuple of 3, value 7 goes to element 2,
        // component 1.
        a->setFromDouble(static_cast<int64_t>(i) / tuple, static_cast<int64_t>(i) % tuple, values[i]);
    }
    return a;
}

inline std::string stringValue(const geo::Attribute& a, int64_t e) {
    std::string text;
    // A string attribute holds integer ids into its string table; std::get throws if the attribute
    // stores anything but int pages.
    const int32_t id = std::get<geo::PageAttribute<int>>(a.values).get(e, 0);
    a.strings->get(id, text);
    return text;
}

inline void setString(geo::Attribute& a, int64_t e, const char* text) {
    std::get<geo::PageAttribute<int>>(a.values).set(e, 0, a.addString(text));
}

}  // namespace zv::test
