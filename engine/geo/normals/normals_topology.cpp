/*
 * Flattens a detail into the arrays that the normal sums read: positions, vertex links, primitive
 * records, face normals and corners grouped by point. The build runs in a fixed order, since face
 * normals need positions and links, and the grouping needs the contributing flags. Page ranges are
 * handled in parallel, each writing only its own elements. The arrays are reused from build to
 * build, so every element has to be written again, including those of masked primitives.
 */
#include "geo/normals/normals_topology.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/attribute.h"
#include "core/cook_error.h"
#include "geo/normals/normals_corner.h"
#include "geo/topology/page_reads.h"

namespace zv::geo::normals {

namespace {

using math::Vec3;

bool passes(const TrackedVector<uint8_t>* primMask, int64_t prim) {
    return !primMask || (*primMask)[static_cast<std::size_t>(prim)] != 0;
}

Vec3<double> position(const Topology& topo, int64_t point) {
    const float* p = topo.positions.data() + 3 * point;
    return {p[0], p[1], p[2]};
}

// Page by page in parallel when the store covers every point; zeros where
// it does not.
void copyPositions(const geo::Detail& geometry, geo::UnfilledVector<float>& positions) {
    const int64_t n = geometry.pointCount();
    const auto* store = std::get_if<geo::PageAttribute<float>>(&geometry.P()->values);
    // The parallel path needs float triples for all n points. A P attribute of another value type
    // gives a null store here and ends up as zeros below.
    if (store && store->tupleSize() == 3 && store->size() >= n) {
        positions.resize(static_cast<std::size_t>(3 * n));
        geo::parallelForPages(n, [&](int64_t first, int64_t last) {
            store->copyVec3Range(first, last, positions.data() + 3 * first, 3);
        });
        return;
    }
    // Zeros go in first, so that elements the copy does not reach hold no values from an earlier
    // build.
    positions.assign(static_cast<std::size_t>(3 * n), 0.0f);
    if (store) {
        store->copyVec3Range(0, n, positions.data(), 3);
    }
}

// The point of every vertex as a flat array, page by page in parallel.
void copyLinks(const geo::Detail& geometry, Topology& topo) {
    const int64_t vertices = geometry.vertexCount();
    topo.vertexPoints.resize(static_cast<std::size_t>(vertices));
    geo::parallelForPages(vertices, [&](int64_t first, int64_t last) {
        topology::forPageValues(geometry.vertexPoint, first, last,
                                [&](int64_t v, long long point) { topo.vertexPoints[v] = point; });
    });
}

// The face normal (and doubled area) of one primitive from its record and
// the vertex links.
void faceNormal(Topology& topo, int64_t prim, bool withAreas, const TrackedVector<uint8_t>* primMask) {
    // Masked primitives are zeroed explicitly, as the reused arrays may still hold another build's
    // values.
    if (!passes(primMask, prim)) {
        if (withAreas) {
            topo.doubleAreas[prim] = 0.0;
        }
        topo.primNormals[prim] = Vec3<double>{};
        return;
    }
    const int64_t* links = topo.vertexPoints.data();
    const geo::PrimitiveInfo info = topo.prims[prim];
    Vec3<double> n;
    // Each edge's end is the next edge's start.
    const Vec3<double> first = info.vertexCount > 0 ? position(topo, links[info.start]) : Vec3<double>{};
    Vec3<double> a = first;
    for (int32_t i = 0; i < info.vertexCount; ++i) {
        const Vec3<double> b = i + 1 == info.vertexCount ? first : position(topo, links[info.start + i + 1]);
        // Newell sum over the edges, with a length of twice the polygon's area. For the unit
        // square (0,0), (1,0), (1,1), (0,1) at z = 0 only the third edge adds to n.z, (1 - 0) * (1
        // + 1) = 2, so the doubled area is 2 and the negated unit normal is (0, 0, -1).
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
        a = b;
    }
    const double length = math::length(n);
    if (withAreas) {
        topo.doubleAreas[prim] = info.vertexCount > 0 ? length : 0.0;
    }
    // Reads the contributing flag, which must therefore be set before this call. The length test
    // keeps a degenerate polygon from dividing by zero.
    topo.primNormals[prim] = topo.contributing[prim] != 0 && length > 1e-30 ? -n / length : Vec3<double>{};
}

// The primitive records as a flat array, with the flag of each primitive
// that passes the mask and contributes, and the face normals, page by page
// in parallel.
void primitivesAndFaces(const geo::Detail& geometry, Topology& topo, bool withAreas,
                        const TrackedVector<uint8_t>* primMask) {
    const int64_t prims = geometry.primitiveCount();
    topo.prims.resize(static_cast<std::size_t>(prims));
    topo.contributing.resize(static_cast<std::size_t>(prims));
    const bool curves = geometry.hasCurveData();
    geo::parallelForPages(prims, [&](int64_t first, int64_t last) {
        topology::forPageValues(geometry.primStart, first, last,
                                [&](int64_t prim, long long start) { topo.prims[prim].start = start; });
        topology::forPageValues(geometry.primVertexCount, first, last, [&](int64_t prim, long long count) {
            topo.prims[prim].vertexCount = static_cast<int32_t>(count);
        });
        topology::forPageValues(geometry.primClosed, first, last, [&](int64_t prim, long long closed) {
            topo.prims[prim].closed = closed != 0;
        });
        // Runs after the three reads above have filled the records of this page range, because
        // both the flag and the face normal depend on them.
        for (int64_t prim = first; prim < last; ++prim) {
            const geo::PrimitiveInfo& info = topo.prims[prim];
            topo.contributing[prim] =
                passes(primMask, prim) && info.closed && info.vertexCount > 2 &&
                        (!curves || static_cast<int32_t>(geometry.primKind.get(prim, 0)) == 0)
                    ? 1
                    : 0;
            faceNormal(topo, prim, withAreas, primMask);
        }
    });
}

// Each point's corners of contributing primitives, in primitive order, then
// vertex order, grouped in the scratch's buckets and then taken over.
void groupCorners(Topology& topo) {
    // One entry more than there are points, so the last point's range also has an end.
    topo.pointStart.resize(static_cast<std::size_t>(topo.pointCount + 1));
    topology::groupCornersByPointInPlace(
        topo.pointCount, topo.prims.data(), static_cast<int64_t>(topo.prims.size()), topo.vertexPoints.data(),
        topo.grouping, topo.pointStart.data(),
        [&](int64_t prim, const geo::PrimitiveInfo&) { return topo.contributing[prim] != 0; });
    // Swapping avoids a copy and hands the old corners buffer to the grouping as working space for
    // the next build.
    std::swap(topo.corners, topo.grouping.bucketed);
}

}  // namespace

void buildTopology(const geo::Detail& geometry, Topology& topo, bool withAreas,
                   const TrackedVector<uint8_t>* primMask) {
    // Checked before the first write, so a throw leaves topo unchanged. The limit exists because
    // corner offsets in pointStart are int32_t.
    if (geometry.vertexCount() >= std::numeric_limits<int32_t>::max()) {
        throw CookError{"Too many vertices to compute normals."};
    }
    topo.detail = &geometry;
    topo.pointCount = geometry.pointCount();
    copyPositions(geometry, topo.positions);
    const auto prims = static_cast<std::size_t>(geometry.primitiveCount());
    topo.primNormals.resize(prims);
    // Empties the array when areas are not wanted; weightedContribution then finds no entry and
    // returns a zero vector under area weighting.
    topo.doubleAreas.resize(withAreas ? prims : 0);
    copyLinks(geometry, topo);
    primitivesAndFaces(geometry, topo, withAreas, primMask);
    groupCorners(topo);
}

void pointNormals(const Topology& topo, int weighting, geo::UnfilledVector<math::Vec3<float>>& out) {
    out.resize(static_cast<std::size_t>(topo.pointCount));
    // Passing a lambda selects the template in normals_corner.h, not this overload again. Sums and
    // normalization stay in double, and only the finished normal is narrowed to float.
    pointNormals(topo, weighting, [&out](int64_t p, const Vec3<double>& n) {
        out[p] = {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
    });
}

}  // namespace zv::geo::normals
