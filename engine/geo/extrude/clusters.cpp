#include "geo/extrude/clusters.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <utility>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/parallel_reduce.h>

#include "geo/extrude/edge_chains.h"
#include "geo/extrude/parallel_fill.h"
#include "geo/extrude/positions.h"

namespace zv::geo::extrude {

namespace {

constexpr uint8_t kBoundary = 1;
constexpr uint8_t kTaken = 2;

// Clusters of at most this many corners number their points alone.
constexpr int32_t kLocalCorners = 32;

// Whether face i has three to kLocalCorners corners and no point twice:
// then its corners share no edge, each is a boundary corner, and its one
// loop and its front points follow its corners in order.
bool isSimpleFace(const CookScratch& s, size_t i) {
    const int32_t start = s.faceCornerStart[i];
    const int32_t end = s.faceCornerStart[i + 1];
    if (end - start < 3 || end - start > kLocalCorners) {
        return false;
    }
    for (int32_t j = start + 1; j < end; ++j) {
        const int32_t p = s.cornerPoint[static_cast<size_t>(j)];
        for (int32_t k = start; k < j; ++k) {
            if (s.cornerPoint[static_cast<size_t>(k)] == p) {
                return false;
            }
        }
    }
    return true;
}

// Sized for every face, written face by face with faceNormal.
void sizeFaceNormals(CookScratch& s) {
    s.faceNormals.resize(s.facePrims.size());
    s.unitFaceNormals.resize(s.facePrims.size());
}

void faceNormal(const Positions& P, CookScratch& s, size_t i) {
    Vec3d sum;
    const int32_t start = s.faceCornerStart[i];
    const int32_t end = s.faceCornerStart[i + 1];
    // Each corner's next point is the next corner's point, read once.
    Vec3d a = start < end ? P[s.cornerPoint[static_cast<size_t>(start)]] : Vec3d{};
    for (int32_t j = start; j < end; ++j) {
        const Vec3d b = P[s.cornerNextPoint[static_cast<size_t>(j)]];
        sum.x += (a.y - b.y) * (a.z + b.z);
        sum.y += (a.z - b.z) * (a.x + b.x);
        sum.z += (a.x - b.x) * (a.y + b.y);
        a = b;
    }
    s.faceNormals[i] = -sum;
    s.unitFaceNormals[i] = math::normalized(s.faceNormals[i]);
}

// The corner tables and the face normals; with checkSimple, whether every face is simple.
bool buildCorners(const Detail& input, CookScratch& s, bool checkSimple) {
    const auto n = static_cast<int32_t>(s.facePrims.size());
    s.faceCornerStart.resize(static_cast<size_t>(n) + 1);
    s.faceCornerStart.back() = static_cast<int32_t>(runningOffsets(
        static_cast<size_t>(n),
        [&](size_t i) {
            // The vertex count of the face's record, read alone.
            return static_cast<int64_t>(static_cast<int32_t>(input.primVertexCount.get(s.facePrims[i], 0)));
        },
        [&](size_t i, int64_t at) { s.faceCornerStart[i] = static_cast<int32_t>(at); }));
    const auto c = static_cast<size_t>(s.faceCornerStart.back());
    // Written in full below, face by face, the flags cleared; the front
    // points with the clusters.
    s.cornerVertex.resize(c);
    s.cornerFace.resize(c);
    s.cornerPoint.resize(c);
    s.cornerNextPoint.resize(c);
    s.cornerFrontPoint.resize(c);
    s.edgeChainsBuilt = false;
    s.cornerFlags.resize(c);
    sizeFaceNormals(s);
    const Positions P(input);
    std::atomic<bool> simple{checkSimple};
    // The tables by their data, which the flag bytes' stores cannot move.
    int32_t* const vertexOf = s.cornerVertex.data();
    int32_t* const faceOf = s.cornerFace.data();
    int32_t* const pointOf = s.cornerPoint.data();
    int32_t* const nextPointOf = s.cornerNextPoint.data();
    uint8_t* const flags = s.cornerFlags.data();
    tbb::parallel_for(tbb::blocked_range<int32_t>(0, n, 256), [&](const tbb::blocked_range<int32_t>& r) {
        for (int32_t i = r.begin(); i < r.end(); ++i) {
            // The face's record: its first vertex, and its vertex count as counted above.
            const int64_t first = input.primStart.get(s.facePrims[static_cast<size_t>(i)], 0);
            const int32_t start = s.faceCornerStart[static_cast<size_t>(i)];
            const int32_t count = s.faceCornerStart[static_cast<size_t>(i) + 1] - start;
            for (int32_t k = 0; k < count; ++k) {
                vertexOf[start + k] = static_cast<int32_t>(first + k);
                faceOf[start + k] = i;
                pointOf[start + k] = static_cast<int32_t>(input.vertexPoint.get(first + k, 0));
            }
            // Each corner's next point is the point of the face's next corner.
            for (int32_t k = 0; k < count; ++k) {
                nextPointOf[start + k] = pointOf[start + (k + 1 < count ? k + 1 : 0)];
            }
            std::fill(flags + start, flags + start + count, uint8_t{0});
            faceNormal(P, s, static_cast<size_t>(i));
            if (simple.load(std::memory_order_relaxed) && !isSimpleFace(s, static_cast<size_t>(i))) {
                simple.store(false, std::memory_order_relaxed);
            }
        }
    });
    return simple.load(std::memory_order_relaxed);
}

// Roots only ever point to smaller indices, so concurrent unions end in
// the same partition as serial ones.
int32_t findRootConcurrent(int32_t* parent, int32_t i) {
    for (;;) {
        int32_t p = std::atomic_ref<int32_t>(parent[i]).load(std::memory_order_acquire);
        if (p == i) {
            return i;
        }
        const int32_t grand = std::atomic_ref<int32_t>(parent[p]).load(std::memory_order_acquire);
        if (grand != p) {
            std::atomic_ref<int32_t>(parent[i]).compare_exchange_weak(p, grand, std::memory_order_acq_rel);
        }
        i = grand;
    }
}

void uniteConcurrent(int32_t* parent, int32_t a, int32_t b) {
    for (;;) {
        a = findRootConcurrent(parent, a);
        b = findRootConcurrent(parent, b);
        if (a == b) {
            return;
        }
        if (a < b) {
            std::swap(a, b);
        }
        int32_t expected = a;
        if (std::atomic_ref<int32_t>(parent[a]).compare_exchange_strong(expected, b,
                                                                        std::memory_order_acq_rel)) {
            return;
        }
    }
}

void clusterFaces(bool splitComponents, CookScratch& s) {
    const auto n = static_cast<int32_t>(s.facePrims.size());
    if (!splitComponents) {
        // Every face is its own cluster, numbered as the face.
        s.faceCluster.resize(static_cast<size_t>(n));
        tbb::parallel_for(int32_t{0}, n, [&](int32_t i) { s.faceCluster[static_cast<size_t>(i)] = i; });
        assignInParallel(s.clusters, static_cast<size_t>(n), Cluster{});
        return;
    }
    s.faceClusterParent.resize(static_cast<size_t>(n));
    int32_t* parent = s.faceClusterParent.data();
    tbb::parallel_for(tbb::blocked_range<int32_t>(0, n, 16384), [&](const tbb::blocked_range<int32_t>& r) {
        for (int32_t i = r.begin(); i < r.end(); ++i) {
            parent[i] = i;
        }
    });
    // The partition does not depend on the order of the unions.
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, s.cornerPoint.size(), 4096), [&](const tbb::blocked_range<size_t>& r) {
            for (size_t j = r.begin(); j < r.end(); ++j) {
                for (int32_t u = s.cornerNextOnEdge[j]; u >= 0;
                     u = s.cornerNextOnEdge[static_cast<size_t>(u)]) {
                    uniteConcurrent(parent, s.cornerFace[j], s.cornerFace[static_cast<size_t>(u)]);
                }
            }
        });
    // Each face's root, and whether every face has face 0 as its root.
    s.faceCluster.resize(static_cast<size_t>(n));
    const bool allOfFirst = tbb::parallel_reduce(
        tbb::blocked_range<int32_t>(0, n, 4096), true,
        [&](const tbb::blocked_range<int32_t>& r, bool all) {
            for (int32_t i = r.begin(); i < r.end(); ++i) {
                const int32_t root = findRootConcurrent(parent, i);
                s.faceCluster[static_cast<size_t>(i)] = root;
                all = all && root == 0;
            }
            return all;
        },
        std::logical_and<bool>());
    if (n > 0 && allOfFirst) {
        // One cluster, numbered 0 as its root.
        assignInParallel(s.clusters, 1, Cluster{});
        return;
    }
    // A root is the smallest face of its cluster, so in face order the roots
    // are met in ascending order: each is numbered by the roots before it.
    UnfilledVector<int32_t>& numberOfRoot = s.clusterFaces;
    numberOfRoot.resize(static_cast<size_t>(n));
    const auto isRoot = [&](size_t i) {
        return s.faceCluster[i] == static_cast<int32_t>(i);
    };
    const int64_t clusters = runningOffsets(
        static_cast<size_t>(n), [&](size_t i) { return int64_t{isRoot(i)}; },
        [&](size_t i, int64_t at) {
            if (isRoot(i)) {
                numberOfRoot[i] = static_cast<int32_t>(at);
            }
        });
    tbb::parallel_for(tbb::blocked_range<size_t>(0, static_cast<size_t>(n), 16384),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t i = r.begin(); i < r.end(); ++i) {
                              s.faceCluster[i] = numberOfRoot[static_cast<size_t>(s.faceCluster[i])];
                          }
                      });
    assignInParallel(s.clusters, static_cast<size_t>(clusters), Cluster{});
}

void listFaces(CookScratch& s) {
    s.clusterFaces.resize(s.faceCluster.size());
    if (s.clusters.size() == s.faceCluster.size()) {
        // One face per cluster.
        tbb::parallel_for(size_t{0}, s.faceCluster.size(), [&](size_t i) {
            const auto c = static_cast<size_t>(s.faceCluster[i]);
            s.clusters[c].faceCount = 1;
            s.clusters[c].firstFace = static_cast<int32_t>(c);
            s.clusterFaces[c] = static_cast<int32_t>(i);
        });
        return;
    }
    if (s.clusters.size() == 1) {
        // One cluster of every face, in face order.
        s.clusters[0].faceCount = static_cast<int32_t>(s.faceCluster.size());
        s.clusters[0].firstFace = 0;
        tbb::parallel_for(tbb::blocked_range<size_t>(0, s.faceCluster.size(), 16384),
                          [&](const tbb::blocked_range<size_t>& r) {
                              for (size_t i = r.begin(); i < r.end(); ++i) {
                                  s.clusterFaces[i] = static_cast<int32_t>(i);
                              }
                          });
        return;
    }
    for (const int32_t c : s.faceCluster) {
        ++s.clusters[static_cast<size_t>(c)].faceCount;
    }
    int32_t running = 0;
    for (Cluster& c : s.clusters) {
        c.firstFace = running;
        running += c.faceCount;
    }
    UnfilledVector<int32_t>& next = s.faceClusterParent;
    next.resize(s.clusters.size());
    for (size_t c = 0; c < s.clusters.size(); ++c) {
        next[c] = s.clusters[c].firstFace;
    }
    for (size_t i = 0; i < s.faceCluster.size(); ++i) {
        s.clusterFaces[static_cast<size_t>(next[static_cast<size_t>(s.faceCluster[i])]++)] =
            static_cast<int32_t>(i);
    }
}

// The first corner u != j of j's edge chain whose face is in j's cluster, or -1.
int32_t partnerOf(const CookScratch& s, int32_t j) {
    const int32_t cluster = s.faceCluster[static_cast<size_t>(s.cornerFace[static_cast<size_t>(j)])];
    for (int32_t u = s.cornerChainStart[static_cast<size_t>(j)]; u >= 0;
         u = s.cornerNextOnEdge[static_cast<size_t>(u)]) {
        if (u != j && s.faceCluster[static_cast<size_t>(s.cornerFace[static_cast<size_t>(u)])] == cluster) {
            return u;
        }
    }
    return -1;
}

void flagBoundaries(CookScratch& s) {
    const auto c = static_cast<int32_t>(s.cornerPoint.size());
    if (s.clusters.size() == 1) {
        // Every corner of j's chain is in j's cluster: j has a partner unless
        // it is alone on its edge. The lone cluster's walk is the corner
        // order, so its boundary corners are listed for tracing as found.
        const auto alone = [&](size_t j) {
            return s.cornerChainStart[j] == static_cast<int32_t>(j) && s.cornerNextOnEdge[j] < 0;
        };
        s.walkBoundary.resize(static_cast<size_t>(c));
        const int64_t count = runningOffsets(
            static_cast<size_t>(c), [&](size_t j) { return int64_t{alone(j)}; },
            [&](size_t j, int64_t at) {
                if (alone(j)) {
                    s.cornerFlags[j] |= kBoundary;
                    s.walkBoundary[static_cast<size_t>(at)] = static_cast<int32_t>(j);
                }
            });
        s.walkBoundary.resize(static_cast<size_t>(count));
        return;
    }
    tbb::parallel_for(int32_t{0}, c, [&](int32_t j) {
        if (partnerOf(s, j) < 0) {
            s.cornerFlags[static_cast<size_t>(j)] |= kBoundary;
        }
    });
}

int32_t nextInPolygon(const CookScratch& s, int32_t j) {
    const auto face = static_cast<size_t>(s.cornerFace[static_cast<size_t>(j)]);
    const int32_t start = s.faceCornerStart[face];
    const int32_t m = s.faceCornerStart[face + 1] - start;
    return (j - start + 1) % m + start;
}

// Traces the loop from boundary corner j into boundaryCorners from `at`;
// returns its length.
int32_t traceLoop(CookScratch& s, int32_t j, size_t at) {
    const size_t first = at;
    const auto rotationLimit = static_cast<int64_t>(s.cornerPoint.size()) + 1;
    int32_t cur = j;
    while (cur >= 0 && !(s.cornerFlags[static_cast<size_t>(cur)] & kTaken)) {
        s.cornerFlags[static_cast<size_t>(cur)] |= kTaken;
        s.boundaryCorners[at++] = cur;
        int32_t nxt = nextInPolygon(s, cur);
        int64_t rotations = 0;
        while (!(s.cornerFlags[static_cast<size_t>(nxt)] & kBoundary)) {
            const int32_t u = partnerOf(s, nxt);
            if (u < 0 || rotations >= rotationLimit) {
                nxt = -1;
                break;
            }
            ++rotations;
            nxt = nextInPolygon(s, u);
        }
        cur = nxt;
    }
    return static_cast<int32_t>(at - first);
}

// fn(j) for every corner j of the cluster, face by face.
template <class Fn>
void forEachClusterCorner(const CookScratch& s, const Cluster& c, Fn&& fn) {
    for (int32_t f = c.firstFace; f < c.firstFace + c.faceCount; ++f) {
        const auto face = static_cast<size_t>(s.clusterFaces[static_cast<size_t>(f)]);
        for (int32_t j = s.faceCornerStart[face]; j < s.faceCornerStart[face + 1]; ++j) {
            fn(j);
        }
    }
}

template <class Fn>
void forEachCluster(CookScratch& s, Fn&& fn) {
    tbb::parallel_for(tbb::blocked_range<size_t>(0, s.clusters.size(), 256),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t ci = r.begin(); ci < r.end(); ++ci) {
                              fn(ci, s.clusters[ci]);
                          }
                      });
}

int32_t cornerCountUpTo(const CookScratch& s, const Cluster& c, int32_t limit) {
    int32_t count = 0;
    for (int32_t f = c.firstFace; f < c.firstFace + c.faceCount && count <= limit; ++f) {
        const auto face = static_cast<size_t>(s.clusterFaces[static_cast<size_t>(f)]);
        count += s.faceCornerStart[face + 1] - s.faceCornerStart[face];
    }
    return count;
}

// Clusters of at least this many corners number their points in parallel.
constexpr int32_t kParallelCorners = 65536;

// fn(f, face, position) for the faces of the cluster in parallel, position
// being the place of the face's first corner in the cluster's corner walk
// (s.walkStarts, filled first).
template <class Fn>
void forEachWalkFace(const CookScratch& s, const Cluster& c, Fn&& fn) {
    tbb::parallel_for(tbb::blocked_range<size_t>(0, static_cast<size_t>(c.faceCount), 1024),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t f = r.begin(); f < r.end(); ++f) {
                              const auto face =
                                  static_cast<size_t>(s.clusterFaces[static_cast<size_t>(c.firstFace) + f]);
                              fn(f, face, s.walkStarts[f]);
                          }
                      });
}

// fn(position, corner, point) for the corners of the cluster, faces in
// parallel, position being the corner's place in the cluster's corner walk.
template <class Fn>
void forEachWalkCorner(const CookScratch& s, const Cluster& c, Fn&& fn) {
    forEachWalkFace(s, c, [&](size_t, size_t face, int32_t at) {
        for (int32_t j = s.faceCornerStart[face]; j < s.faceCornerStart[face + 1]; ++j) {
            fn(at++, j, s.cornerPoint[static_cast<size_t>(j)]);
        }
    });
}

// Whether the cluster has at least kParallelCorners corners; a lone cluster
// of every face has them all.
bool hasManyCorners(const CookScratch& s, const Cluster& c) {
    if (isLoneClusterInCornerOrder(s)) {
        return s.faceCornerStart.back() >= kParallelCorners;
    }
    return cornerCountUpTo(s, c, kParallelCorners) >= kParallelCorners;
}

int32_t boundaryCount(const CookScratch& s, size_t face) {
    int32_t count = 0;
    for (int32_t j = s.faceCornerStart[face]; j < s.faceCornerStart[face + 1]; ++j) {
        count += s.cornerFlags[static_cast<size_t>(j)] & kBoundary;
    }
    return count;
}

// The boundary corners of a large cluster in its corner walk, into
// s.walkBoundary, face by face in parallel.
void listBoundaryCorners(CookScratch& s, const Cluster& c) {
    const auto faces = static_cast<size_t>(c.faceCount);
    const auto faceAt = [&](size_t f) {
        return static_cast<size_t>(s.clusterFaces[static_cast<size_t>(c.firstFace) + f]);
    };
    s.walkStarts.resize(faces);
    const int64_t total = runningOffsets(
        faces, [&](size_t f) { return int64_t{boundaryCount(s, faceAt(f))}; },
        [&](size_t f, int64_t at) { s.walkStarts[f] = static_cast<int32_t>(at); });
    s.walkBoundary.resize(static_cast<size_t>(total));
    forEachWalkFace(s, c, [&](size_t, size_t face, int32_t at) {
        for (int32_t j = s.faceCornerStart[face]; j < s.faceCornerStart[face + 1]; ++j) {
            if (s.cornerFlags[static_cast<size_t>(j)] & kBoundary) {
                s.walkBoundary[static_cast<size_t>(at++)] = j;
            }
        }
    });
}

// Every boundary corner lies on exactly one loop of its own cluster, and a
// trace only meets corners of its cluster: clusters are traced in parallel,
// each into its run of boundaryCorners, loops listed in cluster order.
void traceLoops(CookScratch& s) {
    const size_t n = s.clusters.size();
    s.clusterCornerBase.resize(n + 1);
    s.clusterLarge.resize(n);
    std::atomic<bool> anyLarge{false};
    forEachCluster(s, [&](size_t ci, const Cluster& c) {
        const bool large = hasManyCorners(s, c);
        s.clusterLarge[ci] = large ? 1 : 0;
        if (large) {
            anyLarge.store(true, std::memory_order_relaxed);
            return;
        }
        int64_t count = 0;
        forEachClusterCorner(s, c,
                             [&](int32_t j) { count += s.cornerFlags[static_cast<size_t>(j)] & kBoundary; });
        s.clusterCornerBase[ci + 1] = count;
    });
    // A lone cluster's boundary corners are listed already; other large
    // clusters count their faces in parallel, one after another.
    const bool listed = n == 1;
    if (listed && s.clusterLarge[0]) {
        s.clusterCornerBase[1] = static_cast<int64_t>(s.walkBoundary.size());
    }
    for (size_t ci = 0; !listed && anyLarge.load(std::memory_order_relaxed) && ci < n; ++ci) {
        const Cluster& c = s.clusters[ci];
        if (s.clusterLarge[ci]) {
            s.clusterCornerBase[ci + 1] = tbb::parallel_reduce(
                tbb::blocked_range<size_t>(0, static_cast<size_t>(c.faceCount), 1024), int64_t{0},
                [&](const tbb::blocked_range<size_t>& r, int64_t count) {
                    for (size_t f = r.begin(); f < r.end(); ++f) {
                        count += boundaryCount(
                            s, static_cast<size_t>(s.clusterFaces[static_cast<size_t>(c.firstFace) + f]));
                    }
                    return count;
                },
                std::plus<int64_t>());
        }
    }
    s.clusterCornerBase[0] = 0;
    for (size_t ci = 0; ci < n; ++ci) {
        s.clusterCornerBase[ci + 1] += s.clusterCornerBase[ci];
    }
    s.boundaryCorners.resize(static_cast<size_t>(s.clusterCornerBase[n]));
    s.boundaryLoopLength.resize(s.boundaryCorners.size());
    const auto trace = [&](size_t ci, Cluster& c, auto&& forEachBoundary) {
        auto at = static_cast<size_t>(s.clusterCornerBase[ci]);
        c.loopCount = 0;
        forEachBoundary([&](int32_t j) {
            const uint8_t flags = s.cornerFlags[static_cast<size_t>(j)];
            if ((flags & kBoundary) && !(flags & kTaken)) {
                const int32_t length = traceLoop(s, j, at);
                s.boundaryLoopLength[at] = length;
                at += static_cast<size_t>(length);
                ++c.loopCount;
            }
        });
    };
    forEachCluster(s, [&](size_t ci, Cluster& c) {
        if (!s.clusterLarge[ci]) {
            trace(ci, c, [&](auto&& fn) { forEachClusterCorner(s, c, fn); });
        }
    });
    // A large cluster traces from its boundary corners listed in walk order.
    for (size_t ci = 0; anyLarge.load(std::memory_order_relaxed) && ci < n; ++ci) {
        Cluster& c = s.clusters[ci];
        if (s.clusterLarge[ci]) {
            if (!listed) {
                listBoundaryCorners(s, c);
            }
            trace(ci, c, [&](auto&& fn) {
                for (const int32_t j : s.walkBoundary) {
                    fn(j);
                }
            });
        }
    }
    const int64_t loops = runningOffsets(
        n, [&](size_t ci) { return s.clusters[ci].loopCount; },
        [&](size_t ci, int64_t at) { s.clusters[ci].firstLoop = static_cast<int32_t>(at); });
    s.boundaryLoops.resize(static_cast<size_t>(loops));
    forEachCluster(s, [&](size_t ci, const Cluster& c) {
        auto at = static_cast<int32_t>(s.clusterCornerBase[ci]);
        for (int32_t l = c.firstLoop; l < c.firstLoop + c.loopCount; ++l) {
            const int32_t length = s.boundaryLoopLength[static_cast<size_t>(at)];
            s.boundaryLoops[static_cast<size_t>(l)] = {at, length};
            at += length;
        }
    });
}

// The distinct points of a small cluster in the order met; with write set,
// its front points and its corners' front points from c.firstPoint.
int32_t numberLocally(CookScratch& s, const Cluster& c, bool write) {
    int32_t points[kLocalCorners];
    int32_t count = 0;
    forEachClusterCorner(s, c, [&](int32_t j) {
        const int32_t p = s.cornerPoint[static_cast<size_t>(j)];
        int32_t k = 0;
        while (k < count && points[k] != p) {
            ++k;
        }
        if (k == count) {
            points[count++] = p;
            if (write) {
                s.frontSrcPoints[static_cast<size_t>(c.firstPoint + k)] = p;
            }
        }
        if (write) {
            s.cornerFrontPoint[static_cast<size_t>(j)] = c.firstPoint + k;
        }
    });
    return count;
}

// The distinct points of a large cluster by stamps, as numberLocally.
int32_t numberByStamps(CookScratch& s, const Cluster& c, int32_t stamp, bool write) {
    int32_t count = 0;
    forEachClusterCorner(s, c, [&](int32_t j) {
        const auto p = static_cast<size_t>(s.cornerPoint[static_cast<size_t>(j)]);
        if (s.pointStamp[p] != stamp) {
            s.pointStamp[p] = stamp;
            s.pointFrontIndex[p] = c.firstPoint + count++;
            if (write) {
                s.frontSrcPoints[static_cast<size_t>(s.pointFrontIndex[p])] = static_cast<int32_t>(p);
            }
        }
        if (write) {
            s.cornerFrontPoint[static_cast<size_t>(j)] = s.pointFrontIndex[p];
        }
    });
    return count;
}

// The count of numberByStamps for a large cluster, in parallel: each
// point's first place in the corner walk, then the running count of first
// meetings per face, left in the scratch for writeInParallel.
int32_t countInParallel(CookScratch& s, const Cluster& c) {
    const auto faces = static_cast<size_t>(c.faceCount);
    const auto cornersOf = [&](size_t f) {
        const auto face = static_cast<size_t>(s.clusterFaces[static_cast<size_t>(c.firstFace) + f]);
        return int64_t{s.faceCornerStart[face + 1] - s.faceCornerStart[face]};
    };
    s.walkStarts.resize(faces);
    runningOffsets(faces, cornersOf,
                   [&](size_t f, int64_t at) { s.walkStarts[f] = static_cast<int32_t>(at); });
    int32_t* first = s.pointFirstCorner.data();
    forEachWalkCorner(s, c, [&](int32_t, int32_t, int32_t p) {
        std::atomic_ref<int32_t>(first[p]).store(std::numeric_limits<int32_t>::max(),
                                                 std::memory_order_relaxed);
    });
    forEachWalkCorner(s, c, [&](int32_t at, int32_t, int32_t p) {
        std::atomic_ref<int32_t> slot(first[p]);
        int32_t seen = slot.load(std::memory_order_relaxed);
        while (at < seen && !slot.compare_exchange_weak(seen, at, std::memory_order_relaxed)) {
        }
    });
    const auto firstsOf = [&](size_t f) {
        const auto face = static_cast<size_t>(s.clusterFaces[static_cast<size_t>(c.firstFace) + f]);
        int64_t count = 0;
        int32_t at = s.walkStarts[f];
        for (int32_t j = s.faceCornerStart[face]; j < s.faceCornerStart[face + 1]; ++j, ++at) {
            count += first[s.cornerPoint[static_cast<size_t>(j)]] == at ? 1 : 0;
        }
        return count;
    };
    s.walkFirsts.resize(faces);
    return static_cast<int32_t>(runningOffsets(
        faces, firstsOf, [&](size_t f, int64_t at) { s.walkFirsts[f] = static_cast<int32_t>(at); }));
}

// The writes of numberByStamps from what countInParallel left for c.
void writeInParallel(CookScratch& s, const Cluster& c) {
    const int32_t* first = s.pointFirstCorner.data();
    forEachWalkFace(s, c, [&](size_t f, size_t face, int32_t at) {
        int32_t k = s.walkFirsts[f];
        for (int32_t j = s.faceCornerStart[face]; j < s.faceCornerStart[face + 1]; ++j, ++at) {
            const int32_t p = s.cornerPoint[static_cast<size_t>(j)];
            if (first[p] == at) {
                const int32_t index = c.firstPoint + k++;
                s.frontSrcPoints[static_cast<size_t>(index)] = p;
                s.pointFrontIndex[static_cast<size_t>(p)] = index;
            }
        }
    });
    forEachWalkCorner(s, c, [&](int32_t, int32_t j, int32_t p) {
        s.cornerFrontPoint[static_cast<size_t>(j)] = s.pointFrontIndex[static_cast<size_t>(p)];
    });
}

// A large cluster's points, numbered by stamps or, with many corners, in
// parallel; without recount, a write takes the count that the scratch
// still holds for c.
int32_t numberLarge(CookScratch& s, const Cluster& c, int32_t stamp, bool write, bool recount) {
    if (!hasManyCorners(s, c)) {
        return numberByStamps(s, c, stamp, write);
    }
    const int32_t count = recount || !write ? countInParallel(s, c) : c.pointCount;
    if (write) {
        writeInParallel(s, c);
    }
    return count;
}

// The numbering of numberByStamps for a lone cluster in corner order, in
// parallel: each point's first place in the walk is its smallest corner.
void numberInCornerOrder(const Detail& input, CookScratch& s) {
    const auto points = static_cast<size_t>(input.pointCount());
    const size_t corners = s.cornerPoint.size();
    s.pointFirstCorner.resize(points);
    s.pointFrontIndex.resize(points);
    int32_t* first = s.pointFirstCorner.data();
    // Points of no corner keep their slot unread.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, points, 16384), [&](const tbb::blocked_range<size_t>& r) {
        std::fill(first + r.begin(), first + r.end(), std::numeric_limits<int32_t>::max());
    });
    const auto eachCorner = [&](auto&& fn) {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, corners, 4096),
                          [&](const tbb::blocked_range<size_t>& r) {
                              for (size_t j = r.begin(); j < r.end(); ++j) {
                                  fn(j, s.cornerPoint[j]);
                              }
                          });
    };
    eachCorner([&](size_t j, int32_t p) {
        std::atomic_ref<int32_t> slot(first[p]);
        const auto at = static_cast<int32_t>(j);
        int32_t seen = slot.load(std::memory_order_relaxed);
        while (at < seen && !slot.compare_exchange_weak(seen, at, std::memory_order_relaxed)) {
        }
    });
    // At most one front point per input point and per corner.
    s.frontSrcPoints.resize(std::min(points, corners));
    Cluster& c = s.clusters[0];
    c.firstPoint = 0;
    c.pointCount = static_cast<int32_t>(runningOffsets(
        corners, [&](size_t j) { return int64_t{first[s.cornerPoint[j]] == static_cast<int32_t>(j)}; },
        [&](size_t j, int64_t at) {
            const int32_t p = s.cornerPoint[j];
            if (first[p] == static_cast<int32_t>(j)) {
                s.frontSrcPoints[static_cast<size_t>(at)] = p;
                s.pointFrontIndex[static_cast<size_t>(p)] = static_cast<int32_t>(at);
            }
        }));
    s.frontSrcPoints.resize(static_cast<size_t>(c.pointCount));
    eachCorner(
        [&](size_t j, int32_t p) { s.cornerFrontPoint[j] = s.pointFrontIndex[static_cast<size_t>(p)]; });
}

// Front points numbered cluster by cluster in the order their corners meet
// them: counted, then written. Small clusters run in parallel; large ones,
// which may share points, one after another with their own stamps.
void numberFrontPoints(const Detail& input, CookScratch& s) {
    if (isLoneClusterInCornerOrder(s) && hasManyCorners(s, s.clusters[0])) {
        numberInCornerOrder(input, s);
        return;
    }
    const auto n = static_cast<int32_t>(s.clusters.size());
    s.clusterLarge.resize(static_cast<size_t>(n));
    std::atomic<bool> anyLarge{false};
    forEachCluster(s, [&](size_t ci, Cluster& c) {
        const bool large = cornerCountUpTo(s, c, kLocalCorners) > kLocalCorners;
        s.clusterLarge[ci] = large ? 1 : 0;
        c.pointCount = large ? 0 : numberLocally(s, c, false);
        if (large) {
            anyLarge.store(true, std::memory_order_relaxed);
        }
    });
    // Stamps serve large clusters only.
    const bool stamped = anyLarge.load(std::memory_order_relaxed);
    int32_t largeClusters = 0;
    if (stamped) {
        s.pointStamp.assign(static_cast<size_t>(input.pointCount()), -1);
        s.pointFrontIndex.resize(static_cast<size_t>(input.pointCount()));
        s.pointFirstCorner.resize(static_cast<size_t>(input.pointCount()));
        for (int32_t ci = 0; ci < n; ++ci) {
            Cluster& c = s.clusters[static_cast<size_t>(ci)];
            if (s.clusterLarge[static_cast<size_t>(ci)]) {
                c.pointCount = numberLarge(s, c, ci + 1, false, true);
                ++largeClusters;
            }
        }
    }
    const int64_t total = runningOffsets(
        s.clusters.size(), [&](size_t ci) { return s.clusters[ci].pointCount; },
        [&](size_t ci, int64_t at) { s.clusters[ci].firstPoint = static_cast<int32_t>(at); });
    s.frontSrcPoints.resize(static_cast<size_t>(total));
    forEachCluster(s, [&](size_t ci, const Cluster& c) {
        if (!s.clusterLarge[ci]) {
            numberLocally(s, c, true);
        }
    });
    for (int32_t ci = 0; stamped && ci < n; ++ci) {
        if (s.clusterLarge[static_cast<size_t>(ci)]) {
            // A lone large cluster's count is still in the scratch.
            numberLarge(s, s.clusters[static_cast<size_t>(ci)], n + ci + 1, true, largeClusters > 1);
        }
    }
}

Vec3d sumFaceNormals(const CookScratch& s) {
    Vec3d sum;
    for (size_t i = 0; i < s.facePrims.size(); ++i) {
        sum += s.faceNormals[i];
    }
    return sum;
}

static_assert(sizeof(Cluster) == 240, "setFaceAloneCluster writes every field");

// As c = Cluster{} with the face's numbers, field by field: a whole record
// built aside and copied in is written twice.
void setFaceAloneCluster(Cluster& c, int32_t face, int32_t firstCorner, int32_t corners) {
    c.firstFace = face;
    c.faceCount = 1;
    c.firstPoint = firstCorner;
    c.pointCount = corners;
    c.firstLoop = face;
    c.loopCount = 1;
    c.divisions = 1;
    c.distance = 0.0;
    c.inset = 0.0;
    c.twist = 0.0;
    c.insetLimit = 0.0;
    c.totalRotation = 0.0;
    c.usesSpine = false;
    c.spineLength = 0.0;
    c.firstRingParameter = 0;
    c.baseCentre = Vec3d{};
    c.pivot = Vec3d{};
    c.frontCentre = Vec3d{};
    c.axisX = Vec3d{};
    c.axisY = Vec3d{};
    c.axisZ = Vec3d{};
}

// Clusters of one simple face each, as the walks would give them: every
// corner a traced boundary corner, loops and front points numbered as the
// corners.
void buildSimpleFaceClusters(CookScratch& s) {
    const size_t n = s.facePrims.size();
    s.faceCluster.resize(n);
    s.clusterFaces.resize(n);
    s.clusters.resize(n);
    s.boundaryLoops.resize(n);
    s.boundaryCorners.resize(s.cornerPoint.size());
    s.frontSrcPoints.resize(s.cornerPoint.size());
    tbb::parallel_for(tbb::blocked_range<size_t>(0, n, 1024), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t i = r.begin(); i < r.end(); ++i) {
            const int32_t start = s.faceCornerStart[i];
            const int32_t count = s.faceCornerStart[i + 1] - start;
            const auto face = static_cast<int32_t>(i);
            s.faceCluster[i] = face;
            s.clusterFaces[i] = face;
            setFaceAloneCluster(s.clusters[i], face, start, count);
            s.boundaryLoops[i] = {start, count};
            for (int32_t j = start; j < start + count; ++j) {
                const auto k = static_cast<size_t>(j);
                s.cornerFlags[k] = kBoundary | kTaken;
                s.boundaryCorners[k] = j;
                s.frontSrcPoints[k] = s.cornerPoint[k];
                s.cornerFrontPoint[k] = j;
            }
        }
    });
}

}  // namespace

bool isLoneClusterInCornerOrder(const CookScratch& s) {
    return s.clusters.size() == 1 && static_cast<size_t>(s.clusters[0].faceCount) == s.facePrims.size();
}

void buildClusters(const Detail& input, bool splitComponents, CookScratch& s) {
    if (buildCorners(input, s, !splitComponents)) {
        buildSimpleFaceClusters(s);
        s.faceNormalSum = s.facePrims.size() == 1 ? sumFaceNormals(s) : Vec3d{};
        return;
    }
    // The serial sum runs beside the parallel passes that find the clusters.
    tbb::parallel_invoke([&] { s.faceNormalSum = sumFaceNormals(s); },
                         [&] {
                             ensureEdgeChains(input, s);
                             clusterFaces(splitComponents, s);
                         });
    listFaces(s);
    flagBoundaries(s);
    traceLoops(s);
    numberFrontPoints(input, s);
}

}  // namespace zv::geo::extrude
