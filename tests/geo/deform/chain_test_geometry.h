#pragma once

// Small geometry for the chain tests: points joined by polygons, and
// attributes filled from lists of numbers or texts.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/attribute.h"
#include "core/detail.h"

namespace zv::chain_test {

// `points` points at x = index, then one closed polygon per list of points.
inline void buildPolygons(geo::Detail& d, int64_t points, const std::vector<std::vector<int64_t>>& polygons) {
    d.clear();
    d.setPointCount(points);
    for (int64_t p = 0; p < points; ++p) {
        d.P()->setFromDouble(p, 0, static_cast<double>(p));
    }
    int64_t vertices = 0;
    for (const auto& poly : polygons) {
        vertices += static_cast<int64_t>(poly.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(polygons.size()));
    int64_t v = 0;
    for (size_t i = 0; i < polygons.size(); ++i) {
        d.setPrimitive(static_cast<int64_t>(i), v, static_cast<int32_t>(polygons[i].size()), true);
        for (int64_t point : polygons[i]) {
            d.setVertexPoint(v++, point);
        }
    }
}

inline void setNumbers(geo::Detail& d, geo::AttributeOwner owner, const char* name, geo::Storage storage,
                       const std::vector<double>& values) {
    geo::Attribute* a = d.addAttribute(owner, name, storage, 1, 0, nullptr);
    for (size_t e = 0; e < values.size(); ++e) {
        a->setFromDouble(static_cast<int64_t>(e), 0, values[e]);
    }
}

inline void setTexts(geo::Detail& d, geo::AttributeOwner owner, const char* name,
                     const std::vector<std::string>& texts) {
    geo::Attribute* a = d.addAttribute(owner, name, geo::Storage::String, 1, 0, nullptr);
    for (size_t e = 0; e < texts.size(); ++e) {
        std::get<geo::PageAttribute<int>>(a->values).set(static_cast<int64_t>(e), 0, a->addString(texts[e]));
    }
}

}  // namespace zv::chain_test
