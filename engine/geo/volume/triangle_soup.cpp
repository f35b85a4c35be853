/*
 * Cuts a geometry's closed polygons into triangles in voxel units and leaves them in sdf.staging.
 * For each polygon buildTriangleSoup gathers the scaled corners in sdf.corners, triangulateCorners
 * writes index triples into sdf.localTris, and the triples are then looked up in those same
 * corners. The corners and triples are scratch overwritten by the next polygon, so one Sdf can
 * serve one call at a time.
 */
#include "geo/volume/triangle_soup.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "core/cook_stop_work.h"
#include "geo/polygons/ear_clip.h"
#include "geo/polygons/polygon_plane.h"

namespace zv::geo::volume {

namespace {

// Adds up one cross term per edge, so a slightly bent polygon still gets a usable normal. The
// length is twice the area and is not normalised: the unit square run counter-clockwise in the xy
// plane gives (0, 0, 2). The callers here need only its direction.
math::Vec3d newellNormal(const TrackedVector<math::Vec3d>& c) {
    math::Vec3d n{0, 0, 0};
    const size_t count = c.size();
    for (size_t i = 0; i < count; ++i) {
        const math::Vec3d& a = c[i];
        const math::Vec3d& b = c[(i + 1) % count];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// The ring in the plane of the normal's largest component, turned so that
// the polygon runs counter-clockwise.
void projectRing(const TrackedVector<math::Vec3d>& corners, const math::Vec3d& n,
                 TrackedVector<double>& ring) {
    const auto [u, v, side] = polygons::dominantPlane(n);
    // Mirroring the first coordinate reverses the winding of a polygon that faces the negative
    // side.
    const double flip = side < 0 ? -1.0 : 1.0;
    ring.clear();
    for (const math::Vec3d& c : corners) {
        ring.push_back(flip * c[u]);
        ring.push_back(c[v]);
    }
}

// Cuts into a local list, so triangles stays untouched when false is returned and the caller can
// append the fan instead. Running out of memory and CookError, which carries the stop, must pass
// through; other exceptions count as a failed cut.
bool clipRing(const TrackedVector<double>& ring, int32_t n, TrackedVector<int32_t>& triangles) {
    TrackedVector<int> cut;
    try {
        // A ring of 5 corners must give 3 triangles and 9 indices.
        if (polygons::earClip(ring, cut) != n - 2 || cut.size() != static_cast<size_t>(3 * (n - 2))) {
            return false;
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const CookError&) {
        throw;
    } catch (...) {
        return false;
    }
    triangles.insert(triangles.end(), cut.begin(), cut.end());
    return true;
}

bool hasNan(const math::Vec3d& p) {
    return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
}

}  // namespace

void triangulateCorners(const TrackedVector<math::Vec3d>& corners, TrackedVector<int32_t>& triangles,
                        TrackedVector<double>& ring) {
    const auto n = static_cast<int32_t>(corners.size());
    if (n < 3) {
        return;
    }
    if (n == 3) {
        triangles.insert(triangles.end(), {0, 1, 2});
        return;
    }
    const math::Vec3d normal = newellNormal(corners);
    int32_t reflex = 0;
    int32_t last = 0;
    for (int32_t i = 0; i < n; ++i) {
        const math::Vec3d& prev = corners[static_cast<size_t>((i + n - 1) % n)];
        const math::Vec3d& here = corners[static_cast<size_t>(i)];
        const math::Vec3d& next = corners[static_cast<size_t>((i + 1) % n)];
        // A corner is reflex when it turns against the polygon's normal. A straight corner gives 0
        // and is not counted, so collinear points alone do not rule out the fan.
        if (math::dot(math::cross(here - prev, next - here), normal) < 0) {
            ++reflex;
            last = i;
        }
    }
    if (reflex == 0) {
        polygons::appendFan(n, triangles);
        return;
    }
    if (n == 4) {
        // The diagonal from the reflex corner lies inside the quad, the other one does not. With
        // last = 2 the triangles are (2, 3, 0) and (2, 0, 1).
        triangles.insert(triangles.end(),
                         {last, (last + 1) % 4, (last + 2) % 4, last, (last + 2) % 4, (last + 3) % 4});
        return;
    }
    projectRing(corners, normal, ring);
    if (!clipRing(ring, n, triangles)) {
        polygons::appendFan(n, triangles);
    }
}

void buildTriangleSoup(const Detail& d, double sep, Sdf& sdf, const CookStop& stop) {
    sdf.staging.clear();
    TrackedVector<double> ring;
    const Attribute* P = d.P();
    // A step per vertex of every polygon.
    StopCounter steps(stop, kStepsPerLook);
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        if (d.primitiveKind(prim) != 0) {
            continue;
        }
        const PrimitiveInfo info = d.primitiveInfo(prim);
        // Counted before the skip below, so a long run of open polygons still reaches a look at
        // the stop.
        steps.add(info.vertexCount);
        if (!info.closed || info.vertexCount < 3) {
            continue;
        }
        sdf.corners.clear();
        for (int32_t v = 0; v < info.vertexCount; ++v) {
            const int64_t point = d.vertexPoint.get(info.start + v, 0);
            math::Vec3d c;
            for (int a = 0; a < 3; ++a) {
                // Divided in double, then rounded once: 0.25 at sep 0.1 becomes 2.5. The result
                // depends only on the point and sep, so polygons sharing a point get identical
                // corners.
                c[a] = static_cast<float>(P->getAsDouble(point, a) / sep);
            }
            sdf.corners.push_back(c);
        }
        // triangulateCorners appends, so triples left from the previous polygon would index the
        // wrong corners.
        sdf.localTris.clear();
        triangulateCorners(sdf.corners, sdf.localTris, ring);
        for (size_t t = 0; t + 2 < sdf.localTris.size(); t += 3) {
            const math::Vec3d& a = sdf.corners[static_cast<size_t>(sdf.localTris[t])];
            const math::Vec3d& b = sdf.corners[static_cast<size_t>(sdf.localTris[t + 1])];
            const math::Vec3d& c = sdf.corners[static_cast<size_t>(sdf.localTris[t + 2])];
            if (!hasNan(a) && !hasNan(b) && !hasNan(c)) {
                sdf.staging.push_back({a, b, c});
            }
        }
    }
}

}  // namespace zv::geo::volume
