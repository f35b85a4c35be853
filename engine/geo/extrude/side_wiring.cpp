/*
 * Wires the quads between the source boundary and the placed front, and maps output elements back
 * to the input elements they come from. Output points lie in three ranges: kept points, front
 * points, then the inner ring points loop by loop. Side quads run by loop, then by row, then by
 * edge, so an index alone yields its loop, row and edge. wireSideFaces writes page ranges in
 * parallel and gives each range of vertices its own QuadWalk. ElementSources inverts the same
 * numbering with thread-local loop caches, which rely on one fresh stamp from drawTransferStamp
 * per transfer.
 */
#include "geo/extrude/side_wiring.h"

#include <algorithm>
#include <atomic>

#include "core/page_attribute.h"
#include "core/streaming_stores.h"

namespace zv::geo::extrude {

namespace {

// The first stamp drawn is 1, so a new cache, whose stamp is 0, is reset on its first use.
std::atomic<int64_t> g_transfer_stamp{0};

// Ring offsets and quad offsets need separate caches: a cache records only its stamp and not its
// list, so a loop found in one list would be taken for a loop of the other.
thread_local LoopLookupCache t_ringCache;
thread_local LoopLookupCache t_quadCache;

// upper_bound passes over equal offsets, so loops without elements are skipped. With offsets {0,
// 0, 6}, x = 0 stops at index 2 and gives loop 1, the one that really holds element 0.
int32_t searchLoop(const UnfilledVector<int64_t>& offsets, int64_t x) {
    const auto it = std::upper_bound(offsets.begin(), offsets.end(), x);
    return static_cast<int32_t>(it - offsets.begin()) - 1;
}

int32_t stepLoop(const UnfilledVector<int64_t>& offsets, int64_t x, LoopLookupCache& cache) {
    int32_t j = cache.loop;
    // Stepping is valid only from the cached offset or its successor. A smaller x could lie in an
    // earlier loop, which the forward walk cannot reach, and a larger jump could take many steps.
    if (x < cache.last || x > cache.last + 1) {
        j = searchLoop(offsets, x);
    } else {
        // A loop rather than a single step, because loops of zero length may lie between. x must
        // be below the last offset, or the walk would run off the list.
        while (x >= offsets[static_cast<size_t>(j) + 1]) {
            ++j;
        }
    }
    cache.loop = j;
    cache.last = x;
    return j;
}

// Walks the side quads in order: the loop of the current quad, its row and
// its edge, and the output points of its four vertices.
class QuadWalk {
public:
    QuadWalk(const CookScratch& s, const FaceExtrudeCounts& counts, int64_t quad)
        : s_(s), counts_(counts), quad_(quad) {
        // enterLoop must come before the division, since it sets n_. In a loop of 5 corners, quad
        // 12 counted from the loop's start is row 2, edge 2.
        loop_ = searchLoop(s.loopQuadStart, quad);
        enterLoop();
        const int64_t t = quad - s.loopQuadStart[static_cast<size_t>(loop_)];
        row_ = t / n_;
        edge_ = t % n_;
    }

    // The points of vertices 0 to 3 of the current quad.
    void points(int64_t out[4]) const {
        // The last edge of a row joins back to corner 0 and closes the ring.
        const int64_t next = edge_ + 1 == n_ ? 0 : edge_ + 1;
        out[0] = pointOf(row_, edge_);
        out[1] = pointOf(row_, next);
        out[2] = pointOf(row_ + 1, next);
        out[3] = pointOf(row_ + 1, edge_);
    }

    void advance() { skip(1); }

    // The points of `count` quads from the current one, four after another
    // from out, and the walk moved past them; run by run of one row.
    void write(int64_t count, long long* out) {
        while (count > 0) {
            // A run ends with its row, so its quads share the same two rings and skip wraps at
            // most once.
            const int64_t run = std::min(count, n_ - edge_);
            const int64_t lower = row_;
            const int64_t upper = row_ + 1;
            // Rings 0 and divisions_ are source and front points, so the stored rings start at
            // ring 1. With 5 corners and 3 divisions, ring 1 takes ring points 0 to 4 and ring 2
            // takes 5 to 9.
            const auto ring = [&](int64_t r) {
                return [base = ringFirst_ + n_ * (r - 1)](int64_t pos) {
                    return base + pos;
                };
            };
            const auto kept = [&](int64_t pos) {
                return s_
                    .pointNewIndex[static_cast<size_t>(s_.cornerPoint[static_cast<size_t>(corners_[pos])])];
            };
            const auto front = [&](int64_t pos) {
                return counts_.keptPoints + s_.cornerFrontPoint[static_cast<size_t>(corners_[pos])];
            };
            // The kind of ring is chosen once per run instead of once per vertex. With a single
            // division the row goes straight from kept points to front points and uses no ring
            // points.
            if (lower == 0) {
                out = upper == divisions_ ? writeRun(run, kept, front, out)
                                          : writeRun(run, kept, ring(upper), out);
            } else {
                out = upper == divisions_ ? writeRun(run, ring(lower), front, out)
                                          : writeRun(run, ring(lower), ring(upper), out);
            }
            count -= run;
            skip(run);
        }
    }

private:
    // Quads edge_ .. edge_ + run - 1 of the current row between the rings
    // whose points lowerAt and upperAt give.
    template <class Lower, class Upper>
    long long* writeRun(int64_t run, Lower&& lowerAt, Upper&& upperAt, long long* out) const {
        // Each quad hands its far side to the next one as its near side, so a position is looked
        // up once per run step. The order a, c, d, b must match vertices 0 to 3 of points.
        int64_t a = lowerAt(edge_);
        int64_t b = upperAt(edge_);
        for (int64_t e = edge_; e < edge_ + run; ++e, out += 4) {
            const int64_t next = e + 1 == n_ ? 0 : e + 1;
            const int64_t c = lowerAt(next);
            const int64_t d = upperAt(next);
            streamStore(out, a);
            streamStore(out + 1, c);
            streamStore(out + 2, d);
            streamStore(out + 3, b);
            a = c;
            b = d;
        }
        return out;
    }

    // Moves on by count quads, none of them past the end of the current row.
    void skip(int64_t count) {
        quad_ += count;
        edge_ += count;
        if (edge_ == n_) {
            edge_ = 0;
            ++row_;
        }
        // After the last quad there is no loop to enter, and the test on sideQuads stops the walk
        // from reading beyond the offsets.
        if (quad_ < counts_.sideQuads && quad_ >= s_.loopQuadStart[static_cast<size_t>(loop_) + 1]) {
            while (quad_ >= s_.loopQuadStart[static_cast<size_t>(loop_) + 1]) {
                ++loop_;
            }
            enterLoop();
            row_ = 0;
            edge_ = 0;
        }
    }

    void enterLoop() {
        const BoundaryLoop loop = s_.boundaryLoops[static_cast<size_t>(loop_)];
        corners_ = s_.boundaryCorners.data() + loop.first;
        n_ = loop.count;
        divisions_ = s_.clusters[static_cast<size_t>(s_.loopCluster[static_cast<size_t>(loop_)])].divisions;
        // Must agree with the layout that sourcePointOf decodes: kept points, front points, then
        // this loop's ring points.
        ringFirst_ = counts_.keptPoints + counts_.frontPoints + s_.loopRingStart[static_cast<size_t>(loop_)];
    }

    int64_t pointOf(int64_t ring, int64_t pos) const {
        const auto k = static_cast<size_t>(corners_[pos]);
        if (ring == 0) {
            // pointNewIndex is -1 for dropped points, but boundary points get kSideUse in
            // markPointUse when sides are output, so they have an index here.
            return s_.pointNewIndex[static_cast<size_t>(s_.cornerPoint[k])];
        }
        if (ring == divisions_) {
            return counts_.keptPoints + s_.cornerFrontPoint[k];
        }
        return ringFirst_ + n_ * (ring - 1) + pos;
    }

    const CookScratch& s_;
    const FaceExtrudeCounts& counts_;
    int64_t quad_;
    int32_t loop_ = 0;
    const int32_t* corners_ = nullptr;
    int64_t n_ = 1;
    int64_t divisions_ = 1;
    int64_t ringFirst_ = 0;
    int64_t row_ = 0;
    int64_t edge_ = 0;
};

// The vertex points of [b, e), a part of one page, whose first vertex lies
// at or after the first side vertex kv: whole quads by rows, the parts of
// quads cut by the page's ends vertex by vertex.
void writeSideVertices(const CookScratch& s, const FaceExtrudeCounts& counts, int64_t kv, int64_t b,
                       int64_t e, long long* values) {
    // With kv = 10 and b = 16, firstQuad is 1 and v is 14, so the page begins with vertices 2 and
    // 3 of that quad.
    const int64_t firstQuad = (b - kv) / 4;
    QuadWalk walk(s, counts, firstQuad);
    int64_t v = kv + 4 * firstQuad;
    int64_t points[4];
    if (v < b) {
        walk.points(points);
        // The bound on e matters too, since the range may end inside the same quad.
        for (int64_t c = b - v; c < 4 && v + c < e; ++c) {
            values[(v + c) & kPageMask] = points[c];
        }
        walk.advance();
        v += 4;
    }
    // v may have passed e after a cut quad. The count is then zero and write does nothing.
    const int64_t whole = v < e ? (e - v) / 4 : 0;
    walk.write(whole, values + (v & kPageMask));
    v += 4 * whole;
    if (v < e) {
        walk.points(points);
        for (int64_t c = 0; v + c < e; ++c) {
            values[(v + c) & kPageMask] = points[c];
        }
    }
}

}  // namespace

int64_t drawTransferStamp() {
    // Relaxed order is enough: the stamps only have to differ, and no other data is published
    // through the counter.
    return g_transfer_stamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

int32_t findLoop(const UnfilledVector<int64_t>& offsets, int64_t x, LoopLookupCache& cache, int64_t stamp) {
    if (cache.stamp != stamp) {
        // A last offset of -2 makes x = 0 look like a jump, so the first lookup after a reset is a
        // binary search.
        cache = {stamp, 0, -2};
    }
    return stepLoop(offsets, x, cache);
}

void wireSideFaces(Detail& output, const CookScratch& s, const FaceExtrudeCounts& counts) {
    const int64_t kp = counts.keptAndFrontPrims();
    const int64_t kv = counts.keptAndFrontVertices();
    const int64_t q = counts.sideQuads;
    if (q <= 0) {
        return;
    }
    const int64_t primEnd = kp + q;
    const int64_t vertexEnd = kv + 4 * q;
    // The first vertex page at or after the first vertex of side quad k.
    const auto vertexPageAt = [&](int64_t k) {
        return (kv + 4 * k + kPageMask) & ~kPageMask;
    };
    // Each task takes its pages of side primitives and the vertex pages that
    // start within their quads; the first task also the page cut by kv.
    // Vertex counts and closed flags fill whole pages as constants.
    parallelForPages(primEnd, [&](int64_t first, int64_t last) {
        // Primitives before kp are the kept and front ones. The clamp leaves their part of a
        // shared page untouched.
        first = std::max(first, kp);
        if (first >= last) {
            return;
        }
        output.primVertexCount.fillRange(first, last, 4);
        output.primClosed.fillRange(first, last, 1);
        output.primStart.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            long long* out = values + (b & kPageMask);
            // Side quads have four vertices each, so primitive kp + 3 starts at vertex kv + 12.
            const int64_t start = kv + 4 * (b - kp);
            for (int64_t k = 0; k < e - b; ++k) {
                streamStore(out + k, start + 4 * k);
            }
        });
        const int64_t vertexFirst = first == kp ? kv : vertexPageAt(first - kp);
        const int64_t vertexLast = last == primEnd ? vertexEnd : vertexPageAt(last - kp);
        output.vertexPoint.writePageRange(
            vertexFirst, vertexLast,
            [&](int64_t b, int64_t e, long long* values) { writeSideVertices(s, counts, kv, b, e, values); });
        // Ends the streamed stores of this task before it finishes, so that code running after the
        // parallel loop can read the pages.
        endStreaming();
    });
    // fillRange leaves the data ids to its caller.
    output.primVertexCount.renewDataId();
    output.primClosed.renewDataId();
}

// A ring point takes the source of the boundary corner it was extruded from. For a loop whose ring
// points start at 20 with 5 corners, h = 32 gives (32 - 20) % 5 = 2, and the remainder drops the
// ring number.
int32_t ElementSources::sourcePointOf(int64_t i) const {
    if (i < c_.keptPoints) {
        return s_.keptPoints[static_cast<size_t>(i)];
    }
    if (i < c_.keptPoints + c_.frontPoints) {
        return s_.frontSrcPoints[static_cast<size_t>(i - c_.keptPoints)];
    }
    const int64_t h = i - c_.keptPoints - c_.frontPoints;
    const int32_t j = findLoop(s_.loopRingStart, h, t_ringCache, stamp_);
    const BoundaryLoop loop = s_.boundaryLoops[static_cast<size_t>(j)];
    const int64_t p = (h - s_.loopRingStart[static_cast<size_t>(j)]) % loop.count;
    return s_.cornerPoint[static_cast<size_t>(s_.boundaryCorners[static_cast<size_t>(loop.first + p)])];
}

// A side vertex takes the vertex of the face that owns the edge. Corners 0 and 3 lie at the edge's
// start and corners 1 and 2 at its end, whatever the row.
int32_t ElementSources::sourceVertexOf(int64_t i) const {
    const int64_t kv = c_.keptAndFrontVertices();
    if (i < kv) {
        return s_.vertexSrc[static_cast<size_t>(i)];
    }
    const int64_t local = i - kv;
    const int64_t q = local / 4;
    const int64_t corner = local % 4;
    const int32_t j = findLoop(s_.loopQuadStart, q, t_quadCache, stamp_);
    const BoundaryLoop loop = s_.boundaryLoops[static_cast<size_t>(j)];
    const int64_t e = (q - s_.loopQuadStart[static_cast<size_t>(j)]) % loop.count;
    int32_t k = s_.boundaryCorners[static_cast<size_t>(loop.first + e)];
    // The edge's end is the next corner within the face, not the next corner of the loop, which
    // may belong to a neighbouring face with other vertex values. In a face with corners 8 to 11,
    // k = 11 wraps to 8.
    if (corner == 1 || corner == 2) {
        const auto face = static_cast<size_t>(s_.cornerFace[static_cast<size_t>(k)]);
        const int32_t start = s_.faceCornerStart[face];
        const int32_t m = s_.faceCornerStart[face + 1] - start;
        k = start + (k - start + 1) % m;
    }
    return s_.cornerVertex[static_cast<size_t>(k)];
}

// A side quad takes the primitive of the face that owns its boundary edge. The quad cache is
// shared with sourceVertexOf because both search loopQuadStart.
int32_t ElementSources::sourcePrimitiveOf(int64_t i) const {
    const int64_t kp = c_.keptAndFrontPrims();
    if (i < kp) {
        return s_.primSrc[static_cast<size_t>(i)];
    }
    const int64_t q = i - kp;
    const int32_t j = findLoop(s_.loopQuadStart, q, t_quadCache, stamp_);
    const BoundaryLoop loop = s_.boundaryLoops[static_cast<size_t>(j)];
    const int64_t e = (q - s_.loopQuadStart[static_cast<size_t>(j)]) % loop.count;
    const int32_t k = s_.boundaryCorners[static_cast<size_t>(loop.first + e)];
    return s_.facePrims[static_cast<size_t>(s_.cornerFace[static_cast<size_t>(k)])];
}

}  // namespace zv::geo::extrude
