#pragma once
// Curves and settings for the sweep record tests.
#include <array>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "geo/sweep/settings.h"
#include "geo/sweep/sweep_scratch.h"

namespace zv::geo::sweep::test {

// d becomes one curve per list of point numbers over points on the x axis
// (point p at x = p); closed per curve.
inline void setCurves(Detail& d, int64_t points, const std::vector<std::vector<int64_t>>& curves,
                      const std::vector<bool>& closed = {}) {
    d.clear();
    d.setPointCount(points);
    for (int64_t p = 0; p < points; ++p) {
        d.P()->setFromDouble(p, 0, static_cast<double>(p));
    }
    int64_t vertices = 0;
    for (const auto& c : curves) {
        vertices += static_cast<int64_t>(c.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(curves.size()));
    int64_t v = 0;
    for (size_t prim = 0; prim < curves.size(); ++prim) {
        d.setPrimitive(static_cast<int64_t>(prim), v, static_cast<int32_t>(curves[prim].size()),
                       prim < closed.size() && closed[prim]);
        for (const int64_t point : curves[prim]) {
            d.setVertexPoint(v++, point);
        }
    }
}

// 0, 1, ..., n - 1.
inline std::vector<int64_t> run(int64_t first, int64_t n) {
    std::vector<int64_t> r;
    for (int64_t k = 0; k < n; ++k) {
        r.push_back(first + k);
    }
    return r;
}

// Settings over a scratch's lists, every primitive of each geometry selected.
struct SettingsRig {
    Scratch scratch;
    Settings settings{.crossList = scratch.crossList,
                      .backboneList = scratch.backboneList,
                      .orderAttrib = scratch.orderAttrib};

    void select(const Detail* backbones, const Detail* cross) {
        settings.backbones = backbones;
        settings.crossSections = cross;
        scratch.backboneList.clear();
        scratch.crossList.clear();
        for (int64_t p = 0; backbones && p < backbones->primitiveCount(); ++p) {
            scratch.backboneList.push_back(static_cast<int32_t>(p));
        }
        for (int64_t p = 0; cross && p < cross->primitiveCount(); ++p) {
            scratch.crossList.push_back(static_cast<int32_t>(p));
        }
    }
};

}  // namespace zv::geo::sweep::test
