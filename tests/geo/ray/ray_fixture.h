#pragma once
// Polygon soups for the ray tests: a collision geometry with one point per
// corner and a scratch prepared over all of its polygons.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <vector>

#include "core/detail.h"
#include "core/math/vec3.h"
#include "core/strings_table.h"
#include "geo/ray/ray_scratch.h"

namespace zv::ray_test {

using V3 = math::Vec3d;

struct Soup {
    StringsTable strings;
    geo::Detail d{&strings};
    std::vector<std::vector<V3>> polygons;

    void add(std::initializer_list<V3> corners) { polygons.emplace_back(corners); }
    void add(const std::vector<V3>& corners) { polygons.push_back(corners); }

    // Writes the polygons into d.
    void commit() {
        int64_t total = 0;
        for (const auto& poly : polygons) {
            total += static_cast<int64_t>(poly.size());
        }
        d.setPointCount(total);
        d.setVertexAndPrimitiveCounts(total, static_cast<int64_t>(polygons.size()));
        int64_t v = 0;
        for (std::size_t p = 0; p < polygons.size(); ++p) {
            d.setPrimitive(static_cast<int64_t>(p), v, static_cast<int32_t>(polygons[p].size()), true);
            for (const V3& c : polygons[p]) {
                d.positions().set(v, 0, static_cast<float>(c.x));
                d.positions().set(v, 1, static_cast<float>(c.y));
                d.positions().set(v, 2, static_cast<float>(c.z));
                d.setVertexPoint(v, v);
                ++v;
            }
        }
    }

    // A scratch over every polygon, built.
    std::unique_ptr<geo::ray::Scratch> prepare() {
        commit();
        auto s = std::make_unique<geo::ray::Scratch>(&strings);
        for (int32_t p = 0; p < static_cast<int32_t>(polygons.size()); ++p) {
            s->prims.push_back(p);
        }
        s->collisionGeometry = &d;
        s->copyPositions(d);
        s->countCorners(d);
        s->gatherCorners(d);
        s->build();
        return s;
    }
};

// Unit square in the xz-plane at height y, offset by (x, z), wound so that
// its normal points up.
inline std::vector<V3> square(double x, double y, double z, double size = 1.0) {
    return {{x, y, z}, {x + size, y, z}, {x + size, y, z + size}, {x, y, z + size}};
}

// Random small triangles, planar and warped quads and pentagons in the unit
// cube, with float-exact corners.
inline void randomSoup(Soup& soup, int faces, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> centre(0.0f, 1.0f);
    std::uniform_real_distribution<float> offset(-0.08f, 0.08f);
    for (int f = 0; f < faces; ++f) {
        const V3 c{centre(rng), centre(rng), centre(rng)};
        const auto corner = [&] {
            return V3{static_cast<float>(c.x + offset(rng)), static_cast<float>(c.y + offset(rng)),
                      static_cast<float>(c.z + offset(rng))};
        };
        const int m = f % 4 == 0 ? 4 : (f % 4 == 3 ? 5 : 3);
        std::vector<V3> poly;
        for (int j = 0; j < m; ++j) {
            poly.push_back(corner());
        }
        soup.add(poly);
    }
}

}  // namespace zv::ray_test
