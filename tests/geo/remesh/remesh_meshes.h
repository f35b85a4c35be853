#pragma once

// Small meshes and checks for the remeshing tests.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/math/vec3.h"
#include "geo/generators/geodesic.h"
#include "geo/remesh/remesher.h"
#include "geo/remesh/remesher_impl.h"

namespace zv::geo::remesh::test {

inline Input mesh(const std::vector<math::Vec3d>& points, const std::vector<int32_t>& triangles) {
    Input in;
    in.points.assign(points.begin(), points.end());
    in.triangles.assign(triangles.begin(), triangles.end());
    return in;
}

// An n x n grid of unit cells in the XY plane, every cell cut along the same
// diagonal, wound counter-clockwise: inner points have six neighbours.
inline Input grid(int n, double cell = 1) {
    std::vector<math::Vec3d> points;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            points.push_back({i * cell, j * cell, 0});
        }
    }
    std::vector<int32_t> triangles;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const int32_t a = j * (n + 1) + i;
            triangles.insert(triangles.end(), {a, a + 1, a + n + 2, a, a + n + 2, a + n + 1});
        }
    }
    return mesh(points, triangles);
}

// A geodesic sphere of frequency f with a gentle bump, 20 f^2 triangles.
inline Input bumpySphere(int32_t f) {
    generators::GeodesicLattice lattice;
    lattice.build(f);
    Input in;
    const int64_t points = generators::GeodesicLattice::pointCount(f);
    for (int64_t p = 0; p < points; ++p) {
        const math::Vec3f u = lattice.unit(p);
        const double r = 1 + 0.1 * std::sin(5.0 * u.x) * std::cos(4.0 * u.y);
        in.points.push_back({u.x * r, u.y * r, u.z * r});
    }
    for (int64_t t = 0; t < generators::GeodesicLattice::triangleCount(f); ++t) {
        int64_t c[3];
        lattice.triPoints(t, c);
        in.triangles.insert(in.triangles.end(), {static_cast<int32_t>(c[0]), static_cast<int32_t>(c[1]),
                                                 static_cast<int32_t>(c[2])});
    }
    return in;
}

// Directed edge counts of a triangle list: every undirected edge of a closed,
// consistently wound mesh is used once each way.
inline bool closedAndConsistent(const TrackedVector<int32_t>& triangles) {
    std::map<std::pair<int32_t, int32_t>, int> directed;
    for (size_t c = 0; c < triangles.size(); ++c) {
        const size_t n = c % 3 == 2 ? c - 2 : c + 1;
        ++directed[{triangles[c], triangles[n]}];
    }
    for (const auto& [edge, count] : directed) {
        if (count != 1 || edge.first == edge.second) {
            return false;
        }
        const auto back = directed.find({edge.second, edge.first});
        if (back == directed.end() || back->second != 1) {
            return false;
        }
    }
    return true;
}

// A working mesh loaded from a copy of an input, for the operations' tests.
class WorkingMeshTest : public testing::Test {
protected:
    Remesher::Impl& load(const Input& in, const Options& options = {}) {
        input = in;
        r = Remesher::Impl{};
        r.input = &input;
        r.options = options;
        r.load();
        return r;
    }

    Input input;
    Remesher::Impl r;
};

}  // namespace zv::geo::remesh::test
