/*
 * Builds a detail holding one primitive whose vertices run in order over a list of positions, so a
 * test can hand d straight to the frame code. The constructor does all the work.
 */
#pragma once
// One polygon curve through given positions for the frame tests.
#include <cstdint>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/strings_table.h"

namespace zv::frame_test {

struct Curve {
    StringsTable strings;
    // strings must stay declared above d, because d is constructed with its address and has to be
    // destroyed before it.
    geo::Detail d{&strings};

    // vertexPoints, when given, chooses the point of each vertex.
    Curve(const std::vector<math::Vec3d>& points, bool closed, std::vector<int64_t> vertexPoints = {}) {
        // An explicit list may repeat points: {0, 1, 2, 0} puts four vertices on three points.
        if (vertexPoints.empty()) {
            for (std::size_t i = 0; i < points.size(); ++i) {
                vertexPoints.push_back(static_cast<int64_t>(i));
            }
        }
        d.setPointCount(static_cast<int64_t>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i) {
            d.positions().set(static_cast<int64_t>(i), 0, static_cast<float>(points[i].x));
            d.positions().set(static_cast<int64_t>(i), 1, static_cast<float>(points[i].y));
            d.positions().set(static_cast<int64_t>(i), 2, static_cast<float>(points[i].z));
        }
        const auto n = static_cast<int64_t>(vertexPoints.size());
        d.setVertexAndPrimitiveCounts(n, 1);
        d.setPrimitive(0, 0, static_cast<int32_t>(n), closed);
        for (int64_t v = 0; v < n; ++v) {
            d.setVertexPoint(v, vertexPoints[static_cast<std::size_t>(v)]);
        }
    }
};

}  // namespace zv::frame_test
