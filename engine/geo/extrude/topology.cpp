/*
 * Plans the topology of a face extrusion and writes its kept and front primitives. planFaceOutput
 * computes loop offsets, arc fractions and point use, then the counts, and reports whether the
 * output stays within the element limit. Only after that can writeKeptAndFront size the output and
 * fill it, kept primitives first and front primitives next, since both read the indices and
 * offsets from the plan. The order of points and primitives set here is also the one that the side
 * quads build on. Parallel passes write separate elements or add up integers, so the result does
 * not depend on how the work is split.
 */
#include "geo/extrude/topology.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>
#include <tbb/parallel_scan.h>

#include "core/page_attribute.h"
#include "geo/extrude/clusters.h"
#include "geo/extrude/output_reset.h"
#include "geo/extrude/parallel_fill.h"
#include "geo/extrude/positions.h"

namespace zv::geo::extrude {

namespace {

// A point's use is the union of these bits. A point whose only bit is kSelectedUse disappears when
// the back is not output.
constexpr uint8_t kSelectedUse = 1;
constexpr uint8_t kOtherUse = 2;
constexpr uint8_t kSideUse = 4;
// 536,870,912 elements, low enough for element indices to fit the int32_t lists.
constexpr int64_t kElementLimit = int64_t{1} << 29;
// Running totals stop growing here: far beyond the limit, far below overflow.
constexpr int64_t kSaturation = int64_t{1} << 62;

// Compares against the room left instead of adding first, so the test cannot overflow. Both
// arguments must be non-negative and a at most kSaturation.
int64_t saturatingAdd(int64_t a, int64_t b) {
    return b >= kSaturation - a ? kSaturation : a + b;
}

// Divides to see whether the product would pass the cap. The test for zero guards that division.
int64_t saturatingProduct(int64_t a, int64_t b) {
    return a != 0 && b > kSaturation / a ? kSaturation : a * b;
}

// Whether the faces are every primitive of the input: the face list is
// ascending, so face i is then primitive i and the corner tables are the
// input's vertices in order.
bool facesAreEveryPrimitive(const Detail& input, const CookScratch& s) {
    // Comparing sizes is enough, because an ascending list without repeats that is as long as the
    // input must name each primitive once.
    return static_cast<int64_t>(s.facePrims.size()) == input.primitiveCount();
}

// rings counts the points on inner rings, not the rings themselves.
struct LoopTotals {
    int64_t rings = 0;
    int64_t quads = 0;
};

LoopTotals saturatingAdd(const LoopTotals& a, const LoopTotals& b) {
    return {saturatingAdd(a.rings, b.rings), saturatingAdd(a.quads, b.quads)};
}

// Ring points and side quads before each loop. Each block of clusters sums
// its own loops from zero in one parallel pass over the clusters, then adds
// the totals of the blocks before it: saturating sums of non-negative
// counts are associative, so the blocks do not change them.
void loopOffsets(const FaceSettings& fs, CookScratch& s) {
    const size_t loops = s.boundaryLoops.size();
    // The extra last entry holds the total, so loop l spans the entries l and l + 1 and searches
    // have an upper end.
    s.loopRingStart.resize(loops + 1);
    s.loopQuadStart.resize(loops + 1);
    s.loopCluster.resize(loops);
    struct Block {
        LoopTotals sum;
        size_t firstLoop = 0;
        size_t endLoop = 0;
    };
    constexpr size_t kBlockClusters = 1024;
    const size_t clusters = s.clusters.size();
    // Rounded up: 2500 clusters make 3 blocks.
    TrackedVector<Block> blocks((clusters + kBlockClusters - 1) / kBlockClusters);
    tbb::parallel_for(size_t{0}, blocks.size(), [&](size_t b) {
        Block& block = blocks[b];
        const size_t first = b * kBlockClusters;
        const size_t end = std::min(clusters, first + kBlockClusters);
        // Starts at the far end for the minimum below. A block without loops keeps firstLoop =
        // loops and endLoop = 0, so the second pass skips it.
        block.firstLoop = loops;
        for (size_t ci = first; ci < end; ++ci) {
            const Cluster& c = s.clusters[ci];
            for (int32_t l = c.firstLoop; l < c.firstLoop + c.loopCount; ++l) {
                const auto li = static_cast<size_t>(l);
                s.loopCluster[li] = static_cast<int32_t>(ci);
                // The offset within the block only. The second pass adds what comes before the
                // block.
                s.loopRingStart[li] = block.sum.rings;
                s.loopQuadStart[li] = block.sum.quads;
                // Without sides, all offsets stay zero, and so do the ring point and side quad
                // totals.
                if (fs.outputSide) {
                    const int64_t n = s.boundaryLoops[li].count;
                    // With 3 divisions, a loop of 5 corners has 2 inner rings, or 10 points, and 3
                    // rows, or 15 quads. With 1 division it has no ring points.
                    block.sum = saturatingAdd(block.sum, {saturatingProduct(int64_t{c.divisions} - 1, n),
                                                          saturatingProduct(c.divisions, n)});
                }
                // The second pass shifts the whole span from firstLoop to endLoop, so the loops of
                // one block must be adjacent and ascending.
                block.firstLoop = std::min(block.firstLoop, li);
                block.endLoop = li + 1;
            }
        }
    });
    LoopTotals before;
    // Turns each block's own sum into the sum of the blocks before it. This runs serially, since
    // each step needs the last.
    for (Block& block : blocks) {
        const LoopTotals own = block.sum;
        block.sum = before;
        before = saturatingAdd(before, own);
    }
    // Block 0 has nothing before it and is already right. The max keeps the range from ending
    // before its start when there are no blocks.
    tbb::parallel_for(size_t{1}, std::max<size_t>(blocks.size(), 1), [&](size_t b) {
        const Block& block = blocks[b];
        for (size_t li = block.firstLoop; li < block.endLoop; ++li) {
            s.loopRingStart[li] = saturatingAdd(block.sum.rings, s.loopRingStart[li]);
            s.loopQuadStart[li] = saturatingAdd(block.sum.quads, s.loopQuadStart[li]);
        }
    });
    s.loopRingStart[loops] = before.rings;
    s.loopQuadStart[loops] = before.quads;
}

// With side texture attributes, for every boundary corner its arc-length
// fraction around its loop on the source and on the placed front.
void arcFractions(const Detail& input, CookScratch& s) {
    if (s.uvAttribs.empty()) {
        return;
    }
    const Positions P(input);
    s.baseArcFractions.resize(s.boundaryCorners.size());
    s.frontArcFractions.resize(s.boundaryCorners.size());
    // Two lengths per loop: the source length at 2 * l and the front length at 2 * l + 1.
    s.loopLengths.assign(2 * s.boundaryLoops.size(), 0.0);
    for (size_t l = 0; l < s.boundaryLoops.size(); ++l) {
        const BoundaryLoop loop = s.boundaryLoops[l];
        double s0 = 0.0;
        double s1 = 0.0;
        for (int32_t i = 0; i < loop.count; ++i) {
            const auto at = static_cast<size_t>(loop.first + i);
            const auto h = static_cast<size_t>(s.boundaryCorners[at]);
            // The last corner pairs with the first, so the closing edge counts towards the length.
            const auto hn = static_cast<size_t>(
                s.boundaryCorners[static_cast<size_t>(loop.first + (i + 1) % loop.count)]);
            // Stored before the edge is added, so corner 0 starts at 0 and no corner reaches the
            // full length. Edges of 1, 2 and 1 give distances 0, 1 and 3, and later the fractions
            // 0, 0.25 and 0.75.
            s.baseArcFractions[at] = static_cast<float>(s0);
            s.frontArcFractions[at] = static_cast<float>(s1);
            s0 += math::length(P[s.cornerPoint[hn]] - P[s.cornerPoint[h]]);
            s1 += math::length(s.frontPositions[static_cast<size_t>(s.cornerFrontPoint[hn])] -
                               s.frontPositions[static_cast<size_t>(s.cornerFrontPoint[h])]);
        }
        // A second pass is needed because the length is known only once the loop has been walked.
        // A loop of zero length gets zero fractions instead of a division by zero.
        for (int32_t i = 0; i < loop.count; ++i) {
            const auto at = static_cast<size_t>(loop.first + i);
            s.baseArcFractions[at] = s0 > 0 ? static_cast<float>(double{s.baseArcFractions[at]} / s0) : 0.0f;
            s.frontArcFractions[at] =
                s1 > 0 ? static_cast<float>(double{s.frontArcFractions[at]} / s1) : 0.0f;
        }
        s.loopLengths[2 * l] = s0;
        s.loopLengths[2 * l + 1] = s1;
    }
}

void markPointUse(const Detail& input, const FaceSettings& fs, CookScratch& s) {
    assignInParallel(s.pointUse, static_cast<size_t>(input.pointCount()), uint8_t{0});
    uint8_t* use = s.pointUse.data();
    // Bits are only ever added, so their order does not matter.
    const auto mark = [use](int64_t point, uint8_t bit) {
        // Primitives on different threads can share a point, so the bit is set atomically. The
        // load before it saves a write to a shared cache line when the bit is already there.
        std::atomic_ref<uint8_t> u(use[point]);
        if (!(u.load(std::memory_order_relaxed) & bit)) {
            u.fetch_or(bit, std::memory_order_relaxed);
        }
    };
    // With each primitive selected there can be no kOtherUse, and the corner table already lists
    // the points.
    if (facesAreEveryPrimitive(input, s)) {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, s.cornerPoint.size(), 4096),
                          [&](const tbb::blocked_range<size_t>& r) {
                              for (size_t j = r.begin(); j < r.end(); ++j) {
                                  mark(s.cornerPoint[j], kSelectedUse);
                              }
                          });
    } else {
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, input.primitiveCount(), 1024),
                          [&](const tbb::blocked_range<int64_t>& r) {
                              for (int64_t p = r.begin(); p < r.end(); ++p) {
                                  const uint8_t bit =
                                      s.selectedMask[static_cast<size_t>(p)] ? kSelectedUse : kOtherUse;
                                  const PrimitiveInfo info = input.primitiveInfo(p);
                                  for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                                      mark(input.vertexPoint.get(v, 0), bit);
                                  }
                              }
                          });
    }
    // The first row of side quads stands on the source boundary points, so they must survive even
    // when no kept primitive uses them.
    if (fs.outputSide) {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, s.boundaryCorners.size(), 4096),
                          [&](const tbb::blocked_range<size_t>& r) {
                              for (size_t i = r.begin(); i < r.end(); ++i) {
                                  mark(s.cornerPoint[static_cast<size_t>(s.boundaryCorners[i])], kSideUse);
                              }
                          });
    }
    const auto kept = [&](size_t p) {
        // Points that no primitive uses have the value 0 and are kept as well. Without the back, a
        // use of 1 is dropped, while 3 (also used by an unselected primitive) and 5 (also used by
        // a side) stay.
        return fs.outputBack || s.pointUse[p] != kSelectedUse;
    };
    // keptPoints is sized for every point, then cut to those kept.
    s.pointNewIndex.resize(s.pointUse.size());
    s.keptPoints.resize(s.pointUse.size());
    const int64_t keptCount = runningOffsets(
        s.pointUse.size(), [&](size_t p) { return int64_t{kept(p)}; },
        [&](size_t p, int64_t at) {
            const bool keep = kept(p);
            // Dropped points get -1. Kept ones are numbered in input order, which makes keptPoints
            // the inverse of this table.
            s.pointNewIndex[p] = keep ? static_cast<int32_t>(at) : -1;
            if (keep) {
                s.keptPoints[static_cast<size_t>(at)] = static_cast<int32_t>(p);
            }
        });
    s.keptPoints.resize(static_cast<size_t>(keptCount));
}

// The kept primitives in input order, selected ones (the back faces) with
// their vertices reversed after the first: their sources and first vertices
// by one scan over the input, then records and vertex points page by page.
void writeKept(Detail& output, const Detail& input, const FaceSettings& fs, CookScratch& s,
               const FaceExtrudeCounts& counts) {
    // Must be the same choice as in keptTotals, or the lists would not match the counts they were
    // sized from.
    const auto kept = [&](int64_t p) {
        return fs.outputBack || !s.selectedMask[static_cast<size_t>(p)];
    };
    struct Totals {
        int64_t prims = 0;
        int64_t vertices = 0;
    };
    const auto keptPrims = static_cast<size_t>(counts.keptPrims);
    // One entry more than the primitives, so a vertex count is the difference of two neighbours.
    s.keptVertexStart.resize(keptPrims + 1);
    // Every primitive a face, all kept: kept primitive k is face k.
    const bool faceOrder = facesAreEveryPrimitive(input, s);
    if (faceOrder) {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, keptPrims, 4096),
                          [&](const tbb::blocked_range<size_t>& r) {
                              for (size_t k = r.begin(); k < r.end(); ++k) {
                                  s.primSrc[k] = static_cast<int32_t>(k);
                                  // Kept vertices begin at 0 and follow the face corners, so the
                                  // corner offsets serve unchanged.
                                  s.keptVertexStart[k] = s.faceCornerStart[k];
                              }
                          });
    } else {
        // Sums of integers: the split of the scan does not change them.
        tbb::parallel_scan(
            tbb::blocked_range<int64_t>(0, input.primitiveCount(), 4096), Totals{},
            [&](const tbb::blocked_range<int64_t>& r, Totals sum, bool final) {
                for (int64_t p = r.begin(); p < r.end(); ++p) {
                    if (!kept(p)) {
                        continue;
                    }
                    // On the first pass of the scan the sum may not yet include the ranges before
                    // this one. Only the final pass has true positions to write to.
                    if (final) {
                        s.primSrc[static_cast<size_t>(sum.prims)] = static_cast<int32_t>(p);
                        s.keptVertexStart[static_cast<size_t>(sum.prims)] = sum.vertices;
                    }
                    ++sum.prims;
                    sum.vertices += input.primitiveInfo(p).vertexCount;
                }
                return sum;
            },
            [](const Totals& a, const Totals& b) {
                return Totals{a.prims + b.prims, a.vertices + b.vertices};
            });
    }
    // The closing entry ends the last primitive and stops the forward walks below.
    s.keptVertexStart[keptPrims] = counts.keptVertices;
    const int64_t primEnd = counts.keptPrims;
    const int64_t vertexEnd = counts.keptVertices;
    // The first vertex page at or after the first vertex of kept primitive k.
    const auto vertexPageAt = [&](int64_t k) {
        // Rounds up to a page start and leaves a value that is already one unchanged.
        return (s.keptVertexStart[static_cast<size_t>(k)] + kPageMask) & ~kPageMask;
    };
    // Each task takes its pages of kept primitives and the vertex pages that
    // start within their vertices.
    parallelForPages(primEnd, [&](int64_t first, int64_t last) {
        output.primStart.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t k = b; k < e; ++k) {
                // A vertex or primitive index masked by kPageMask is its place within its page.
                values[k & kPageMask] = s.keptVertexStart[static_cast<size_t>(k)];
            }
        });
        output.primVertexCount.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t k = b; k < e; ++k) {
                values[k & kPageMask] =
                    s.keptVertexStart[static_cast<size_t>(k) + 1] - s.keptVertexStart[static_cast<size_t>(k)];
            }
        });
        output.primClosed.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t k = b; k < e; ++k) {
                // The closed state comes from the input primitive, reduced to 0 or 1.
                values[k & kPageMask] =
                    input.primClosed.get(s.primSrc[static_cast<size_t>(k)], 0) != 0 ? 1 : 0;
            }
        });
        // Neighbouring tasks round the same primitive start in the same way, so their ranges meet
        // and a vertex page has one writer. Rounding up can pass the last vertex, hence the min.
        const int64_t vertexFirst = first == 0 ? 0 : vertexPageAt(first);
        const int64_t vertexLast = last == primEnd ? vertexEnd : std::min(vertexPageAt(last), vertexEnd);
        // All vertices of this task may lie in a page that began in an earlier task, which then
        // writes them.
        if (vertexFirst >= vertexLast) {
            return;
        }
        // The primitive of the first vertex, then primitive by primitive.
        auto k = static_cast<size_t>(
            std::upper_bound(s.keptVertexStart.begin(), s.keptVertexStart.end(), vertexFirst) -
            s.keptVertexStart.begin() - 1);
        // This path can index the corner tables directly, since kept vertex offsets equal face
        // corner offsets here.
        if (faceOrder) {
            // The back face's vertices from its corners: the first, then the
            // others from the last.
            output.vertexPoint.writePageRange(
                vertexFirst, vertexLast, [&](int64_t b, int64_t e, long long* values) {
                    for (int64_t v = b; v < e; ++v) {
                        // k carries over from page to page and only moves forward, so the pages
                        // have to come in ascending order. Primitives without vertices are stepped
                        // over.
                        while (v >= s.keptVertexStart[k + 1]) {
                            ++k;
                        }
                        const int64_t start = s.keptVertexStart[k];
                        const int64_t i = v - start;
                        // Keeping the first vertex and taking the rest from the back flips the
                        // winding. A face with corners 8 to 11 is written as 8, 11, 10, 9.
                        const auto j = static_cast<size_t>(i > 0 ? s.keptVertexStart[k + 1] - i : start);
                        values[v & kPageMask] = s.pointNewIndex[static_cast<size_t>(s.cornerPoint[j])];
                        // Recorded in the same pass so that attribute transfer later finds the
                        // input vertex in its reversed place.
                        s.vertexSrc[static_cast<size_t>(v)] = s.cornerVertex[j];
                    }
                });
            return;
        }
        // The record of primitive k, read again only when k moves on.
        PrimitiveInfo info = input.primitiveInfo(s.primSrc[k]);
        output.vertexPoint.writePageRange(
            vertexFirst, vertexLast, [&](int64_t b, int64_t e, long long* values) {
                for (int64_t v = b; v < e; ++v) {
                    if (v >= s.keptVertexStart[k + 1]) {
                        while (v >= s.keptVertexStart[k + 1]) {
                            ++k;
                        }
                        info = input.primitiveInfo(s.primSrc[k]);
                    }
                    const int32_t p = s.primSrc[k];
                    const int64_t i = v - s.keptVertexStart[k];
                    // Unselected primitives keep their order. In a selected one, only the vertices
                    // after the first are mirrored, as in the other path.
                    const bool reversed = s.selectedMask[static_cast<size_t>(p)] && i > 0;
                    const int64_t from = info.start + (reversed ? info.vertexCount - i : i);
                    // The new index is not -1 here: with the back output, each point is kept, and
                    // otherwise the primitive is unselected and has marked its points with
                    // kOtherUse.
                    values[v & kPageMask] =
                        s.pointNewIndex[static_cast<size_t>(input.vertexPoint.get(from, 0))];
                    s.vertexSrc[static_cast<size_t>(v)] = static_cast<int32_t>(from);
                }
            });
    });
}

// The front primitives, one per face in cluster order, and their vertices,
// written page by page.
void writeFront(Detail& output, CookScratch& s, const FaceExtrudeCounts& counts) {
    const int64_t firstPrim = counts.keptPrims;
    const int64_t firstVertex = counts.keptVertices;
    const auto faces = static_cast<size_t>(counts.frontPrims);
    s.frontVertexStart.resize(faces + 1);
    // Faces alone or all in one cluster come in face order: front vertex v
    // is then corner v - firstVertex.
    const bool faceOrder = s.clusters.size() == faces || isLoneClusterInCornerOrder(s);
    if (faceOrder) {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, faces + 1, 4096),
                          [&](const tbb::blocked_range<size_t>& r) {
                              for (size_t k = r.begin(); k < r.end(); ++k) {
                                  // Front vertices follow the kept ones, so the corner offsets are
                                  // shifted by their number.
                                  s.frontVertexStart[k] = firstVertex + s.faceCornerStart[k];
                              }
                          });
    } else {
        // The running sums start at zero, so firstVertex is added both to each start and to the
        // closing total.
        s.frontVertexStart[faces] =
            runningOffsets(
                faces,
                [&](size_t k) {
                    const auto face = static_cast<size_t>(s.clusterFaces[k]);
                    return int64_t{s.faceCornerStart[face + 1] - s.faceCornerStart[face]};
                },
                [&](size_t k, int64_t at) { s.frontVertexStart[k] = firstVertex + at; }) +
            firstVertex;
    }
    const auto cornerCount = [&](size_t k) {
        // Works for both ways of filling frontVertexStart, since each includes the closing entry.
        return static_cast<int32_t>(s.frontVertexStart[k + 1] - s.frontVertexStart[k]);
    };
    const int64_t primEnd = firstPrim + counts.frontPrims;
    const int64_t vertexEnd = counts.keptAndFrontVertices();
    // The first vertex page at or after the first vertex of front primitive p.
    const auto vertexPageAt = [&](int64_t p) {
        return (s.frontVertexStart[static_cast<size_t>(p - firstPrim)] + kPageMask) & ~kPageMask;
    };
    // Each task takes its pages of front primitives and the vertex pages that
    // start within their vertices; the first task also the page cut by the
    // first front vertex.
    parallelForPages(primEnd, [&](int64_t first, int64_t last) {
        // Pages before firstPrim hold kept primitives. The page that holds firstPrim may contain
        // both kinds, and only its front part is written here.
        first = std::max(first, firstPrim);
        if (first >= last) {
            return;
        }
        output.primStart.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t p = b; p < e; ++p) {
                values[p & kPageMask] = s.frontVertexStart[static_cast<size_t>(p - firstPrim)];
            }
        });
        output.primVertexCount.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t p = b; p < e; ++p) {
                values[p & kPageMask] = cornerCount(static_cast<size_t>(p - firstPrim));
            }
        });
        output.primClosed.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            // Front faces are written as closed polygons whatever the flag of their source.
            std::fill(values + (b & kPageMask), values + (b & kPageMask) + (e - b), 1);
        });
        for (int64_t p = first; p < last; ++p) {
            const auto k = static_cast<size_t>(p - firstPrim);
            // Goes through clusterFaces because front primitives follow cluster order, while
            // facePrims is indexed by face.
            s.primSrc[static_cast<size_t>(p)] = s.facePrims[static_cast<size_t>(s.clusterFaces[k])];
        }
        // The same split as in writeKept, except that the first task starts at firstVertex, which
        // may lie in the middle of a page.
        const int64_t vertexFirst = first == firstPrim ? firstVertex : vertexPageAt(first);
        const int64_t vertexLast = last == primEnd ? vertexEnd : std::min(vertexPageAt(last), vertexEnd);
        if (vertexFirst >= vertexLast) {
            return;
        }
        if (faceOrder) {
            output.vertexPoint.writePageRange(
                vertexFirst, vertexLast, [&](int64_t b, int64_t e, long long* values) {
                    for (int64_t v = b; v < e; ++v) {
                        // Cluster order equals face order here, so no search for the owning face
                        // is needed.
                        const auto j = static_cast<size_t>(v - firstVertex);
                        values[v & kPageMask] = counts.keptPoints + s.cornerFrontPoint[j];
                        s.vertexSrc[static_cast<size_t>(v)] = s.cornerVertex[j];
                    }
                });
            return;
        }
        // The face of the first vertex, then face by face.
        auto k = static_cast<size_t>(
            std::upper_bound(s.frontVertexStart.begin(), s.frontVertexStart.end(), vertexFirst) -
            s.frontVertexStart.begin() - 1);
        output.vertexPoint.writePageRange(
            vertexFirst, vertexLast, [&](int64_t b, int64_t e, long long* values) {
                for (int64_t v = b; v < e; ++v) {
                    // Moves on to the face that holds v. As in writeKept, k relies on ascending
                    // vertices across the pages of one task.
                    while (v >= s.frontVertexStart[k + 1]) {
                        ++k;
                    }
                    const auto face = static_cast<size_t>(s.clusterFaces[k]);
                    // Corners are taken in their own order, unlike the reversed back faces, so
                    // front and back face opposite ways. If a face's corners start at 40 and its
                    // front vertices at 100, vertex 102 is corner 42.
                    const auto j = static_cast<size_t>(s.faceCornerStart[face] + (v - s.frontVertexStart[k]));
                    // Front points come directly after the kept points in the output.
                    values[v & kPageMask] = counts.keptPoints + s.cornerFrontPoint[j];
                    s.vertexSrc[static_cast<size_t>(v)] = s.cornerVertex[j];
                }
            });
    });
}

// The kept primitives and their vertices.
std::pair<int64_t, int64_t> keptTotals(const Detail& input, const FaceSettings& fs, const CookScratch& s) {
    // No scan is needed when each primitive is a face: the last corner offset is already the
    // number of vertices.
    if (facesAreEveryPrimitive(input, s)) {
        // The back faces are all or none of the primitives.
        return fs.outputBack ? std::pair<int64_t, int64_t>{input.primitiveCount(), s.faceCornerStart.back()}
                             : std::pair<int64_t, int64_t>{};
    }
    using Range = tbb::blocked_range<int64_t>;
    // Sums of integers: the split does not change them.
    return tbb::parallel_reduce(
        Range(0, input.primitiveCount(), 4096), std::pair<int64_t, int64_t>{},
        [&](const Range& r, std::pair<int64_t, int64_t> sum) {
            for (int64_t p = r.begin(); p < r.end(); ++p) {
                // The same condition as in writeKept, which writes as many primitives and vertices
                // as are counted here.
                if (fs.outputBack || !s.selectedMask[static_cast<size_t>(p)]) {
                    ++sum.first;
                    sum.second += input.primitiveInfo(p).vertexCount;
                }
            }
            return sum;
        },
        [](const std::pair<int64_t, int64_t>& a, const std::pair<int64_t, int64_t>& b) {
            return std::pair<int64_t, int64_t>{a.first + b.first, a.second + b.second};
        });
}

}  // namespace

bool planFaceOutput(const Detail& input, const FaceSettings& fs, CookScratch& s, FaceExtrudeCounts& counts) {
    // Has to run before the counts are read, because its closing offsets are the ring point and
    // side quad totals.
    loopOffsets(fs, s);
    arcFractions(input, s);
    // Fills keptPoints, whose size is read below, and needs the boundary corners to protect the
    // points under the sides.
    markPointUse(input, fs, s);
    counts = FaceExtrudeCounts{};
    counts.keptPoints = static_cast<int64_t>(s.keptPoints.size());
    // Sides need the front points for their last row even when no front primitives are output.
    counts.frontPoints = fs.outputFront || fs.outputSide ? static_cast<int64_t>(s.frontSrcPoints.size()) : 0;
    counts.ringPoints = s.loopRingStart.back();
    counts.sideQuads = s.loopQuadStart.back();
    const std::pair<int64_t, int64_t> kept = keptTotals(input, fs, s);
    counts.keptPrims = kept.first;
    counts.keptVertices = kept.second;
    if (fs.outputFront) {
        counts.frontPrims = static_cast<int64_t>(s.facePrims.size());
        counts.frontVertices = s.faceCornerStart.back();
    }
    // The first sum is of two list sizes and stays small. Ring points may already be saturated, so
    // they are added with the cap.
    const int64_t points = saturatingAdd(counts.keptPoints + counts.frontPoints, counts.ringPoints);
    // Each side quad brings four vertices of its own, and the product is capped before it can
    // overflow.
    const int64_t vertices =
        saturatingAdd(counts.keptAndFrontVertices(), saturatingProduct(4, counts.sideQuads));
    const int64_t primitives = saturatingAdd(counts.keptAndFrontPrims(), counts.sideQuads);
    // A saturated total is far above the limit and fails here too. On false the counts are filled
    // in but too large to build, so the output must not be written from them.
    return points < kElementLimit && vertices < kElementLimit && primitives < kElementLimit;
}

void writeKeptAndFront(Detail& output, const Detail& input, const FaceSettings& fs, CookScratch& s,
                       const FaceExtrudeCounts& counts) {
    retireStaleOutputData(output, input);
    // The sizes cover the side quads as well, since wireSideFaces later writes into its ranges
    // without resizing.
    output.setPointCount(counts.points());
    output.setVertexAndPrimitiveCounts(counts.vertices(), counts.primitives());
    output.clearCurves();
    // Sized before the parallel passes, which store by index. They cover only kept and front
    // elements, because ElementSources computes the sources of side elements.
    s.vertexSrc.resize(static_cast<size_t>(counts.keptAndFrontVertices()));
    s.primSrc.resize(static_cast<size_t>(counts.keptAndFrontPrims()));
    // With nothing kept, the vertex search in writeKept would have no primitive to start from.
    if (counts.keptPrims > 0) {
        writeKept(output, input, fs, s, counts);
    }
    // Runs after writeKept has finished, since the two may write different parts of the same page.
    if (fs.outputFront) {
        writeFront(output, s, counts);
    }
}

}  // namespace zv::geo::extrude
