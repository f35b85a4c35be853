#pragma once

// Small hand-made meshes for the bake tests: points, polygons and uvs.

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/detail.h"
#include "core/page_attribute.h"
#include "core/strings_table.h"

namespace zv::bake_test {

struct Poly {
    std::vector<int64_t> points;
    bool closed = true;
};

// d becomes the points and polygons, each polygon's vertices in order.
inline void setMesh(geo::Detail& d, const std::vector<std::array<double, 3>>& points,
                    const std::vector<Poly>& polys) {
    d.clear();
    d.setPointCount(static_cast<int64_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(static_cast<int64_t>(i), k, points[i][k]);
        }
    }
    int64_t vertices = 0;
    for (const Poly& p : polys) {
        vertices += static_cast<int64_t>(p.points.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(polys.size()));
    int64_t v = 0;
    for (size_t prim = 0; prim < polys.size(); ++prim) {
        const Poly& p = polys[prim];
        d.setPrimitive(static_cast<int64_t>(prim), v, static_cast<int32_t>(p.points.size()), p.closed);
        for (const int64_t point : p.points) {
            d.setVertexPoint(v++, point);
        }
    }
}

// A float "uv" of two components on that owner, one (u, v) per element.
inline void setUv(geo::Detail& d, geo::AttributeOwner owner, const std::vector<std::array<double, 2>>& uvs) {
    geo::Attribute* uv = d.addAttribute(owner, "uv", geo::Storage::Float, 2, 0, nullptr);
    for (size_t e = 0; e < uvs.size(); ++e) {
        uv->setFromDouble(static_cast<int64_t>(e), 0, uvs[e][0]);
        uv->setFromDouble(static_cast<int64_t>(e), 1, uvs[e][1]);
    }
}

// Point uvs equal to each point's x and y.
inline void setPlanarUv(geo::Detail& d) {
    std::vector<std::array<double, 2>> uvs;
    for (int64_t p = 0; p < d.pointCount(); ++p) {
        uvs.push_back({d.P()->getAsDouble(p, 0), d.P()->getAsDouble(p, 1)});
    }
    setUv(d, geo::AttributeOwner::Point, uvs);
}

// A string primitive "name", one text per primitive.
inline void setNames(geo::Detail& d, const std::vector<std::string>& names) {
    geo::Attribute* name =
        d.addAttribute(geo::AttributeOwner::Primitive, "name", geo::Storage::String, 1, 0, nullptr);
    auto& store = std::get<geo::PageAttribute<int>>(name->values);
    for (size_t p = 0; p < names.size(); ++p) {
        const int32_t id = name->addString(names[p]);
        store.fillRange(static_cast<int64_t>(p), static_cast<int64_t>(p) + 1, id);
    }
}

}  // namespace zv::bake_test
