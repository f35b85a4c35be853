#pragma once

// Per-corner quantities of the normal computations.

#include <cmath>
#include <cstdint>
#include <type_traits>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include "core/math/vec3.h"
#include "geo/normals/normals.h"
#include "geo/normals/normals_topology.h"

namespace zv::geo::normals {

// The angle and plane of a corner at point P, between its edges towards the
// neighbouring points in the polygon's vertex order.
struct CornerFrame {
    // Radians between the edges towards the neighbours; 0 for a corner whose
    // edges both vanish.
    double angle = 0.0;
    // The unit normal of the corner's own plane, on the face normal's side;
    // the face normal for a corner whose sine squared is at most 1e-6.
    math::Vec3<double> normal;
};

// The points before and after the corner in its polygon's vertex order.
struct CornerNeighbours {
    int64_t prevPoint;
    int64_t nextPoint;
};

[[gnu::always_inline]] inline CornerNeighbours cornerNeighbours(const Topology& topo,
                                                                const PointCorner& corner) {
    const geo::PrimitiveInfo info = topo.prims[corner.prim];
    const int64_t i = corner.vertex - info.start;
    const int64_t prev = info.start + (i == 0 ? info.vertexCount - 1 : i - 1);
    const int64_t next = info.start + (i + 1 == info.vertexCount ? 0 : i + 1);
    return {topo.vertexPoints[prev], topo.vertexPoints[next]};
}

// Inline: the normal loops call it once per corner and read only part of it.
[[gnu::always_inline]] inline CornerFrame cornerFrame(const Topology& topo, const PointCorner& corner) {
    const auto position = [&](int64_t point) {
        const float* at = topo.positions.data() + 3 * point;
        return math::Vec3<double>{at[0], at[1], at[2]};
    };
    const CornerNeighbours neighbours = cornerNeighbours(topo, corner);
    CornerFrame frame;
    const math::Vec3<double> p = position(topo.vertexPoints[corner.vertex]);
    const math::Vec3<double> a = position(neighbours.prevPoint) - p;
    const math::Vec3<double> b = position(neighbours.nextPoint) - p;
    const math::Vec3<double> c = math::cross(a, b);
    const double c2 = math::lengthSquared(c);
    const double d = math::dot(a, b);
    const math::Vec3<double>& face = topo.primNormals[corner.prim];
    const double length = std::sqrt(c2);
    if (c2 <= 1e-6 * math::lengthSquared(a) * math::lengthSquared(b)) {
        frame.normal = face;
    } else if (length > 1e-30) {
        frame.normal = c / length;
        if (math::dot(frame.normal, face) < 0.0) {
            frame.normal = -frame.normal;
        }
    }
    frame.angle = c2 == 0.0 && d == 0.0 ? 0.0 : std::atan2(length, d);
    return frame;
}

// What the corner adds to a normal sum under weighting W (0 to 3).
template <int W>
[[gnu::always_inline]] inline math::Vec3<double> weightedContribution(const Topology& topo,
                                                                      const PointCorner& corner) {
    const math::Vec3<double>& face = topo.primNormals[corner.prim];
    if constexpr (W == kWeightUniform) {
        return face;
    } else if constexpr (W == kWeightArea) {
        return corner.prim < static_cast<int64_t>(topo.doubleAreas.size())
                   ? face * (0.5 * topo.doubleAreas[corner.prim])
                   : math::Vec3<double>{};
    } else if constexpr (W == kWeightAngleFace) {
        return face * cornerFrame(topo, corner).angle;
    } else {
        const CornerFrame frame = cornerFrame(topo, corner);
        return frame.normal * frame.angle;
    }
}

// fn(std::integral_constant<int, W>{}) for the weighting W (0 to 3; any
// other value acts as 1).
template <class Fn>
decltype(auto) withWeighting(int weighting, Fn&& fn) {
    switch (weighting) {
        case kWeightUniform:
            return fn(std::integral_constant<int, kWeightUniform>{});
        case kWeightArea:
            return fn(std::integral_constant<int, kWeightArea>{});
        case kWeightAngleFace:
            return fn(std::integral_constant<int, kWeightAngleFace>{});
        default:
            return fn(std::integral_constant<int, kWeightAngle>{});
    }
}

// What the corner adds to a normal sum under the weighting (0 to 3; any
// other value acts as 1).
inline math::Vec3<double> contribution(const Topology& topo, const PointCorner& corner, int weighting) {
    return withWeighting(weighting, [&](auto w) { return weightedContribution<w.value>(topo, corner); });
}

// The unit normal of one point of the last build under weighting W, (0, 0, 0)
// where none exists: its corners' contributions summed in corner order.
template <int W>
math::Vec3<double> weightedPointNormal(const Topology& topo, int64_t point) {
    math::Vec3<double> sum;
    for (int32_t k = topo.pointStart[point]; k < topo.pointStart[point + 1]; ++k) {
        sum += weightedContribution<W>(topo, topo.corners[k]);
    }
    const double length = math::length(sum);
    return length > 1e-30 ? sum / length : math::Vec3<double>{};
}

// Hands every point's normal to write(point, normal), in parallel, once per
// point.
template <class Write>
void pointNormals(const Topology& topo, int weighting, Write&& write) {
    withWeighting(weighting, [&](auto w) {
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(0, topo.pointCount, 1),
            [&](const tbb::blocked_range<int64_t>& r) {
                for (int64_t p = r.begin(); p < r.end(); ++p) {
                    write(p, weightedPointNormal<w.value>(topo, p));
                }
            },
            tbb::auto_partitioner());
    });
}

}  // namespace zv::geo::normals
