/*
 * Writes the bevel's polygons into the scratch's output tables: the input primitives with their
 * bevelled corners replaced by fillet samples, and the strips of quads along the bevelled edges.
 * startOutputPolygons has to come first, as it empties the tables and decides which sources are
 * recorded. Where polygon sizes can be counted beforehand, the tables are sized and filled in
 * parallel; otherwise polygons are gathered in pending and appended one at a time by emitPolygon.
 * Both routes emit in the same order and first ask for the samples serially.
 */
#include "geo/bevel/bevel_polygons.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "core/cook_stop_work.h"
#include "geo/bevel/bevel_block_scan.h"
#include "geo/bevel/bevel_texture.h"

namespace zv::geo::bevel {

namespace {

// Bounds the walk round a corner: if the outgoing offset point isn't met within 64 steps, the walk
// stops and the closing vertex is still written.
constexpr int32_t kMaxWalk = 64;

bool hasVertexData(const Detail& in) {
    const auto vertex = static_cast<size_t>(AttributeOwner::Vertex);
    return !in.attributeSets[vertex].live.empty() || !in.groupTables[vertex].live.empty();
}

bool pinnedSpan(const BevelScratch& s, int32_t k) {
    return s.offsetPointPinned[static_cast<size_t>(k)] ||
           s.offsetPointPinned[static_cast<size_t>(followingOffsetPoint(s, k))];
}

// Calls take with the vertices that replace corner v: the samples of every
// span walked from its incoming offset point, then its outgoing one.
template <class Take>
void rebuildCorner(const FilletContext& f, int32_t v, const Take& take) {
    BevelScratch& s = f.s;
    const int32_t k0 = s.halfEdgeInOffsetPoint[static_cast<size_t>(v)];
    const int32_t k1 = s.halfEdgeOutOffsetPoint[static_cast<size_t>(v)];
    if (k0 != k1) {
        int32_t k = k0;
        for (int32_t walked = 0; k != k1 && walked < kMaxWalk; ++walked) {
            // A span leaves out its last sample, since the next span or the final take supplies
            // that point. One unpinned span with 4 divisions gives 4 + 1 = 5 vertices, two give 9,
            // and a single pinned span gives 2.
            const int32_t samples = pinnedSpan(s, k) ? 1 : f.divisions;
            for (int32_t i = 0; i < samples; ++i) {
                take(PendingVertex{samplePoint(f, k, i), v, -1, -1, -1, -1, 0, kOffsetSample});
            }
            k = followingOffsetPoint(s, k);
        }
    }
    take(PendingVertex{s.offsetPointOutput[static_cast<size_t>(k1)], v, -1, -1, -1, -1, 0, kOffsetSample});
}

bool isRebuilt(const Detail& in, int64_t prim, const PrimitiveInfo& info) {
    return info.closed && info.vertexCount > 2 && in.primitiveKind(prim) == 0;
}

// Calls take with every vertex of prim's output polygon in order.
template <class Take>
void forEachRebuiltVertex(const FilletContext& f, int64_t prim, const Take& take) {
    const BevelScratch& s = f.s;
    const PrimitiveInfo info = f.in.primitiveInfo(prim);
    const bool rebuilt = isRebuilt(f.in, prim, info);
    for (int32_t k = 0; k < info.vertexCount; ++k) {
        const auto v = static_cast<int32_t>(info.start + k);
        if (rebuilt && s.halfEdgeSector[static_cast<size_t>(v)] >= 0) {
            rebuildCorner(f, v, take);
        } else {
            // The point of a vertex without a sector has an output index here, because keepPoints
            // keeps the point of every such vertex.
            const int64_t point = f.in.vertexPoint.get(v, 0);
            take(PendingVertex{s.pointOutput[static_cast<size_t>(point)], v, -1, -1, -1, -1, 0,
                               kCopiedCorner});
        }
    }
}

// Without texture sources every primitive gives one polygon of a known size,
// so the polygons are written in parallel once a serial pass has made their
// samples in emitting order.
void placeRebuiltPolygons(const FilletContext& f) {
    BevelScratch& s = f.s;
    const auto prims = static_cast<size_t>(f.in.primitiveCount());
    const auto skip = [](const PendingVertex&) {
    };
    // Has to run before count, which asks for the same samples again. With one division a rebuilt
    // corner asks only for sample 0 of its spans, and the pass is left out.
    if (f.divisions > 1) {
        for (size_t prim = 0; prim < prims; ++prim) {
            checkStretch(f.stop, static_cast<int64_t>(prim));
            forEachRebuiltVertex(f, static_cast<int64_t>(prim), skip);
        }
    }
    const auto count = [&](size_t prim) {
        int64_t n = 0;
        forEachRebuiltVertex(f, static_cast<int64_t>(prim), [&](const PendingVertex&) { ++n; });
        return n;
    };
    const size_t firstPolygon = s.outputPolygons.size();
    const size_t firstVertex = s.vertexPoint.size();
    const auto vertices = static_cast<size_t>(sumBlocks(prims, s.rebuildBlockSums, count));
    s.outputPolygons.resize(firstPolygon + prims);
    s.vertexPoint.resize(firstVertex + vertices);
    if (s.needVertexSources) {
        s.vertexSources.resize(s.vertexPoint.size());
    }
    placeBlocks(prims, s.rebuildBlockSums, count, [&](size_t prim, int64_t before) {
        // Here before is the number of vertices in earlier primitives: polygons of 4, 8 and 5
        // vertices start 0, 4 and 12 past firstVertex, so their slots don't overlap.
        size_t v = firstVertex + static_cast<size_t>(before);
        const size_t start = v;
        forEachRebuiltVertex(f, static_cast<int64_t>(prim), [&](const PendingVertex& p) {
            s.vertexPoint[v] = p.point;
            if (s.needVertexSources) {
                s.vertexSources[v] = {p.vertexA, p.vertexB, p.t, p.kind};
            }
            ++v;
        });
        const PrimitiveInfo info = f.in.primitiveInfo(static_cast<int64_t>(prim));
        s.outputPolygons[firstPolygon + prim] = {
            static_cast<int32_t>(prim), static_cast<int32_t>(start), static_cast<int32_t>(v - start),
            isRebuilt(f.in, static_cast<int64_t>(prim), info) ? kRebuilt : kCopied};
    });
}

// The four vertices of quad a of the strip along h's edge, and its source
// primitive.
int32_t edgeQuadVertices(const FilletContext& f, int32_t h, int32_t a, PendingVertex* out) {
    BevelScratch& s = f.s;
    const int32_t n = f.divisions;
    const auto next = [&](int32_t e) {
        return s.nextHalfEdge[static_cast<size_t>(e)];
    };
    const int32_t ht = s.twinHalfEdge[static_cast<size_t>(h)];
    const int32_t o1 = s.halfEdgeOutOffsetPoint[static_cast<size_t>(h)];
    const int32_t o2 = s.halfEdgeOutOffsetPoint[static_cast<size_t>(ht)];
    const int32_t o1n = followingOffsetPoint(s, o1);
    const int32_t o2n = followingOffsetPoint(s, o2);
    // The middle quad of an odd count has 2 * a = n - 1, so it falls in the first half and takes
    // h's primitive as its source.
    const bool firstHalf = 2 * a < n;
    // Row 0 of the strip lies on h's side and row n on its twin's. The fillet at o2 runs the
    // opposite way to the one at o1, so a row is sample step of o1 but n - step of o2. With n = 4
    // and a = 1 the vertices are sample 3 of o2, 1 and 2 of o1, then 2 of o2.
    for (const auto& [step, onO1] : {std::pair{a, false}, {a, true}, {a + 1, true}, {a + 1, false}}) {
        PendingVertex p{onO1 ? samplePoint(f, o1, step) : samplePoint(f, o2, n - step)};
        // Measured from the side of the returned primitive, where vertexA lies, towards vertexB
        // across the edge. With n = 4 and a = 1 it is 0.25 on row 1 and 0.5 on row 2.
        p.t = static_cast<float>(firstHalf ? step : n - step) / static_cast<float>(n);
        p.kind = kFilletVertex;
        if (firstHalf && onO1) {
            p.vertexA = h, p.vertexB = next(ht), p.vertexC = next(h), p.offsetA = o1, p.offsetB = o1n;
        } else if (firstHalf) {
            p.vertexA = next(h), p.vertexB = ht, p.vertexC = h, p.offsetA = o2n, p.offsetB = o2;
        } else if (onO1) {
            p.vertexA = next(ht), p.vertexB = h, p.vertexC = ht, p.offsetA = o1n, p.offsetB = o1;
        } else {
            p.vertexA = ht, p.vertexB = next(h), p.vertexC = next(ht), p.offsetA = o2, p.offsetB = o2n;
        }
        *out++ = p;
    }
    return s.halfEdgePrim[static_cast<size_t>(firstHalf ? h : ht)];
}

void edgeQuad(const FilletContext& f, int32_t h, int32_t a) {
    BevelScratch& s = f.s;
    s.pending.resize(4);
    const int32_t prim = edgeQuadVertices(f, h, a, s.pending.data());
    emitPolygon(f, prim, kEdgeFillet);
}

// The strip quads in emitting order: quads 0 .. n / 2 - 1 of every loop
// half-edge, then the middle quad of every loop edge when n is odd.
class StripQuads {
public:
    // With 5 divisions, 6 loop half-edges and 3 loop edges, count is 6 * 2 + 3 = 15. Index 7 is
    // then quad 1 of loop half-edge 3, and index 13 the middle quad of loop edge 1.
    explicit StripQuads(const FilletContext& f)
        : s_(f.s),
          half_(f.divisions / 2),
          halfQuads_(f.divisions > 1 ? s_.loopHalfEdges.size() * half_ : 0),
          count_(halfQuads_ + (f.divisions % 2 == 1 ? s_.loopEdges.size() : 0)) {}

    size_t count() const { return count_; }
    std::pair<int32_t, int32_t> operator[](size_t j) const {
        // With one division half_ is 0, but halfQuads_ is 0 as well, so the division by half_
        // isn't reached.
        if (j < halfQuads_) {
            return {s_.loopHalfEdges[j / half_], static_cast<int32_t>(j % half_)};
        }
        return {s_.loopEdges[j - halfQuads_], static_cast<int32_t>(half_)};
    }

private:
    const BevelScratch& s_;
    // The initialisers of halfQuads_ and count_ read the members declared before them, so this
    // order has to stay.
    const size_t half_;
    const size_t halfQuads_;
    const size_t count_;
};

// Without collapsing or texture sources every strip quad is one polygon of
// four vertices, so the quads are written in parallel once a serial pass has
// made their samples in emitting order.
void placeEdgeQuads(const FilletContext& f) {
    BevelScratch& s = f.s;
    const StripQuads quads(f);
    PendingVertex quad[4];
    if (f.divisions > 1) {
        // The vertices built here are discarded; the pass is wanted for the samples it makes, in
        // the order the serial route would make them.
        for (size_t j = 0; j < quads.count(); ++j) {
            checkStretch(f.stop, static_cast<int64_t>(j));
            edgeQuadVertices(f, quads[j].first, quads[j].second, quad);
        }
    }
    const size_t firstPolygon = s.outputPolygons.size();
    const size_t firstVertex = s.vertexPoint.size();
    s.outputPolygons.resize(firstPolygon + quads.count());
    s.vertexPoint.resize(firstVertex + 4 * quads.count());
    if (s.needVertexSources) {
        s.vertexSources.resize(s.vertexPoint.size());
    }
    tbb::parallel_for(tbb::blocked_range<size_t>(0, quads.count(), 2048), [&](const tbb::blocked_range<
                                                                              size_t>& r) {
        f.stop.check();
        StopCounter counter(f.stop, kRecordsPerLook);
        // The counter and these vertices belong to one range, and quad j writes only its own
        // record and vertex slots 4 * j to 4 * j + 3, so the ranges need no locking.
        PendingVertex local[4];
        for (size_t j = r.begin(); j < r.end(); ++j) {
            counter.add(1);
            const size_t v = firstVertex + 4 * j;
            const int32_t prim = edgeQuadVertices(f, quads[j].first, quads[j].second, local);
            s.outputPolygons[firstPolygon + j] = {prim, static_cast<int32_t>(v), 4, kEdgeFillet};
            for (size_t i = 0; i < 4; ++i) {
                s.vertexPoint[v + i] = local[i].point;
                if (s.needVertexSources) {
                    s.vertexSources[v + i] = {local[i].vertexA, local[i].vertexB, local[i].t, local[i].kind};
                }
            }
        }
    });
}

}  // namespace

void startOutputPolygons(const FilletContext& f) {
    BevelScratch& s = f.s;
    s.outputPolygons.clear();
    s.vertexPoint.clear();
    s.vertexSources.clear();
    s.texSourceStart.clear();
    s.texSourceVertex.clear();
    s.texSourceWeight.clear();
    s.needVertexSources = hasVertexData(f.in);
    s.needTextureSources = needTextureSources(f.in);
    if (s.needTextureSources) {
        s.texSourceStart.push_back(0);
    }
    const int64_t n = f.divisions;
    const auto offsets = static_cast<int64_t>(s.offsetPointCorner.size());
    const auto cap = [](int64_t v) {
        return static_cast<size_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
    };
    // Needs the offset points, and below it the loop edges, so planning comes first. Reserving
    // only saves reallocation, which is why the sums can be cut to the int32 range.
    const size_t vertices = cap(f.in.vertexCount() + offsets * 4 * (n + 1));
    s.vertexPoint.reserve(vertices);
    if (s.needVertexSources) {
        s.vertexSources.reserve(vertices);
    }
    s.outputPolygons.reserve(cap(static_cast<int64_t>(s.loopEdges.size()) * n + f.in.primitiveCount() +
                                 static_cast<int64_t>(s.corners.size()) * (n * n + 1)));
}

// Appends what pending holds and may shorten it, but doesn't clear it, so callers refill it for
// each polygon.
void emitPolygon(const FilletContext& f, int32_t sourcePrim, uint8_t kind) {
    BevelScratch& s = f.s;
    TrackedVector<PendingVertex>& pending = s.pending;
    // Strips and patches of the solid shape may have vertices that share a point. unique removes
    // neighbouring repeats, and the loop those between the last vertex and the first. Points 5, 5,
    // 7, 8 leave a triangle; 5, 7, 7, 5 leave only 5, 7, and nothing is written.
    if (f.shape == kShapeSolid && (kind == kEdgeFillet || kind == kCornerPatch)) {
        const auto end =
            std::unique(pending.begin(), pending.end(),
                        [](const PendingVertex& a, const PendingVertex& b) { return a.point == b.point; });
        pending.erase(end, pending.end());
        while (pending.size() > 1 && pending.back().point == pending.front().point) {
            pending.pop_back();
        }
        if (pending.size() < 3) {
            return;
        }
    }
    // The record goes in before the vertices, because vertexPoint.size() is the polygon's start
    // only until they are pushed.
    s.outputPolygons.push_back(
        {sourcePrim, static_cast<int32_t>(s.vertexPoint.size()), static_cast<int32_t>(pending.size()), kind});
    for (const PendingVertex& p : pending) {
        s.vertexPoint.push_back(p.point);
        if (s.needVertexSources) {
            s.vertexSources.push_back({p.vertexA, p.vertexB, p.t, p.kind});
        }
        if (s.needTextureSources) {
            appendTextureSources(f, p);
        }
    }
}

void rebuildPolygons(const FilletContext& f) {
    BevelScratch& s = f.s;
    if (!s.needTextureSources) {
        placeRebuiltPolygons(f);
        return;
    }
    const auto take = [&](const PendingVertex& p) {
        s.pending.push_back(p);
    };
    for (int64_t prim = 0; prim < f.in.primitiveCount(); ++prim) {
        checkStretch(f.stop, prim);
        s.pending.clear();
        forEachRebuiltVertex(f, prim, take);
        emitPolygon(f, static_cast<int32_t>(prim),
                    isRebuilt(f.in, prim, f.in.primitiveInfo(prim)) ? kRebuilt : kCopied);
    }
}

void buildEdgeStrips(const FilletContext& f) {
    const int32_t n = f.divisions;
    if (f.shape == kShapeNone) {
        return;
    }
    // emitPolygon may shorten or drop quads of the solid shape, so their places can't be computed
    // from their index, and texture sources are appended vertex by vertex; both cases take the
    // serial route below.
    if (f.shape != kShapeSolid && !f.s.needTextureSources) {
        placeEdgeQuads(f);
        return;
    }
    f.stop.check();
    StopCounter counter(f.stop, kRecordsPerLook);
    // Keeps the order of StripQuads, half strips before middle quads, so the two must change
    // together. With one division, each loop edge gets just its quad 0 from the second loop.
    if (n > 1) {
        for (const int32_t h : f.s.loopHalfEdges) {
            counter.add(n / 2);
            for (int32_t a = 0; a < n / 2; ++a) {
                edgeQuad(f, h, a);
            }
        }
    }
    if (n % 2 == 1) {
        for (const int32_t h : f.s.loopEdges) {
            counter.add(1);
            edgeQuad(f, h, n / 2);
        }
    }
}

}  // namespace zv::geo::bevel
