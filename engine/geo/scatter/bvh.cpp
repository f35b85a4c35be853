/*
 * Builds a median-split tree of float boxes over the slots of a surface and searches it for the
 * primitive closest to a position. The build computes one centroid per slot, lets Builder reorder
 * the items and fill the nodes, and then copies the slots in their final order. A query reads only
 * the nodes and that slot order, and measures distances on the surface's own double positions. It
 * therefore needs a finished build and the same surface the build was given.
 */
#include "geo/scatter/bvh.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_reduce.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/math/bbox3.h"
#include "geo/scatter/parallel_steps.h"
#include "geo/spatial/box_tree.h"

namespace zv::geo::scatter {

namespace {

constexpr int kLeafItems = 4;
constexpr int kMaxDepth = 60;
constexpr int kParallelItemsCount = 4096;
constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr double kInf = std::numeric_limits<double>::infinity();

BvhNode emptyNode() {
    return {{kInfF, kInfF, kInfF}, {-kInfF, -kInfF, -kInfF}, 0, 0};
}

// Starts inverted, so the first vertex added sets both corners.
struct Bounds {
    math::Vec3d lo{kInf, kInf, kInf};
    math::Vec3d hi{-kInf, -kInf, -kInf};
};

void addPrimitive(const InputSurface& surface, int64_t slot, Bounds& b) {
    const PrimRecord prim = surface.record(slot);
    for (int32_t k = 0; k < prim.vertexCount; ++k) {
        const math::Vec3d p = surface.position(prim.firstVertex + k);
        b.lo = math::minimum(b.lo, p);
        b.hi = math::maximum(b.hi, p);
    }
}

float lowerFloat(double value) {
    const auto f = static_cast<float>(value);
    return static_cast<double>(f) > value ? std::nextafterf(f, -kInfF) : f;
}

float upperFloat(double value) {
    const auto f = static_cast<float>(value);
    return static_cast<double>(f) < value ? std::nextafterf(f, kInfF) : f;
}

math::BBox3<float> centroidBounds(const BvhItem* items, int begin, int end) {
    math::BBox3<float> box;
    for (int i = begin; i < end; ++i) {
        const math::Vec3f c{items[i].centroid[0], items[i].centroid[1], items[i].centroid[2]};
        box.min = math::minimum(box.min, c);
        box.max = math::maximum(box.max, c);
    }
    return box;
}

}  // namespace

// Sizes the node array before Builder writes into it by index, so the halving and the leaf limit
// here have to cover the tree that gets built. Ten items split into 5 and 5, each 5 into leaves of
// 2 and 3, giving 1 + 3 + 3 = 7 nodes. Equal halves are counted once and reused.
unsigned long Bvh::nodeCount(int n, int depth) {
    if (n <= kLeafItems || depth >= kMaxDepth) {
        return 1;
    }
    const unsigned long half = nodeCount(n / 2, depth + 1);
    return 1 + half + (n % 2 == 0 ? half : nodeCount(n - n / 2, depth + 1));
}

// The steps that spatial::buildTree calls. Range is empty because nothing is handed down from
// parent to child: split measures its items afresh, and boxes are made from the leaves upwards.
struct Bvh::Builder {
    struct Range {};
    static constexpr int32_t kParallelItems = kParallelItemsCount;

    const InputSurface& surface;
    Bvh& tree;

    void leaf(int32_t node, int32_t begin, int32_t end, Range) {
        Bounds b;
        for (int i = begin; i < end; ++i) {
            addPrimitive(surface, tree.items[static_cast<size_t>(i)].slot, b);
        }
        BvhNode& out = tree.nodes[static_cast<size_t>(node)];
        for (int a = 0; a < 3; ++a) {
            out.bmin[a] = lowerFloat(b.lo[a]);
            out.bmax[a] = upperFloat(b.hi[a]);
        }
        out.first = begin;
        out.count = end - begin;
    }

    std::pair<Range, Range> split(int32_t begin, int32_t mid, int32_t end, Range) {
        const int n = end - begin;
        math::BBox3<float> box;
        // Minimum and maximum give the same box however the items are divided, so the serial and
        // parallel paths agree.
        if (n < kParallelItemsCount) {
            box = centroidBounds(tree.items.data(), begin, end);
        } else {
            box = tbb::parallel_reduce(
                tbb::blocked_range<int>(begin, end, kParallelItemsCount), math::BBox3<float>(),
                [&](const tbb::blocked_range<int>& r, math::BBox3<float> acc) {
                    const math::BBox3<float> part = centroidBounds(tree.items.data(), r.begin(), r.end());
                    acc.min = math::minimum(acc.min, part.min);
                    acc.max = math::maximum(acc.max, part.max);
                    return acc;
                },
                [](math::BBox3<float> a, const math::BBox3<float>& b) {
                    a.min = math::minimum(a.min, b.min);
                    a.max = math::maximum(a.max, b.max);
                    return a;
                });
        }
        const math::Vec3f e = box.max - box.min;
        int axis = 1;
        // The longest side wins, with ties going to x, then y: sides 2, 2, 1 split on x and sides
        // 1, 2, 2 on y.
        if (e.y <= e.x && e.z <= e.x) {
            axis = 0;
        } else if (e.y < e.z) {
            axis = 2;
        }
        // Partitions by rank, not by a plane, so the halves keep their sizes even when all
        // centroids coincide. Only items inside [begin, end) move, which leaves the ranges of
        // other nodes intact.
        std::nth_element(
            tree.items.begin() + begin, tree.items.begin() + mid, tree.items.begin() + end,
            [axis](const BvhItem& a, const BvhItem& b) { return a.centroid[axis] < b.centroid[axis]; });
        return {};
    }

    // Both children need their final boxes first. Only the left index is stored, as queries take
    // the right child to be the next node.
    void join(int32_t node, int32_t, int32_t, int32_t left, int32_t right) {
        BvhNode& out = tree.nodes[static_cast<size_t>(node)];
        const BvhNode& l = tree.nodes[static_cast<size_t>(left)];
        const BvhNode& r = tree.nodes[static_cast<size_t>(right)];
        for (int a = 0; a < 3; ++a) {
            out.bmin[a] = std::min(l.bmin[a], r.bmin[a]);
            out.bmax[a] = std::max(l.bmax[a], r.bmax[a]);
        }
        out.first = left;
        out.count = 0;
    }
};

void Bvh::build(long long count, const InputSurface& surface, const CookStop& stop) {
    // Cleared before the early return, since empty nodes are how a query recognises an empty tree.
    nodes.clear();
    if (count <= 0) {
        return;
    }
    items.assign(static_cast<size_t>(count), BvhItem{});
    parallelForSteps(count, 1024, stop, [&](int64_t s) {
        Bounds b;
        addPrimitive(surface, s, b);
        BvhItem& item = items[static_cast<size_t>(s)];
        for (int a = 0; a < 3; ++a) {
            // The middle of the primitive's box, not the mean of its vertices. It only steers the
            // splits, so rounding it to float cannot change a measured distance.
            item.centroid[a] = static_cast<float>((b.lo[a] + b.hi[a]) * 0.5);
        }
        item.slot = static_cast<int32_t>(s);
        return surface.record(s).vertexCount;
    });
    const int n = static_cast<int>(count);
    nodes.assign(nodeCount(n, 0), emptyNode());
    Builder builder{surface, *this};
    spatial::buildTree<spatial::Layout::Paired>(builder, n, {}, stop);
    // Has to follow the tree build, which permutes the items; a leaf's range then indexes both
    // arrays alike.
    order.resize(static_cast<size_t>(count));
    tbb::parallel_for(tbb::blocked_range<size_t>(0, order.size(), 4096),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t k = r.begin(); k < r.end(); ++k) {
                              order[k] = items[k].slot;
                          }
                      });
}

ClosestResult Bvh::closestPrimitive(const math::Vec3d& query, const InputSurface& surface) const {
    ClosestResult best{kInf, ClosestHit{}};
    if (nodes.empty()) {
        return best;
    }
    int64_t tested = 0;
    // The bound is read from best on each call, so it tightens as leaves find closer primitives.
    spatial::walkNearestFirst(
        [&](int32_t index, int32_t& left, int32_t& right) {
            const BvhNode& node = nodes[static_cast<size_t>(index)];
            left = node.first;
            right = node.first + 1;
            return node.count == 0;
        },
        [&](int32_t index) {
            return spatial::boxDistance2(nodes[static_cast<size_t>(index)].bmin,
                                         nodes[static_cast<size_t>(index)].bmax, query);
        },
        [&] { return best.distance2; },
        [&](int32_t index) {
            const BvhNode& node = nodes[static_cast<size_t>(index)];
            for (int32_t k = node.first; k < node.first + node.count; ++k) {
                const int32_t s = order[static_cast<size_t>(k)];
                const PrimRecord prim = surface.record(s);
                tested += prim.vertexCount;
                VertexBuffer<math::Vec3d> p(prim.vertexCount);
                surface.gather(prim, p.data());
                ClosestHit hit;
                const double d = closestOnPrimitive(prim.vertexCount, prim.shape, p.data(), query, hit);
                // Among tested primitives an equal distance goes to the lower slot: with slots 7
                // and 3 both at 2.25, slot 3 is kept whichever comes first. A negative sub means
                // no hit was found, and the primitive is passed over.
                if (hit.sub >= 0 && (d < best.distance2 || (d == best.distance2 && s < best.hit.slot))) {
                    hit.slot = s;
                    best.distance2 = d;
                    best.hit = hit;
                }
            }
        });
    best.tested = tested;
    return best;
}

}  // namespace zv::geo::scatter
