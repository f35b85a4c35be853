#pragma once

// Small geometry for the chain tests: points joined by polygons,
// attributes filled from lists of numbers or texts, and attribute bits.

#include <bit>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/page_slot.h"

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

// Storage, tuple size, type info, which pages are constant and every
// component of the named point attributes, floats by their bits; a missing
// name fails the test.
inline std::vector<int64_t> pointBits(const geo::Detail& d, const std::vector<std::string>& names) {
    std::vector<int64_t> bits;
    for (const std::string& name : names) {
        const geo::Attribute* a = d.findAttribute(geo::AttributeOwner::Point, name);
        if (!a) {
            ADD_FAILURE() << name;
            continue;
        }
        bits.push_back(static_cast<int64_t>(a->storage));
        bits.push_back(a->tupleSize);
        bits.push_back(a->typeInfo);
        std::visit(
            [&](const auto& store) {
                for (int64_t page = 0; page < (d.pointCount() + geo::kPageMask) >> geo::kPageShift; ++page) {
                    bits.push_back(geo::isConstantSlot(store.slot(page)) ? 1 : 0);
                }
            },
            a->values);
        for (int64_t e = 0; e < d.pointCount(); ++e) {
            for (int64_t c = 0; c < a->tupleSize; ++c) {
                if (const auto* f = std::get_if<geo::PageAttribute<float>>(&a->values)) {
                    bits.push_back(std::bit_cast<uint32_t>(f->get(e, c)));
                } else {
                    bits.push_back(std::get<geo::PageAttribute<int>>(a->values).get(e, c));
                }
            }
        }
    }
    return bits;
}

}  // namespace zv::chain_test
