/*
 * Builds the triangles of a 3D convex hull by adding points one at a time. It starts from a
 * tetrahedron of widely spread points; each further point outside the current hull removes the
 * faces it sees and is joined to the border of the hole. Faces are kept counterclockwise as seen
 * from outside, which both the visibility and the border test rely on. Points that all coincide,
 * or lie on one line or plane, give no triangles.
 */
#include "core/math/convex_hull.h"

#include <cmath>

namespace zv::math {

namespace {

// Signed volume term of point l against the face's plane (positive outside).
double heightAbove(const Vec3<double>* pts, const HullScratch::Face& f, int32_t l) {
    const Vec3<double>& pa = pts[f.a];
    return dot(pts[l] - pa, cross(pts[f.b] - pa, pts[f.c] - pa));
}

bool hasEdge(const HullScratch::Face& f, int32_t a, int32_t b) {
    return (f.a == a && f.b == b) || (f.b == a && f.c == b) || (f.c == a && f.a == b);
}

}  // namespace

// scratch carries nothing from one call to the next, since each of its lists is cleared before
// use; it can serve many hulls in succession, but not two calls at once.
void convexHull(const Vec3<double>* points, int32_t n, HullTriangles& triangles, HullScratch& scratch) {
    triangles.clear();
    if (n <= 3) {
        return;
    }
    const Vec3<double>& p0 = points[0];

    int32_t i1 = -1;
    double far2 = 0.0;
    for (int32_t j = 1; j < n; ++j) {
        const double d2 = lengthSquared(points[j] - p0);
        if (d2 > far2) {
            far2 = d2;
            i1 = j;
        }
    }
    const double e = std::sqrt(far2);
    if (!(e > 0.0)) {
        return;
    }
    // The heights compared with tol are triple products, six times a volume, so the tolerance
    // scales with the cube of the extent: e = 10 gives 1e-9.
    const double tol = 1e-12 * e * e * e;

    const Vec3<double> e1 = points[i1] - p0;
    int32_t i2 = -1;
    double best = 0.0;
    for (int32_t j = 1; j < n; ++j) {
        const double a2 = lengthSquared(cross(e1, points[j] - p0));
        if (a2 > best) {
            best = a2;
            i2 = j;
        }
    }
    if (i2 < 0) {
        return;
    }

    const Vec3<double> normal = cross(e1, points[i2] - p0);
    int32_t i3 = -1;
    best = 0.0;
    for (int32_t k = 1; k < n; ++k) {
        const double h = std::fabs(dot(points[k] - p0, normal));
        if (h > best) {
            best = h;
            i3 = k;
        }
    }
    if (i3 < 0 || !(best > tol)) {
        return;
    }

    auto& faces = scratch.faces;
    faces.clear();
    if (dot(points[i3] - p0, normal) > 0.0) {
        faces.insert(faces.end(), {{0, i2, i1, 1}, {0, i1, i3, 1}, {i1, i2, i3, 1}, {i2, 0, i3, 1}});
    } else {
        faces.insert(faces.end(), {{0, i1, i2, 1}, {0, i3, i1, 1}, {i1, i3, i2, 1}, {i2, i3, 0, 1}});
    }

    for (int32_t l = 1; l < n; ++l) {
        if (l == i1 || l == i2 || l == i3) {
            continue;
        }
        scratch.visible.clear();
        for (std::size_t f = 0; f < faces.size(); ++f) {
            // Points inside, on a face or within tol of it see nothing and are skipped, so
            // duplicates of a corner add no faces.
            if (faces[f].alive && heightAbove(points, faces[f], l) > tol) {
                scratch.visible.push_back(static_cast<int32_t>(f));
            }
        }
        if (scratch.visible.empty()) {
            continue;
        }

        scratch.horizon.clear();
        for (int32_t f : scratch.visible) {
            const HullScratch::Face face = faces[f];
            const int32_t corners[3] = {face.a, face.b, face.c};
            for (int k = 0; k < 3; ++k) {
                const int32_t a = corners[k], b = corners[(k + 1) % 3];
                bool shared = false;
                for (int32_t g : scratch.visible) {
                    // Neighbouring faces run along their common edge in opposite directions. An
                    // edge whose reverse belongs to another visible face is inside the hole; the
                    // others form its border.
                    if (hasEdge(faces[g], b, a)) {
                        shared = true;
                        break;
                    }
                }
                if (!shared) {
                    scratch.horizon.emplace_back(a, b);
                }
            }
        }
        for (int32_t f : scratch.visible) {
            // Faces are only marked dead, never erased, so the indices held in visible stay valid.
            faces[f].alive = 0;
        }
        for (const auto& [a, b] : scratch.horizon) {
            // Keeping the direction from a to b makes the new face run opposite to the surviving
            // neighbour, which preserves the outward orientation.
            faces.push_back({a, b, l, 1});
        }
    }

    for (const HullScratch::Face& f : faces) {
        if (f.alive) {
            triangles.push_back({f.a, f.b, f.c});
        }
    }
}

void convexHull(const Vec3<double>* points, int32_t n, HullTriangles& triangles) {
    HullScratch scratch;
    convexHull(points, n, triangles, scratch);
}

}  // namespace zv::math
