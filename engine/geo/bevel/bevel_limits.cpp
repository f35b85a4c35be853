#include "geo/bevel/bevel_limits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv::geo::bevel {

namespace {

int32_t findRoot(TrackedVector<int32_t>& parent, int32_t x) {
    while (parent[static_cast<size_t>(x)] != x) {
        int32_t& up = parent[static_cast<size_t>(x)];
        up = parent[static_cast<size_t>(up)];
        x = up;
    }
    return x;
}

}  // namespace

void applyOffsetLimits(const Detail& in, const LimitParms& parms, BevelScratch& s) {
    const auto points = static_cast<int32_t>(in.pointCount());
    const auto pointOf = [&](int32_t h) {
        return static_cast<int32_t>(in.vertexPoint.get(h, 0));
    };
    s.limitParent.resize(static_cast<size_t>(points));
    for (int32_t p = 0; p < points; ++p) {
        s.limitParent[static_cast<size_t>(p)] = p;
    }
    const auto halfEdges = static_cast<int32_t>(s.halfEdgePrim.size());
    if (parms.limit == LoopLimit::Individually) {
        for (int32_t h = 0; h < halfEdges; ++h) {
            if (!s.edgeSelected[static_cast<size_t>(h)]) {
                continue;
            }
            const int32_t a = findRoot(s.limitParent, pointOf(h));
            const int32_t b = findRoot(s.limitParent, pointOf(s.nextHalfEdge[static_cast<size_t>(h)]));
            if (a != b) {
                s.limitParent[static_cast<size_t>(a)] = b;
            }
        }
    }
    s.limitDistance.assign(static_cast<size_t>(points), std::numeric_limits<double>::infinity());
    const bool simultaneous = parms.limit == LoopLimit::Simultaneously;
    if (parms.pinchStop || parms.slideEndStop) {
        const auto vectorOf = [&](int32_t k) {
            return k < 0 ? math::Vec3d{} : s.offsetPositions[static_cast<size_t>(k)];
        };
        for (int32_t h = 0; h < halfEdges; ++h) {
            if (s.halfEdgePrim[static_cast<size_t>(h)] < 0 ||
                !(s.edgeSelected[static_cast<size_t>(h)] ? parms.pinchStop : parms.slideEndStop)) {
                continue;
            }
            const int32_t next = s.nextHalfEdge[static_cast<size_t>(h)];
            const int32_t kA = s.halfEdgeOutOffsetPoint[static_cast<size_t>(h)];
            const int32_t kB = s.halfEdgeInOffsetPoint[static_cast<size_t>(next)];
            if (kA < 0 && kB < 0) {
                continue;
            }
            const int32_t p = pointOf(h);
            const int32_t q = pointOf(next);
            const math::Vec3d e = s.positions[static_cast<size_t>(q)] - s.positions[static_cast<size_t>(p)];
            const double length = math::length(e);
            if (length == 0) {
                continue;
            }
            const double rate = math::dot(e / length, vectorOf(kB) - vectorOf(kA));
            if (!(rate < -1e-12)) {
                continue;
            }
            const double tau = length / -rate;
            if (simultaneous) {
                s.limitDistance[0] = std::min(s.limitDistance[0], tau);
            } else {
                double& atP = s.limitDistance[static_cast<size_t>(findRoot(s.limitParent, p))];
                atP = std::min(atP, tau);
                double& atQ = s.limitDistance[static_cast<size_t>(findRoot(s.limitParent, q))];
                atQ = std::min(atQ, tau);
            }
        }
    }
    for (BevelCorner& corner : s.corners) {
        const int32_t g = simultaneous ? 0 : findRoot(s.limitParent, corner.point);
        corner.limitRoot = g;
        if (corner.offsetPointCount == 0) {
            continue;
        }
        const double d = s.limitDistance[static_cast<size_t>(g)];
        const double f = d < 1 ? 0.999 * d : 1.0;
        const math::Vec3d& at = s.positions[static_cast<size_t>(corner.point)];
        for (int32_t k = corner.firstOffsetPoint; k < corner.firstOffsetPoint + corner.offsetPointCount;
             ++k) {
            math::Vec3d& v = s.offsetPositions[static_cast<size_t>(k)];
            v = at + v * f;
        }
    }
}

}  // namespace zv::geo::bevel
