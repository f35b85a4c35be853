#pragma once

// Small inputs of the extrusion steps and a rig that runs them without a
// node: an input, a cook scratch and face settings as a node would make
// them with its defaults (distance 0, one division, every output but the
// back on, inset limits on).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/extrude/extrude_scratch.h"
#include "geo/extrude/face_settings.h"

namespace zv::geo::extrude::test {

using Points = std::vector<std::array<double, 3>>;
using Polygons = std::vector<std::vector<int64_t>>;

inline void setPolygons(Detail& d, const Points& points, const Polygons& polygons, bool closed = true) {
    d.clear();
    d.setPointCount(static_cast<int64_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            d.P()->setFromDouble(static_cast<int64_t>(i), k, points[i][static_cast<size_t>(k)]);
        }
    }
    int64_t vertices = 0;
    for (const auto& p : polygons) {
        vertices += static_cast<int64_t>(p.size());
    }
    d.setVertexAndPrimitiveCounts(vertices, static_cast<int64_t>(polygons.size()));
    int64_t v = 0;
    for (size_t prim = 0; prim < polygons.size(); ++prim) {
        d.setPrimitive(static_cast<int64_t>(prim), v, static_cast<int32_t>(polygons[prim].size()), closed);
        for (const int64_t point : polygons[prim]) {
            d.setVertexPoint(v++, point);
        }
    }
}

// An nx by ny grid of unit quads at z = 0, point (i, j) at (i, j, 0) row by
// row; every quad's normal points down -z.
inline void setGrid(Detail& d, int nx, int ny) {
    Points points;
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            points.push_back({double(i), double(j), 0});
        }
    }
    Polygons quads;
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const int64_t a = j * (nx + 1) + i;
            quads.push_back({a, a + 1, a + nx + 2, a + nx + 1});
        }
    }
    setPolygons(d, points, quads);
}

// The unit cube with outward normals: bottom, top, front, right, back, left.
inline void setCube(Detail& d) {
    setPolygons(d, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}});
}

struct Rig {
    Rig() : input(&strings), output(&strings) {
        fs.outputFront = true;
        fs.outputSide = true;
        fs.limitInset = true;
        fs.commonLimit = true;
        fs.splitComponents = true;
        fs.rotatingFrame = true;
        fs.thickness = [](double) {
            return 1.0;
        };
        fs.twistAngle = [](double) {
            return 0.0;
        };
    }

    // Selects the listed primitives (every one when empty) as faces.
    void select(const std::vector<int32_t>& prims = {}) {
        s.selectedMask.assign(static_cast<size_t>(input.primitiveCount()), 0);
        s.facePrims.clear();
        for (int32_t p = 0; p < input.primitiveCount(); ++p) {
            if (prims.empty() || std::find(prims.begin(), prims.end(), p) != prims.end()) {
                s.selectedMask[static_cast<size_t>(p)] = 1;
                s.facePrims.push_back(p);
            }
        }
    }

    StringsTable strings;
    Detail input;
    Detail output;
    CookScratch s;
    FaceSettings fs;
    TrackedString message;
};

}  // namespace zv::geo::extrude::test
