#pragma once

// Walks over what touches one point: its vertices on valid polygons, and its
// incidences (fan triangle, corner) in those polygons, in the fixed order of
// the point-vertex table.

#include <array>

#include "geo/measure/measure_context.h"

namespace zv::geo::measure {

// The corners A, B, C of fan triangle t of the polygon i.
inline std::array<Vec3d, 3> fanTriangle(const Context& c, const PrimitiveInfo& i, int64_t t) {
    return {c.at(i.start), c.at(i.start + t), c.at(i.start + t + 1)};
}

// fn(h, r, info) for every vertex h of point p on a valid polygon r.
template <class Fn>
void forEachValidVertex(const Context& c, int64_t p, Fn&& fn) {
    const MeasureScratch& m = c.m;
    for (int64_t k = m.pointVertexStart[static_cast<size_t>(p)];
         k < m.pointVertexStart[static_cast<size_t>(p) + 1]; ++k) {
        const int64_t h = m.pointVertices[static_cast<size_t>(k)];
        const int64_t r = m.vertexPrim[static_cast<size_t>(h)];
        const PrimitiveInfo i = c.info(r);
        if (c.validPolygon(r, i)) {
            fn(h, r, i);
        }
    }
}

// fn(r, info, t, corner) for every incidence of point p: corner 0 is A, 1 is
// B and 2 is C of fan triangle t of valid polygon r.
template <class Fn>
void forEachIncidence(const Context& c, int64_t p, Fn&& fn) {
    const MeasureScratch& m = c.m;
    const int64_t end = m.pointVertexStart[static_cast<size_t>(p) + 1];
    for (int64_t k = m.pointVertexStart[static_cast<size_t>(p)]; k < end;) {
        const int32_t r = m.vertexPrim[static_cast<size_t>(m.pointVertices[static_cast<size_t>(k)])];
        int64_t runEnd = k + 1;
        while (runEnd < end &&
               m.vertexPrim[static_cast<size_t>(m.pointVertices[static_cast<size_t>(runEnd)])] == r) {
            ++runEnd;
        }
        const PrimitiveInfo i = c.info(r);
        if (c.validPolygon(r, i)) {
            const int64_t f = i.start;
            const int64_t n = i.vertexCount;
            if (runEnd - k == 1) {
                const int64_t local = m.pointVertices[static_cast<size_t>(k)] - f;
                if (local == 0) {
                    for (int64_t t = 1; t <= n - 2; ++t) {
                        fn(r, i, t, 0);
                    }
                } else {
                    if (local >= 2) {
                        fn(r, i, local - 1, 2);
                    }
                    if (local + 1 < n) {
                        fn(r, i, local, 1);
                    }
                }
            } else {
                for (int64_t t = 1; t <= n - 2; ++t) {
                    if (c.point(f) == p) {
                        fn(r, i, t, 0);
                    }
                    if (c.point(f + t) == p) {
                        fn(r, i, t, 1);
                    }
                    if (c.point(f + t + 1) == p) {
                        fn(r, i, t, 2);
                    }
                }
            }
        }
        k = runEnd;
    }
}

}  // namespace zv::geo::measure
