#pragma once

// Inputs of the extrusion tests that take its shortcuts: one face, faces of
// their own points, closed pieces without boundary, one piece of every face
// large enough for the parallel passes, several pieces, and faces beside a
// primitive that is not one.

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/detail.h"
#include "core/type_info.h"
#include "sops/sop_test_support.h"

namespace zv::polyextrude_test {

using ShapePoints = std::vector<std::array<double, 3>>;
using ShapeFaces = std::vector<std::vector<int64_t>>;

// One quad of the plane y = 0 facing +y.
inline void setOneQuad(geo::Detail& d) {
    sop_test::setPolylines(d, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 2, 3}}, true);
}

// The corners of a box of half-size h about c; kBoxFaces winds every face
// outwards.
inline ShapePoints boxCorners(double h, const std::array<double, 3>& c) {
    ShapePoints points;
    for (const auto& [x, y, z] : {std::array<double, 3>{-1, -1, -1},
                                  {1, -1, -1},
                                  {1, 1, -1},
                                  {-1, 1, -1},
                                  {-1, -1, 1},
                                  {1, -1, 1},
                                  {1, 1, 1},
                                  {-1, 1, 1}}) {
        points.push_back({c[0] + h * x, c[1] + h * y, c[2] + h * z});
    }
    return points;
}

inline const ShapeFaces kBoxFaces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                     {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

// A closed box off the origin, its points shared.
inline void setClosedBox(geo::Detail& d) {
    sop_test::setPolylines(d, boxCorners(0.37, {0.61, -0.2, 0.13}), kBoxFaces, true);
}

// The faces of a box, each with points of its own.
inline void setUnsharedBox(geo::Detail& d) {
    const ShapePoints corners = boxCorners(0.5, {0.13, 0.3, -0.4});
    ShapePoints points;
    ShapeFaces faces;
    for (const auto& face : kBoxFaces) {
        faces.emplace_back();
        for (const int64_t corner : face) {
            faces.back().push_back(static_cast<int64_t>(points.size()));
            points.push_back(corners[static_cast<size_t>(corner)]);
        }
    }
    sop_test::setPolylines(d, points, faces, true);
}

// A closed rounded box about the origin, each side n x n quads, turned so
// that its area centre sums to rounding noise rather than to zero.
inline void setClosedRound(geo::Detail& d, int n = 4) {
    ShapePoints points;
    ShapeFaces faces;
    std::map<std::array<int, 3>, int64_t> numbers;
    const double ca = std::cos(0.3);
    const double sa = std::sin(0.3);
    const auto pointAt = [&](const std::array<int, 3>& k) {
        const auto found = numbers.find(k);
        if (found != numbers.end()) {
            return found->second;
        }
        const double x = 2.0 * k[0] / n - 1;
        const double y = 2.0 * k[1] / n - 1;
        const double z = 2.0 * k[2] / n - 1;
        const double r = std::sqrt(x * x + y * y + z * z);
        const double px = 0.8 * x / r + 0.2 * x;
        const double py = 0.8 * y / r + 0.2 * y;
        const double pz = 0.8 * z / r + 0.2 * z;
        numbers[k] = static_cast<int64_t>(points.size());
        points.push_back({ca * px - sa * pz, py, sa * px + ca * pz});
        return numbers[k];
    };
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        for (const int side : {0, n}) {
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    std::vector<int64_t> face;
                    for (const auto& [du, dv] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
                        std::array<int, 3> k{};
                        k[static_cast<size_t>(axis)] = side;
                        k[static_cast<size_t>(u)] = i + du;
                        k[static_cast<size_t>(v)] = j + dv;
                        face.push_back(pointAt(k));
                    }
                    if (side == 0) {
                        std::swap(face[1], face[3]);
                    }
                    faces.push_back(face);
                }
            }
        }
    }
    sop_test::setPolylines(d, points, faces, true);
}

// Appends an nx x ny grid of quads on a bumpy surface, shifted by (ox, 0,
// oz); the quads face -y.
inline void appendBumpyGrid(ShapePoints& points, ShapeFaces& faces, int nx, int ny, double ox, double oz) {
    const auto first = static_cast<int64_t>(points.size());
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i) {
            points.push_back({ox + 0.37 * i, 0.2 * std::sin(0.7 * i) * std::cos(0.3 * j), oz + 0.41 * j});
        }
    }
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            const int64_t a = first + j * (nx + 1) + i;
            faces.push_back({a, a + nx + 1, a + nx + 2, a + 1});
        }
    }
}

// One piece of 130 x 130 quads: more corners and points than the parallel
// passes need.
inline void setLargeGrid(geo::Detail& d) {
    ShapePoints points;
    ShapeFaces faces;
    appendBumpyGrid(points, faces, 130, 130, -20, -30);
    sop_test::setPolylines(d, points, faces, true);
}

inline void setTwoPieces(geo::Detail& d) {
    ShapePoints points;
    ShapeFaces faces;
    appendBumpyGrid(points, faces, 3, 2, 0.2, 0.1);
    appendBumpyGrid(points, faces, 2, 2, 4, 0.5);
    sop_test::setPolylines(d, points, faces, true);
}

// A 3 x 3 grid and, last, an open two-point polygon over two of its points.
inline void setGridAndLine(geo::Detail& d) {
    ShapePoints points;
    ShapeFaces faces;
    appendBumpyGrid(points, faces, 3, 3, 0.2, 0.1);
    sop_test::setPolylines(d, points, faces, true);
    const int64_t vertices = d.vertexCount();
    const int64_t prims = d.primitiveCount();
    d.setVertexAndPrimitiveCounts(vertices + 2, prims + 1);
    d.setPrimitive(prims, vertices, 2, false);
    d.setVertexPoint(vertices, 0);
    d.setVertexPoint(vertices + 1, 7);
}

// A texture attribute on every vertex of d, which the side texture
// coordinates read.
inline void addTextureCoordinates(geo::Detail& d) {
    geo::Attribute* uv = d.addAttribute(geo::AttributeOwner::Vertex, "uv", geo::Storage::Float, 3,
                                        geo::kTypeInfoTexture, nullptr);
    for (int64_t v = 0; v < d.vertexCount(); ++v) {
        uv->setFromDouble(v, 0, 0.1 * static_cast<double>(v % 7));
        uv->setFromDouble(v, 1, 0.2 * static_cast<double>(v % 3));
    }
}

struct Shape {
    const char* name;
    void (*set)(geo::Detail&);
};

inline const Shape kShortcutShapes[] = {
    {"one quad", setOneQuad},
    {"faces of their own points", setUnsharedBox},
    {"closed box", setClosedBox},
    {"closed round box",
     [](geo::Detail& d) {
         setClosedRound(d);
     }},
    {"large grid", setLargeGrid},
    {"two pieces", setTwoPieces},
    {"grid and a line", setGridAndLine},
};

}  // namespace zv::polyextrude_test
