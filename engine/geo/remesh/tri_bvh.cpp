#include "geo/remesh/tri_bvh.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/math/closest.h"
#include "geo/bvh/face_bvh.h"

namespace zv::geo::remesh {
namespace {

constexpr int kLeafTriangles = 4;
constexpr int kParallelTriangles = 20001;
constexpr int kStackSize = 96;

// Squared distance from p to the box; 0 inside.
double boxDistance(const TriBvh::Node& node, const math::Vec3d& p) {
    double d = 0;
    for (int k = 0; k < 3; ++k) {
        const double lo = node.lo[k];
        const double hi = node.hi[k];
        const double x = p[k];
        const double e = x < lo ? lo - x : (x > hi ? x - hi : 0.0);
        d += e * e;
    }
    return d;
}

}  // namespace

void TriBvh::build(const TrackedVector<math::Vec3d>& points, const TrackedVector<int32_t>& triangles,
                   const TrackedVector<int32_t>& ids) {
    points_ = &points;
    triangles_ = &triangles;
    ids_ = ids;
    nodes_.clear();
    const int n = static_cast<int>(ids_.size());
    if (n == 0) {
        return;
    }
    centroids_.assign(triangles.size() / 3, {});
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, ids_.size(), 4096), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t i = r.begin(); i < r.end(); ++i) {
                const size_t t = static_cast<size_t>(ids_[i]);
                const math::Vec3d sum = points[static_cast<size_t>(triangles[3 * t])] +
                                        points[static_cast<size_t>(triangles[3 * t + 1])] +
                                        points[static_cast<size_t>(triangles[3 * t + 2])];
                const math::Vec3d c = sum * 0.3333333333333333;
                centroids_[t] = {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
            }
        });
    nodes_.assign(static_cast<size_t>(bvhNodeCount(n)), Node{});
    buildNode(0, 0, n);
    TrackedVector<math::Vec3f>().swap(centroids_);
}

void TriBvh::buildNode(int node, int begin, int end) {
    const float inf = std::numeric_limits<float>::infinity();
    Node& out = nodes_[static_cast<size_t>(node)];
    float centroidLo[3] = {inf, inf, inf};
    float centroidHi[3] = {-inf, -inf, -inf};
    for (int k = 0; k < 3; ++k) {
        out.lo[k] = inf;
        out.hi[k] = -inf;
    }
    const TrackedVector<math::Vec3d>& points = *points_;
    const TrackedVector<int32_t>& triangles = *triangles_;
    for (int i = begin; i < end; ++i) {
        const size_t t = static_cast<size_t>(ids_[static_cast<size_t>(i)]);
        for (int j = 0; j < 3; ++j) {
            const math::Vec3d& p = points[static_cast<size_t>(triangles[3 * t + static_cast<size_t>(j)])];
            for (int k = 0; k < 3; ++k) {
                const float x = static_cast<float>(p[k]);
                out.lo[k] = std::min(out.lo[k], std::nextafterf(x, -1e30f));
                out.hi[k] = std::max(out.hi[k], std::nextafterf(x, 1e30f));
            }
        }
        const math::Vec3f& c = centroids_[t];
        for (int k = 0; k < 3; ++k) {
            centroidLo[k] = std::min(centroidLo[k], c[k]);
            centroidHi[k] = std::max(centroidHi[k], c[k]);
        }
    }
    if (end - begin <= kLeafTriangles) {
        out.index = begin;
        out.count = end - begin;
        return;
    }
    const float ex = centroidHi[0] - centroidLo[0];
    const float ey = centroidHi[1] - centroidLo[1];
    const float ez = centroidHi[2] - centroidLo[2];
    const int axis = ez > ex && ez > ey ? 2 : (ey > ex ? 1 : 0);
    const int mid = begin + (end - begin) / 2;
    auto less = [&](int32_t a, int32_t b) {
        const float ca = centroids_[static_cast<size_t>(a)][axis];
        const float cb = centroids_[static_cast<size_t>(b)][axis];
        return ca < cb || (ca == cb && a < b);
    };
    std::nth_element(ids_.begin() + begin, ids_.begin() + mid, ids_.begin() + end, less);
    const int right = node + 1 + bvhNodeCount(mid - begin);
    out.index = right;
    out.count = 0;
    if (end - begin >= kParallelTriangles) {
        tbb::parallel_invoke([&] { buildNode(node + 1, begin, mid); }, [&] { buildNode(right, mid, end); });
    } else {
        buildNode(node + 1, begin, mid);
        buildNode(right, mid, end);
    }
}

int TriBvh::nearest(const math::Vec3d& p, const TrackedVector<math::Vec3f>& normals, const math::Vec3d* n,
                    int hint, double& u, double& v) const {
    double best = std::numeric_limits<double>::infinity();
    int result = -1;
    auto tryTriangle = [&](int t) {
        const size_t ts = static_cast<size_t>(t);
        if (n) {
            const math::Vec3f& f = normals[ts];
            const math::Vec3d fd{f.x, f.y, f.z};
            if (math::dot(fd, *n) < -0.3) {
                return;
            }
        }
        const TrackedVector<math::Vec3d>& points = *points_;
        const math::Vec3d& a = points[static_cast<size_t>((*triangles_)[3 * ts])];
        const math::Vec3d& b = points[static_cast<size_t>((*triangles_)[3 * ts + 1])];
        const math::Vec3d& c = points[static_cast<size_t>((*triangles_)[3 * ts + 2])];
        double w0 = 0;
        double w1 = 0;
        double w2 = 0;
        math::closestOnTriangle(p, a, b, c, w0, w1, w2);
        const double d = math::lengthSquared(a * w0 + b * w1 + c * w2 - p);
        if (d < best) {
            best = d;
            result = t;
            u = w1;
            v = w2;
        }
    };
    if (hint >= 0) {
        tryTriangle(hint);
    }
    if (nodes_.empty()) {
        return result;
    }
    int stack[kStackSize];
    int size = 0;
    stack[size++] = 0;
    while (size > 0) {
        const bool full = size == kStackSize;
        const Node& node = nodes_[static_cast<size_t>(stack[--size])];
        if (boxDistance(node, p) >= best) {
            continue;
        }
        if (node.count > 0) {
            for (int i = node.index; i < node.index + node.count; ++i) {
                tryTriangle(ids_[static_cast<size_t>(i)]);
            }
            continue;
        }
        if (full) {
            continue;
        }
        const int left = static_cast<int>(&node - nodes_.data()) + 1;
        const int right = node.index;
        const double dl = boxDistance(nodes_[static_cast<size_t>(left)], p);
        const double dr = boxDistance(nodes_[static_cast<size_t>(right)], p);
        const bool leftFirst = dl >= dr;
        const int first = leftFirst ? left : right;
        const int second = leftFirst ? right : left;
        const double df = leftFirst ? dl : dr;
        const double ds = leftFirst ? dr : dl;
        if (df < best) {
            stack[size++] = first;
        }
        if (ds < best) {
            stack[size++] = second;
        }
    }
    return result;
}

}  // namespace zv::geo::remesh
