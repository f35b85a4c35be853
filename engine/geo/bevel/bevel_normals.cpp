/*
 * Replaces stored normals around the rebuilt part of the output with freshly computed ones.
 * updateNormals adds the unit normal of each polygon that is not a plain copy to the moved points
 * it touches, scales the sums to unit length and writes them to the N attributes that normalOf
 * accepts. Positions, vertex points, polygons and moved flags all come from the scratch, so they
 * must be final before the call.
 */
#include "geo/bevel/bevel_normals.h"

#include <cmath>
#include <variant>

#include "core/page_attribute.h"

namespace zv::geo::bevel {

namespace {

Attribute* normalOf(const Detail& out, AttributeOwner owner) {
    Attribute* n = out.findAttribute(owner, "N");
    return n && n->storage != Storage::String && n->tupleSize >= 3 ? n : nullptr;
}

math::Vec3d unitOrZero(const math::Vec3d& v) {
    const double len2 = v.x * v.x + v.y * v.y + v.z * v.z;
    // Written as a negated test so that a NaN length also ends in the zero vector.
    if (!(len2 > 0)) {
        return {0, 0, 0};
    }
    const double len = std::sqrt(len2);
    return {v.x / len, v.y / len, v.z / len};
}

// Newell's normal with the sign of the mesh's polygon normals.
math::Vec3d faceNormal(const BevelScratch& s, const OutputPolygon& p) {
    math::Vec3d n{0, 0, 0};
    for (int32_t k = 1; k <= p.vertexCount; ++k) {
        const math::Vec3f& a = s.pointPosition[static_cast<size_t>(s.vertexPoint[p.firstVertex + k - 1])];
        // The remainder closes the loop: with 4 vertices the pairs are 0-1, 1-2, 2-3 and 3-0.
        const math::Vec3f& b =
            s.pointPosition[static_cast<size_t>(s.vertexPoint[p.firstVertex + k % p.vertexCount])];
        const double ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z;
        n.x += (ay - by) * (az + bz);
        n.y += (az - bz) * (ax + bx);
        n.z += (ax - bx) * (ay + by);
    }
    const math::Vec3d u = unitOrZero(n);
    return {-u.x, -u.y, -u.z};
}

void storeNormal(Attribute& n, int64_t element, const math::Vec3d& v) {
    std::visit(
        [&](auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            store.set(element, 0, static_cast<T>(v.x));
            store.set(element, 1, static_cast<T>(v.y));
            store.set(element, 2, static_cast<T>(v.z));
        },
        n.values);
}

}  // namespace

void updateNormals(Detail& out, BevelScratch& s) {
    Attribute* vertexN = normalOf(out, AttributeOwner::Vertex);
    Attribute* pointN = normalOf(out, AttributeOwner::Point);
    if (!vertexN && !pointN) {
        return;
    }
    const size_t points = s.pointPosition.size();
    s.pointNormalSum.assign(points, math::Vec3d{0, 0, 0});
    for (const OutputPolygon& p : s.outputPolygons) {
        if (p.kind == kCopied || p.vertexCount < 1) {
            continue;
        }
        const math::Vec3d n = faceNormal(s, p);
        for (int32_t k = 0; k < p.vertexCount; ++k) {
            const int32_t point = s.vertexPoint[static_cast<size_t>(p.firstVertex + k)];
            if (!s.pointMoved[static_cast<size_t>(point)]) {
                continue;
            }
            // A polygon that visits a point more than once still counts once there, so it does not
            // weigh double in the mean.
            bool seen = false;
            for (int32_t j = 0; j < k && !seen; ++j) {
                seen = s.vertexPoint[static_cast<size_t>(p.firstVertex + j)] == point;
            }
            if (!seen) {
                math::Vec3d& sum = s.pointNormalSum[static_cast<size_t>(point)];
                sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
            }
        }
    }
    // Scaling the sum gives the direction of the mean without a count: (0,0,1) and (1,0,0) add up
    // to (1,0,1) and become about (0.71, 0, 0.71). Normals that cancel out, or a moved point that
    // got none, leave zero.
    for (math::Vec3d& v : s.pointNormalSum) {
        v = unitOrZero(v);
    }
    if (vertexN) {
        // Runs over the vertices of copied polygons too; they added nothing to the sums but take
        // the new normal where their point moved.
        for (size_t v = 0; v < s.vertexPoint.size(); ++v) {
            const auto point = static_cast<size_t>(s.vertexPoint[v]);
            if (s.pointMoved[point]) {
                storeNormal(*vertexN, static_cast<int64_t>(v), s.pointNormalSum[point]);
            }
        }
    }
    if (pointN) {
        for (size_t p = 0; p < points; ++p) {
            if (s.pointMoved[p]) {
                storeNormal(*pointN, static_cast<int64_t>(p), s.pointNormalSum[p]);
            }
        }
    }
}

}  // namespace zv::geo::bevel
