#include "geo/ray/ray_scratch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <variant>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include "core/page_attribute.h"
#include "core/streaming_stores.h"
#include "geo/spatial/box_tree.h"

namespace zv::geo::ray {

namespace {

constexpr int kLeafSize = 4;
constexpr int kSerialRecords = 1024;
// Primitives or collision indices per task of the preparation stages.
constexpr int64_t kScratchBlock = 512;

// Sizes v to n elements left unwritten, for a stage that writes every one.
template <class T>
void sizeUnwritten(UnfilledVector<T>& v, size_t n) {
    v.clear();
    v.resize(n);
}

// Sizes v to n copies of value, written in parallel.
template <class T>
void fillParallel(UnfilledVector<T>& v, size_t n, const T& value) {
    sizeUnwritten(v, n);
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, n, 16384),
        [&](const tbb::blocked_range<size_t>& r) {
            std::fill(v.begin() + static_cast<std::ptrdiff_t>(r.begin()),
                      v.begin() + static_cast<std::ptrdiff_t>(r.end()), value);
        },
        tbb::auto_partitioner());
}

// Polygons of up to this many corners are gathered on the stack.
constexpr int kLocalCorners = 16;

void streamVec3(math::Vec3d* at, const math::Vec3d& v) {
    streamStore(&at->x, v.x);
    streamStore(&at->y, v.y);
    streamStore(&at->z, v.z);
}

int64_t blockCount(int64_t n) {
    return (n + kScratchBlock - 1) / kScratchBlock;
}

// Runs body(block, first, last) over the blocks of [0, n) in parallel, one
// block per task.
template <class Body>
void forEachBlock(int64_t n, Body&& body) {
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, blockCount(n), 1),
        [&](const tbb::blocked_range<int64_t>& r) {
            for (int64_t b = r.begin(); b < r.end(); ++b) {
                body(b, b * kScratchBlock, std::min(n, (b + 1) * kScratchBlock));
            }
        },
        tbb::simple_partitioner());
}

// Replaces per-block counts by the sums of the blocks before; returns the total.
int64_t exclusiveSums(UnfilledVector<int64_t>& counts) {
    int64_t sum = 0;
    for (int64_t& c : counts) {
        const int64_t count = c;
        c = sum;
        sum += count;
    }
    return sum;
}

}  // namespace

Scratch::Scratch(StringsTable* strings)
    : collisionGroup(strings, "", AttributeOwner::Primitive, 0, false, true) {}

bool Scratch::listPrims(const Detail& collision, bool all) {
    const int64_t n = collision.primitiveCount();
    // The vertex count of primitive p when taken, else 0.
    const auto cornersOf = [&](int64_t p) {
        const PrimitiveInfo info = collision.primitiveInfo(p);
        const bool taken = (all || collisionGroup.contains(p)) && collision.primitiveKind(p) == 0 &&
                           info.closed && info.vertexCount >= 3;
        return taken ? info.vertexCount : 0;
    };
    const size_t blocks = static_cast<size_t>(blockCount(n));
    sizeUnwritten(blockStarts, blocks);
    sizeUnwritten(blockCorners, blocks);
    forEachBlock(n, [&](int64_t b, int64_t first, int64_t last) {
        int64_t taken = 0;
        int64_t sum = 0;
        for (int64_t p = first; p < last; ++p) {
            const int m = cornersOf(p);
            taken += m > 0 ? 1 : 0;
            sum += m;
        }
        blockStarts[static_cast<size_t>(b)] = taken;
        blockCorners[static_cast<size_t>(b)] = sum;
    });
    const int64_t count = exclusiveSums(blockStarts);
    const bool fits = sizeCorners(count, exclusiveSums(blockCorners));
    // Every entry is written below: one kept from the cook before needs no fill.
    prims.resize(static_cast<size_t>(count));
    forEachBlock(n, [&](int64_t b, int64_t first, int64_t last) {
        size_t at = static_cast<size_t>(blockStarts[static_cast<size_t>(b)]);
        int64_t k = blockCorners[static_cast<size_t>(b)];
        for (int64_t p = first; p < last; ++p) {
            const int m = cornersOf(p);
            if (m > 0) {
                prims[at++] = static_cast<int32_t>(p);
                k += m;
                if (fits) {
                    cornerStart[at] = static_cast<int32_t>(k);
                }
            }
        }
    });
    return fits;
}

void Scratch::copyPositions(const Detail& collision) {
    const int64_t n = collision.pointCount();
    const auto* P = std::get_if<PageAttribute<float>>(&collision.P()->values);
    if (P == nullptr) {
        fillParallel(positions, static_cast<size_t>(n), math::Vec3d{});
        return;
    }
    sizeUnwritten(positions, static_cast<size_t>(n));
    // A range may hold several pages; the buffer holds one.
    parallelForPages(n, [&](int64_t first, int64_t last) {
        float page[kPageSize * 3];
        for (int64_t from = first; from < last; from += kPageSize) {
            const int64_t to = std::min(last, from + kPageSize);
            P->copyVec3Range(from, to, page, 3);
            for (int64_t i = from; i < to; ++i) {
                const float* p = page + (i - from) * 3;
                positions[static_cast<size_t>(i)] = {p[0], p[1], p[2]};
            }
        }
    });
}

bool Scratch::countCorners(const Detail& collision) {
    const int32_t n = collisionCount();
    const auto cornersOf = [&](int64_t i) {
        return std::max(collision.primitiveInfo(prims[static_cast<size_t>(i)]).vertexCount, 0);
    };
    sizeUnwritten(blockCorners, static_cast<size_t>(blockCount(n)));
    forEachBlock(n, [&](int64_t b, int64_t first, int64_t last) {
        int64_t sum = 0;
        for (int64_t i = first; i < last; ++i) {
            sum += cornersOf(i);
        }
        blockCorners[static_cast<size_t>(b)] = sum;
    });
    if (!sizeCorners(n, exclusiveSums(blockCorners))) {
        return false;
    }
    forEachBlock(n, [&](int64_t b, int64_t first, int64_t last) {
        int64_t k = blockCorners[static_cast<size_t>(b)];
        for (int64_t i = first; i < last; ++i) {
            k += cornersOf(i);
            cornerStart[static_cast<size_t>(i) + 1] = static_cast<int32_t>(k);
        }
    });
    return true;
}

bool Scratch::sizeCorners(int64_t count, int64_t total) {
    if (total >= (int64_t{1} << 31)) {
        cornerStart.clear();
        return false;
    }
    // The callers write every entry after the first: one kept from the cook
    // before needs no fill.
    cornerStart.resize(static_cast<size_t>(count) + 1);
    cornerStart[0] = 0;
    sizeUnwritten(corners, static_cast<size_t>(total));
    sizeUnwritten(cornerVertices, static_cast<size_t>(total));
    return true;
}

void Scratch::gatherCorners(const Detail& collision) {
    const int32_t n = collisionCount();
    cornerSource = &collision;
    sizeUnwritten(primNormals, static_cast<size_t>(n));
    sizeUnwritten(primCentroids, static_cast<size_t>(n));
    sizeUnwritten(primBounds, static_cast<size_t>(n));
    sizeUnwritten(primPlanar, static_cast<size_t>(n));
    sizeUnwritten(splitKeys, static_cast<size_t>(n));
    sizeUnwritten(blockBounds, static_cast<size_t>(blockCount(n)));
    forEachBlock(n, [&](int64_t b, int64_t first, int64_t last) {
        for (int64_t i = first; i < last; ++i) {
            const PrimitiveInfo info = collision.primitiveInfo(prims[static_cast<size_t>(i)]);
            Box box{{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}};
            for (int j = 0; j < info.vertexCount; ++j) {
                const math::Vec3d& c =
                    positions[static_cast<size_t>(collision.vertexPoint.get(info.start + j, 0))];
                for (int axis = 0; axis < 3; ++axis) {
                    box.min[axis] = std::min(box.min[axis], c[axis]);
                    box.max[axis] = std::max(box.max[axis], c[axis]);
                }
            }
            const size_t at = static_cast<size_t>(i);
            primBounds[at] = box;
            // The hierarchy splits on the centre of the unpadded box.
            const math::Vec3d centre = (box.min + box.max) / 2.0;
            splitKeys[at] = {{orderOf(centre.x), orderOf(centre.y), orderOf(centre.z)},
                             static_cast<int32_t>(i)};
        }
        blockBounds[static_cast<size_t>(b)] =
            centroidBounds(splitKeys.data(), static_cast<int>(first), static_cast<int>(last));
    });
}

void Scratch::primShape(int32_t i, const math::Vec3d* c, int m) {
    math::Vec3d sum{};
    math::Vec3d newell{};
    for (int j = 0; j < m; ++j) {
        const math::Vec3d& a = c[j];
        const math::Vec3d& b = c[j + 1 == m ? 0 : j + 1];
        sum += a;
        newell.x += (a.y - b.y) * (a.z + b.z);
        newell.y += (a.z - b.z) * (a.x + b.x);
        newell.z += (a.x - b.x) * (a.y + b.y);
    }
    const double len = math::length(newell);
    const math::Vec3d normal = len > 1e-300 ? -newell / len : math::Vec3d{};
    bool planar = m > 0 && math::lengthSquared(normal) > 0.5;
    const size_t at = static_cast<size_t>(i);
    const Box& box = primBounds[at];
    const double tol = std::max(1e-30, math::length(box.max - box.min)) * 1e-9;
    for (int j = 1; planar && j < m; ++j) {
        planar = std::abs(math::dot(c[j] - c[0], normal)) <= tol;
    }
    streamVec3(&primCentroids[at], m > 0 ? sum / static_cast<double>(m) : sum);
    streamVec3(&primNormals[at], normal);
    primPlanar[at] = planar ? 1 : 0;
}

void Scratch::build() {
    // The tree reads the boxes and keys alone; the corners and shapes, read
    // by the search, fill the cores its serial selections leave idle. In an
    // arena of their own, their blocks never queue ahead of the tree's
    // tasks on a thread, which kept the top selections waiting.
    // Either side may run on another thread: each makes the cook's stop
    // current for the tree build and the block passes.
    const CookStop stop = CookStop::current();
    const auto tree = [&] {
        const CookStopScope current(stop);
        buildTree();
    };
    const auto shapes = [&] {
        const CookStopScope current(stop);
        forEachBlock(collisionCount(), [&](int64_t, int64_t first, int64_t last) {
            for (int64_t i = first; i < last; ++i) {
                gatherShape(static_cast<int32_t>(i));
            }
            endStreaming();
        });
    };
    // Below the parallel selections' size nothing waits behind the shapes.
    if (collisionCount() < kParallelSelectionKeys) {
        tbb::parallel_invoke(tree, shapes);
        return;
    }
    tbb::task_arena shapeArena;
    tbb::parallel_invoke(tree, [&] { shapeArena.execute(shapes); });
}

void Scratch::gatherShape(int32_t i) {
    const Detail& collision = *cornerSource;
    const int64_t start = collision.primitiveInfo(prims[static_cast<size_t>(i)]).start;
    const size_t k = static_cast<size_t>(cornerStart[static_cast<size_t>(i)]);
    const int m = cornerStart[static_cast<size_t>(i) + 1] - static_cast<int32_t>(k);
    const auto cornerOf = [&](int j) -> const math::Vec3d& {
        return positions[static_cast<size_t>(collision.vertexPoint.get(start + j, 0))];
    };
    if (m > kLocalCorners) {
        for (int j = 0; j < m; ++j) {
            cornerVertices[k + static_cast<size_t>(j)] = start + j;
            corners[k + static_cast<size_t>(j)] = cornerOf(j);
        }
        primShape(i, corners.data() + k, m);
        return;
    }
    // The search reads the corners long after: written past the caches,
    // the shape found from a copy on the stack.
    std::array<math::Vec3d, kLocalCorners> local;
    for (int j = 0; j < m; ++j) {
        local[static_cast<size_t>(j)] = cornerOf(j);
    }
    primShape(i, local.data(), m);
    for (int j = 0; j < m; ++j) {
        streamVec3(&corners[k + static_cast<size_t>(j)], local[static_cast<size_t>(j)]);
        streamStore(reinterpret_cast<long long*>(&cornerVertices[k + static_cast<size_t>(j)]), start + j);
    }
}

// A range's keys lie in splitSpare when inSpare is set, else in splitKeys:
// a parallel selection moves them to the other array.
struct Scratch::Builder {
    struct Range {
        CentroidBounds centroids;
        bool inSpare = false;
    };
    static constexpr int32_t kParallelItems = kSerialRecords;

    Scratch& s;

    // Stored once, complete: each node's line is fetched once.
    void leaf(int32_t node, int32_t first, int32_t end, const Range& range) {
        Node out;
        const SplitKey* keys = range.inSpare ? s.splitSpare.data() : s.splitKeys.data();
        for (int i = first; i < end; ++i) {
            const int32_t k = keys[i].index;
            s.leafOrder[static_cast<size_t>(i)] = k;
            const Box r = paddedBox(s.primBounds[static_cast<size_t>(k)]);
            for (int axis = 0; axis < 3; ++axis) {
                out.min[axis] = std::min(out.min[axis], r.min[axis]);
                out.max[axis] = std::max(out.max[axis], r.max[axis]);
            }
        }
        out.first = first;
        out.count = end - first;
        s.nodes[static_cast<size_t>(node)] = out;
    }

    std::pair<Range, Range> split(int32_t first, int32_t, int32_t end, const Range& range) {
        SplitKey* keys = range.inSpare ? s.splitSpare.data() : s.splitKeys.data();
        SplitKey* other = range.inSpare ? s.splitKeys.data() : s.splitSpare.data();
        const math::Vec3d extent = range.centroids.max - range.centroids.min;
        const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
        // Children of at most kLeafSize records need no bounds.
        MedianHalves halves;
        // The children's keys stay where the selection leaves them.
        const bool childrenInSpare =
            (selectMedianIn(keys, other, first, end, axis, end - first > 2 * kLeafSize ? &halves : nullptr) ==
             other) != range.inSpare;
        return {{halves.left, childrenInSpare}, {halves.right, childrenInSpare}};
    }

    // The union of the children's boxes is the box of every record below.
    void join(int32_t node, int32_t, int32_t, int32_t left, int32_t right) {
        Node out;
        out.left = left;
        out.right = right;
        const Node& l = s.nodes[static_cast<size_t>(left)];
        const Node& r = s.nodes[static_cast<size_t>(right)];
        for (int a = 0; a < 3; ++a) {
            out.min[a] = std::min(l.min[a], r.min[a]);
            out.max[a] = std::max(l.max[a], r.max[a]);
        }
        s.nodes[static_cast<size_t>(node)] = out;
    }
};

void Scratch::buildTree() {
    const int32_t n = collisionCount();
    // Every leaf entry is written below; the build writes every node it
    // makes, the rest are never read.
    sizeUnwritten(leafOrder, static_cast<size_t>(n));
    sizeUnwritten(splitSpare, static_cast<size_t>(n));
    sizeUnwritten(nodes, static_cast<size_t>(std::max(2 * n, 1)));
    nodes[0] = Node{};
    // The children, then the left subtree's nodes, then the right's: the
    // numbering depends on the record count alone.
    nodeCounter.store(spatial::nodeCount(n));
    if (n > 0) {
        // The blocks' bounds never hold -0 or NaN, so their union is the scan's.
        CentroidBounds c{{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}};
        for (const CentroidBounds& b : blockBounds) {
            for (int axis = 0; axis < 3; ++axis) {
                c.min[axis] = std::min(c.min[axis], b.min[axis]);
                c.max[axis] = std::max(c.max[axis], b.max[axis]);
            }
        }
        Builder builder{*this};
        spatial::buildTree<spatial::Layout::Paired>(builder, n, {c, false});
    }
}

void Scratch::sizeHits(int64_t n) {
    const size_t count = static_cast<size_t>(n);
    sizeUnwritten(hitPrim, count);
    sizeUnwritten(hitUV, count);
    sizeUnwritten(hitDist, count);
    sizeUnwritten(hitNormal, count);
    sizeUnwritten(processed, count);
}

void Scratch::resetHits(int64_t n) {
    sizeHits(n);
    const size_t count = static_cast<size_t>(n);
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, count, 16384),
        [&](const tbb::blocked_range<size_t>& r) {
            for (size_t i = r.begin(); i < r.end(); ++i) {
                hitPrim[i] = -1;
                hitUV[i] = {0.0f, 0.0f};
                hitDist[i] = 0.0f;
                hitNormal[i] = {0.0f, 0.0f, 0.0f};
                processed[i] = 0;
            }
        },
        tbb::auto_partitioner());
}

}  // namespace zv::geo::ray
