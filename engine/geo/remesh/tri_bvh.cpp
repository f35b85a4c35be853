/*
 * Answers nearest-triangle queries with a tree of float boxes over a chosen set of triangles.
 * Building orders a private list of triangle ids by centroid, halves it at each level and fills
 * the boxes from the leaves upwards through callbacks given to the shared tree builder. Searching
 * walks the nodes nearest first and measures exact distances in double precision at the leaves.
 * The tree keeps pointers to the points and triangles passed to build, so both must outlive it and
 * stay unchanged while it is searched.
 */
#include "geo/remesh/tri_bvh.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/cook_stop_work.h"
#include "core/math/closest.h"
#include "geo/spatial/box_tree.h"

namespace zv::geo::remesh {
namespace {

constexpr int kParallelTriangles = 20001;

}  // namespace

// Range is empty because a split has nothing to hand down: boxes are computed on the way up, not
// passed from parent to child.
struct TriBvh::Builder {
    struct Range {};
    static constexpr int32_t kParallelItems = kParallelTriangles;

    TriBvh& tree;
    CookStop stop;

    // The float box always encloses the double triangle: each coordinate
    // widens by one float step outward.
    void leaf(int32_t node, int32_t begin, int32_t end, Range) {
        const float inf = std::numeric_limits<float>::infinity();
        Node& out = tree.nodes_[static_cast<size_t>(node)];
        // Starts inverted, so the first corner sets both sides of the box.
        for (int k = 0; k < 3; ++k) {
            out.lo[k] = inf;
            out.hi[k] = -inf;
        }
        const TrackedVector<math::Vec3d>& points = *tree.points_;
        const TrackedVector<int32_t>& triangles = *tree.triangles_;
        for (int i = begin; i < end; ++i) {
            const size_t t = static_cast<size_t>(tree.ids_[static_cast<size_t>(i)]);
            for (int j = 0; j < 3; ++j) {
                const math::Vec3d& p = points[static_cast<size_t>(triangles[3 * t + static_cast<size_t>(j)])];
                for (int k = 0; k < 3; ++k) {
                    const float x = static_cast<float>(p[k]);
                    // The cast rounds to the nearest float and may land inside the triangle's
                    // extent: 0.1 becomes about 0.1000000015, which as a lower bound would cut off
                    // the real coordinate.
                    out.lo[k] = std::min(out.lo[k], std::nextafterf(x, -1e30f));
                    out.hi[k] = std::max(out.hi[k], std::nextafterf(x, 1e30f));
                }
            }
        }
        // In a leaf, index is the first position in ids_ and count is how many follow. An inner
        // node stores its right child in index and has count 0.
        out.index = begin;
        out.count = end - begin;
    }

    // Looks at the stop before a split of a stretch or more: a split orders
    // its whole range.
    std::pair<Range, Range> split(int32_t begin, int32_t mid, int32_t end, Range) {
        if (end - begin >= kStopStretch) {
            stop.check();
        }
        const float inf = std::numeric_limits<float>::infinity();
        float centroidLo[3] = {inf, inf, inf};
        float centroidHi[3] = {-inf, -inf, -inf};
        for (int i = begin; i < end; ++i) {
            const math::Vec3f& c = tree.centroids_[static_cast<size_t>(tree.ids_[static_cast<size_t>(i)])];
            for (int k = 0; k < 3; ++k) {
                centroidLo[k] = std::min(centroidLo[k], c[k]);
                centroidHi[k] = std::max(centroidHi[k], c[k]);
            }
        }
        const float ex = centroidHi[0] - centroidLo[0];
        const float ey = centroidHi[1] - centroidLo[1];
        const float ez = centroidHi[2] - centroidLo[2];
        // Splits along the widest spread of centroids; ties go to the earlier axis, so extents 2,
        // 2, 1 choose x.
        const int axis = ez > ex && ez > ey ? 2 : (ey > ex ? 1 : 0);
        const TrackedVector<math::Vec3f>& centroids = tree.centroids_;
        // Comparing ids when centroids coincide gives a strict order, so which triangles fall in
        // each half is fixed even for stacked ones.
        auto less = [&](int32_t a, int32_t b) {
            const float ca = centroids[static_cast<size_t>(a)][axis];
            const float cb = centroids[static_cast<size_t>(b)][axis];
            return ca < cb || (ca == cb && a < b);
        };
        // Only the division around mid matters, so a full sort is not needed; the order within
        // each half is left open.
        std::nth_element(tree.ids_.begin() + begin, tree.ids_.begin() + mid, tree.ids_.begin() + end, less);
        return {};
    }

    // The union of the children's boxes is the box of every corner below.
    void join(int32_t node, int32_t, int32_t, int32_t left, int32_t right) {
        // Both children must be finished before this runs, since their boxes are read here.
        Node& out = tree.nodes_[static_cast<size_t>(node)];
        const Node& l = tree.nodes_[static_cast<size_t>(left)];
        const Node& r = tree.nodes_[static_cast<size_t>(right)];
        for (int k = 0; k < 3; ++k) {
            out.lo[k] = std::min(l.lo[k], r.lo[k]);
            out.hi[k] = std::max(l.hi[k], r.hi[k]);
        }
        // The left child needs no field: in this layout it directly follows its parent, and
        // nearest relies on that.
        out.index = right;
        out.count = 0;
    }
};

void TriBvh::build(const TrackedVector<math::Vec3d>& points, const TrackedVector<int32_t>& triangles,
                   const TrackedVector<int32_t>& ids, const CookStop& stop) {
    points_ = &points;
    triangles_ = &triangles;
    // A private copy is needed because the splits reorder the ids.
    copyLooking(ids_, ids, stop);
    // Cleared before the early return so that an empty set leaves no nodes from an earlier build;
    // a search then tries only its hint.
    nodes_.clear();
    const int n = static_cast<int>(ids_.size());
    if (n == 0) {
        return;
    }
    // Indexed by triangle id, not by position in ids_, so entries stay valid while the ids are
    // reordered.
    assignLooking(centroids_, triangles.size() / 3, math::Vec3f{}, stop);
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, ids_.size(), 4096), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t i = r.begin(); i < r.end(); ++i) {
                const size_t t = static_cast<size_t>(ids_[i]);
                const math::Vec3d sum = points[static_cast<size_t>(triangles[3 * t])] +
                                        points[static_cast<size_t>(triangles[3 * t + 1])] +
                                        points[static_cast<size_t>(triangles[3 * t + 2])];
                // Centroids only steer the splits, so rounding them to float can change the shape
                // of the tree but not a measured distance.
                const math::Vec3d c = sum * 0.3333333333333333;
                centroids_[t] = {static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)};
            }
        });
    // All nodes exist before building starts, so the callbacks can write them by index.
    assignLooking(nodes_, static_cast<size_t>(spatial::nodeCount(n)), Node{}, stop);
    stop.check();
    Builder builder{*this, stop};
    spatial::buildTree<spatial::Layout::Preorder>(builder, n);
    // Swapping with an empty array releases the memory; searches do not use the centroids.
    TrackedVector<math::Vec3f>().swap(centroids_);
}

int TriBvh::nearest(const math::Vec3d& p, const TrackedVector<math::Vec3f>& normals, const math::Vec3d* n,
                    int hint, double& u, double& v) const {
    // Squared distance of the best triangle so far. When nothing is accepted, u and v keep the
    // caller's values.
    double best = std::numeric_limits<double>::infinity();
    int result = -1;
    auto tryTriangle = [&](int t) {
        const size_t ts = static_cast<size_t>(t);
        if (n) {
            const math::Vec3f& f = normals[ts];
            const math::Vec3d fd{f.x, f.y, f.z};
            // For unit normals this refuses triangles turned more than about 107 degrees away;
            // perpendicular ones still count.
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
        // The strict comparison keeps the first of equally near triangles, so the hint wins ties
        // and meeting it again in the tree changes nothing.
        if (d < best) {
            best = d;
            result = t;
            u = w1;
            v = w2;
        }
    };
    // A good hint gives a small bound before the walk starts. At distance 0.2 best is 0.04, and a
    // box at squared distance 0.09 can hold nothing nearer.
    if (hint >= 0) {
        tryTriangle(hint);
    }
    if (nodes_.empty()) {
        return result;
    }
    spatial::walkNearestFirst(
        [&](int32_t index, int32_t& left, int32_t& right) {
            const Node& node = nodes_[static_cast<size_t>(index)];
            left = index + 1;
            right = node.index;
            return node.count == 0;
        },
        [&](int32_t index) {
            // Because each box encloses its triangles, this never exceeds the distance to anything
            // inside, which is what makes skipping a subtree valid.
            return spatial::boxDistance2(nodes_[static_cast<size_t>(index)].lo,
                                         nodes_[static_cast<size_t>(index)].hi, p);
        },
        [&] { return best; },
        [&](int32_t index) {
            const Node& node = nodes_[static_cast<size_t>(index)];
            for (int i = node.index; i < node.index + node.count; ++i) {
                tryTriangle(ids_[static_cast<size_t>(i)]);
            }
        });
    return result;
}

}  // namespace zv::geo::remesh
