/*
 * Splits what is left of each input polygon's triangles into connected pieces and turns the pieces
 * into output polygons. groupPieces joins alive triangles with a union-find and returns the piece
 * count. components answers from that count, or by a direct test for polygons of one or two
 * triangles. buildPolygons sorts a polygon's triangles by piece and hands each piece of two or
 * more to walkBoundary, falling back to single triangles when there is no simple loop. The
 * grouping it reads lives in scratch.pieces and lasts until the next one overwrites it.
 */
#include <algorithm>

#include "geo/polyreduce/reducer_impl.h"

namespace zv::geo::polyreduce {
namespace {

// Argument order matters: (1, 2) and (2, 1) give different keys, so an undirected edge needs the
// smaller id first. Going through uint32_t keeps a negative b from sign-extending over a's half.
uint64_t edgeKey(int32_t a, int32_t b) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

}  // namespace

int Reducer::Impl::quadPartner(int t) const {
    if (!quads) {
        return -1;
    }
    const int32_t u = quadMates[static_cast<size_t>(t)];
    if (u < 0 || !triangleAlive[static_cast<size_t>(u)]) {
        return -1;
    }
    const Corner* a = &cornerData[3 * static_cast<size_t>(t)];
    const Corner* b = &cornerData[3 * static_cast<size_t>(u)];
    // Collapses move corners to other points, so having been mates in the input is not enough: two
    // points must still be shared now.
    int shared = 0;
    for (int k = 0; k < 3; ++k) {
        shared += (a[k].point == b[0].point || a[k].point == b[1].point || a[k].point == b[2].point) ? 1 : 0;
    }
    return shared >= 2 ? u : -1;
}

namespace {

// Each visited entry is repointed at its grandparent, which shortens later searches. For the chain
// 3, 2, 1, 0, a search from 3 leaves 3 pointing at 1 and 2 at 0.
int findPiece(TrackedVector<int32_t>& parents, int i) {
    while (parents[static_cast<size_t>(i)] != i) {
        const int up = parents[static_cast<size_t>(i)];
        parents[static_cast<size_t>(i)] = parents[static_cast<size_t>(up)];
        i = up;
    }
    return i;
}

}  // namespace

int Reducer::Impl::groupPieces(int polygon, PieceScratch& s) const {
    const size_t j = static_cast<size_t>(polygon);
    return groupPieces(input->polygonStarts[j], input->polygonStarts[j + 1], s);
}

int Reducer::Impl::groupPieces(int32_t first, int32_t end, PieceScratch& s) const {
    TrackedVector<int32_t>& triangles = s.triangles;
    TrackedVector<int32_t>& parents = s.parents;
    triangles.clear();
    for (int32_t t = first; t < end; ++t) {
        if (triangleAlive[static_cast<size_t>(t)]) {
            triangles.push_back(t);
        }
    }
    const int m = static_cast<int>(triangles.size());
    parents.resize(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        parents[static_cast<size_t>(i)] = i;
    }
    int pieces = m;
    // Keeping the smaller index as root makes a piece's root its first triangle, since triangles
    // is filled in increasing order. Each real merge lowers the count, so five triangles with
    // three merges leave two pieces.
    auto unite = [&](int a, int b) {
        a = findPiece(parents, a);
        b = findPiece(parents, b);
        if (a != b) {
            parents[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
            --pieces;
        }
    };
    // Up to 32 triangles are compared pair by pair, at most 496 tests without sorting. Larger
    // polygons sort their edges, so the work does not grow with the square of m.
    if (m <= 32) {
        auto sharesEdge = [&](int a, int b) {
            const Corner* p = &cornerData[3 * static_cast<size_t>(triangles[static_cast<size_t>(a)])];
            const Corner* q = &cornerData[3 * static_cast<size_t>(triangles[static_cast<size_t>(b)])];
            int shared = 0;
            for (int k = 0; k < 3; ++k) {
                shared += (p[k].point == q[0].point || p[k].point == q[1].point || p[k].point == q[2].point)
                              ? 1
                              : 0;
            }
            return shared >= 2;
        };
        for (int a = 0; a < m; ++a) {
            for (int b = a + 1; b < m; ++b) {
                if (sharesEdge(a, b)) {
                    unite(a, b);
                }
            }
        }
    } else {
        TrackedVector<EdgeKey>& keys = s.edgeKeys;
        keys.clear();
        for (int i = 0; i < m; ++i) {
            const size_t c = 3 * static_cast<size_t>(triangles[static_cast<size_t>(i)]);
            for (size_t k = 0; k < 3; ++k) {
                const int32_t a = cornerData[c + k].point;
                const int32_t b = cornerData[c + (k + 1) % 3].point;
                keys.push_back({edgeKey(std::min(a, b), std::max(a, b)), i});
            }
        }
        std::sort(keys.begin(), keys.end(), [](const EdgeKey& x, const EdgeKey& y) {
            return x.key != y.key ? x.key < y.key : x.index < y.index;
        });
        // Equal keys are adjacent after the sort, so comparing neighbours is enough: an edge held
        // by entries 2, 5 and 7 unites 2 with 5, then 5 with 7.
        for (size_t e = 1; e < keys.size(); ++e) {
            if (keys[e].key == keys[e - 1].key) {
                unite(keys[e - 1].index, keys[e].index);
            }
        }
    }
    // Flattens the forest so that each entry names its root directly; buildPolygons indexes by
    // these values without searching.
    for (int i = 0; i < m; ++i) {
        parents[static_cast<size_t>(i)] = findPiece(parents, i);
    }
    return pieces;
}

int Reducer::Impl::components(int32_t first, int32_t count, PieceScratch& s) const {
    switch (count) {
        case 1:
            return triangleAlive[static_cast<size_t>(first)];
        case 2: {
            // The flags are added as numbers, which relies on them being 0 or 1. With one or none
            // alive the sum is already the piece count.
            const int alive =
                triangleAlive[static_cast<size_t>(first)] + triangleAlive[static_cast<size_t>(first) + 1];
            return alive < 2 ? alive : (quadPartner(first) >= 0 ? 1 : 2);
        }
        default:
            return groupPieces(first, first + count, s);
    }
}

int Reducer::Impl::components(int polygon) {
    return groupPieces(polygon, scratch.pieces);
}

bool Reducer::Impl::walkBoundary(const TrackedVector<int32_t>& triangles) {
    // Directed edges of the piece, to find each corner's reverse.
    TrackedVector<EdgeKey>& edgeKeys = scratch.pieces.edgeKeys;
    edgeKeys.clear();
    for (int32_t t : triangles) {
        for (int32_t c = 3 * t; c < 3 * t + 3; ++c) {
            edgeKeys.push_back({edgeKey(cornerData[static_cast<size_t>(c)].point,
                                        cornerData[static_cast<size_t>(nextCorner(c))].point),
                                c});
        }
    }
    std::sort(edgeKeys.begin(), edgeKeys.end(),
              [](const EdgeKey& x, const EdgeKey& y) { return x.key < y.key; });
    boundaryCorners.clear();
    for (int32_t t : triangles) {
        for (int32_t c = 3 * t; c < 3 * t + 3; ++c) {
            const uint64_t reverse = edgeKey(cornerData[static_cast<size_t>(nextCorner(c))].point,
                                             cornerData[static_cast<size_t>(c)].point);
            auto it = std::lower_bound(edgeKeys.begin(), edgeKeys.end(), reverse,
                                       [](const EdgeKey& x, uint64_t k) { return x.key < k; });
            // A reverse edge inside the same triangle does not count, which matters when a
            // triangle names one point twice. If triangles 0 and 1 hold points (0, 1, 2) and (0,
            // 2, 3), corners 2 and 3 cancel and corners 0, 1, 4 and 5 form the boundary.
            bool inner = false;
            for (; it != edgeKeys.end() && it->key == reverse; ++it) {
                if (it->index / 3 != t) {
                    inner = true;
                    break;
                }
            }
            if (!inner) {
                boundaryCorners.push_back(c);
            }
        }
    }
    const size_t n = boundaryCorners.size();
    if (n < 3) {
        return false;
    }
    // Starts the loop at the lowest original corner. The unsigned comparison puts an origin of -1
    // last, so a corner moved by a collapse starts the loop only if no corner kept its origin.
    size_t start = 0;
    for (size_t i = 1; i < n; ++i) {
        if (static_cast<uint32_t>(cornerData[static_cast<size_t>(boundaryCorners[i])].origin) <
            static_cast<uint32_t>(cornerData[static_cast<size_t>(boundaryCorners[start])].origin)) {
            start = i;
        }
    }
    // The boundary corners by their point, to find the one an edge leads to.
    edgeKeys.clear();
    for (size_t i = 0; i < n; ++i) {
        edgeKeys.push_back({static_cast<uint32_t>(cornerData[static_cast<size_t>(boundaryCorners[i])].point),
                            static_cast<int32_t>(i)});
    }
    std::sort(edgeKeys.begin(), edgeKeys.end(), [](const EdgeKey& x, const EdgeKey& y) {
        return x.key != y.key ? x.key < y.key : x.index < y.index;
    });
    // The walk is appended, so a failure cuts back to this size and leaves earlier contents alone.
    const size_t mark = walk.size();
    size_t current = start;
    for (size_t step = 0; step < n; ++step) {
        const int32_t c = boundaryCorners[current];
        walk.push_back(c);
        const uint64_t end = static_cast<uint32_t>(cornerData[static_cast<size_t>(nextCorner(c))].point);
        auto it = std::lower_bound(edgeKeys.begin(), edgeKeys.end(), end,
                                   [](const EdgeKey& x, uint64_t k) { return x.key < k; });
        // The one boundary corner at the edge's end, n for none, n + 1 for several.
        size_t found = n;
        if (it != edgeKeys.end() && it->key == end) {
            const bool several = it + 1 != edgeKeys.end() && (it + 1)->key == end;
            found = several ? n + 1 : static_cast<size_t>(it->index);
        }
        // The walk has to return to its start on the last step and no sooner. Two separate loops
        // of three corners give n = 6 but close at step 2, so they are rejected. A point with
        // several boundary corners fails too, as the way on would be ambiguous.
        const bool closes = found == start;
        if (found >= n || closes != (step + 1 == n)) {
            walk.resize(mark);
            return false;
        }
        current = found;
    }
    return true;
}

void Reducer::Impl::buildPolygons(TrackedVector<Reducer::Polygon>& polygons,
                                  TrackedVector<int32_t>& corners) {
    polygons.clear();
    corners.clear();
    polygons.reserve(static_cast<size_t>(polygonCount));
    corners.reserve(4 * static_cast<size_t>(polygonCount));
    TrackedVector<int32_t> piece;
    TrackedVector<int32_t> pieceStarts;
    TrackedVector<int32_t> byPiece;
    auto emitTriangle = [&](int32_t j, int32_t t, bool intact) {
        polygons.push_back({j, static_cast<int32_t>(corners.size()), 3, intact});
        corners.insert(corners.end(), {3 * t, 3 * t + 1, 3 * t + 2});
    };
    for (int32_t j = 0; j < inputPolygons; ++j) {
        checkStretch(options.stop, j);
        const int pieces = groupPieces(j, scratch.pieces);
        // walkBoundary overwrites scratch.pieces.edgeKeys but not these two arrays, so the
        // references stay usable while the pieces are emitted.
        const TrackedVector<int32_t>& pieceTriangles = scratch.pieces.triangles;
        const TrackedVector<int32_t>& pieceParents = scratch.pieces.parents;
        const size_t m = pieceTriangles.size();
        if (m == 0) {
            continue;
        }
        const size_t j1 = static_cast<size_t>(j);
        // Intact means that no triangle of the polygon died and each corner still has itself as
        // origin. Positions are not compared, so a polygon whose points merely moved can still
        // pass.
        bool intact = static_cast<int32_t>(m) == input->polygonStarts[j1 + 1] - input->polygonStarts[j1];
        for (size_t i = 0; i < m && intact; ++i) {
            const int32_t t = pieceTriangles[i];
            for (int32_t c = 3 * t; c < 3 * t + 3; ++c) {
                intact = intact && cornerData[static_cast<size_t>(c)].origin == c;
            }
        }
        if (m == 1) {
            emitTriangle(j, pieceTriangles[0], intact);
            continue;
        }
        // Each piece's triangles in increasing order, pieces by their first triangle.
        pieceStarts.assign(m + 1, 0);
        // Counting sort by root. With parents 0, 0, 2, 0 the starts become 0, 3, 3, 4, 4; filling
        // advances the used ones to 3, 3, 4, 4, 4. Roots 0 and 2 then own ranges 0 to 3 and 3 to
        // 4, while indices 1 and 3 are no roots and come out empty.
        for (size_t i = 0; i < m; ++i) {
            ++pieceStarts[static_cast<size_t>(pieceParents[i]) + 1];
        }
        for (size_t i = 0; i < m; ++i) {
            pieceStarts[i + 1] += pieceStarts[i];
        }
        byPiece.resize(m);
        for (size_t i = 0; i < m; ++i) {
            byPiece[static_cast<size_t>(pieceStarts[static_cast<size_t>(pieceParents[i])]++)] =
                pieceTriangles[i];
        }
        // pieceStarts[r] now ends piece r; it starts where the one before ended.
        int32_t begin = 0;
        for (size_t root = 0; root < m; ++root) {
            const int32_t end = pieceStarts[root];
            if (end == begin) {
                continue;
            }
            piece.assign(byPiece.begin() + begin, byPiece.begin() + end);
            begin = end;
            if (piece.size() == 1) {
                emitTriangle(j, piece[0], false);
                continue;
            }
            walk.clear();
            if (walkBoundary(piece)) {
                // With several pieces, each output polygon covers just part of its source, so none
                // may be called intact.
                polygons.push_back({j, static_cast<int32_t>(corners.size()),
                                    static_cast<int32_t>(walk.size()), intact && pieces == 1});
                corners.insert(corners.end(), walk.begin(), walk.end());
            } else {
                for (int32_t t : piece) {
                    emitTriangle(j, t, false);
                }
            }
        }
    }
}

}  // namespace zv::geo::polyreduce
