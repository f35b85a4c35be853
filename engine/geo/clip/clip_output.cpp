/*
 * Turns the piece and vertex records of a clip into geometry. The three piece lists are joined
 * first, since their order fixes the primitive numbers, and the input points in use are then
 * renumbered. With the tables of out matched to the input, the topology is written and attributes
 * and groups are interpolated through the same numbering. Snapping and edge groups come last,
 * because they need the finished points and the point map. Steps share their results through
 * ClipScratch, so their order matters.
 */
#include "geo/clip/clip_output.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "core/container_list.h"
#include "core/cook_stop_work.h"
#include "core/interpolation.h"
#include "geo/clip/clip_sources.h"
#include "geo/groups/carry_edge_groups.h"

namespace zv::geo::clip {

namespace {

constexpr AttributeOwner kOwners[] = {AttributeOwner::Point, AttributeOwner::Vertex,
                                      AttributeOwner::Primitive, AttributeOwner::Detail};

void joinPieces(ClipScratch& s) {
    const std::size_t kept = s.keptPieces.size();
    const std::size_t cut = s.cutPieces.size();
    s.pieces.resize(kept + cut + s.capPieces.size());
    ClipPiece* to = s.pieces.data();
    parallelForPages(static_cast<int64_t>(kept), [&](int64_t first, int64_t last) {
        std::copy(s.keptPieces.begin() + first, s.keptPieces.begin() + last, to + first);
    });
    std::copy(s.cutPieces.begin(), s.cutPieces.end(), to + kept);
    std::copy(s.capPieces.begin(), s.capPieces.end(), to + kept + cut);
}

// The input points that some record uses, numbered in input order.
void mapPoints(const Detail& in, ClipScratch& s) {
    // During marking, -1 means unused and 0 means used; the pass below replaces the zeros with
    // output numbers.
    s.pointMap.assign(static_cast<std::size_t>(in.pointCount()), -1);
    const ClipVertex* records = s.vertices.data();
    int32_t* used = s.pointMap.data();
    parallelForPages(static_cast<int64_t>(s.vertices.size()), [&](int64_t first, int64_t last) {
        for (int64_t i = first; i < last; ++i) {
            // Negative references are cut points, which have no entry in the map of input points.
            if (records[i].point >= 0) {
                // Records of one point may sit on several pages.
                std::atomic_ref<int32_t>(used[records[i].point]).store(0, std::memory_order_relaxed);
            }
        }
    });
    // Numbered without a branch on each point: whether a point is used
    // follows no pattern.
    const std::size_t n = s.pointMap.size();
    // Full size is needed because the loop writes kept[next] for unused points too, and the next
    // point overwrites that slot. If points 0 and 2 of three are used, keptPoints ends as 0, 2 and
    // pointMap as 0, -1, 1.
    s.keptPoints.resize(n);
    int32_t* kept = s.keptPoints.data();
    int32_t next = 0;
    for (std::size_t p = 0; p < n; ++p) {
        const bool use = used[p] == 0;
        kept[next] = static_cast<int32_t>(p);
        used[p] = use ? next : -1;
        next += use ? 1 : 0;
    }
    s.keptPoints.resize(static_cast<std::size_t>(next));
}

// Retires, keeping the order of the others, the items of out's list whose
// names in has no item of.
template <class T, class NameOf, class InputHas>
void retireMissing(OwnedList<T>& live, OwnedList<T>& retired, const StringsTable* strings, NameOf nameOf,
                   InputHas inputHas) {
    TrackedString name;
    // Walking backwards keeps the indices still to be visited valid while items leave the list.
    for (std::size_t i = live.size(); i-- > 0;) {
        name.clear();
        if (strings && strings->get(nameOf(*live[i]), name) && inputHas(name)) {
            continue;
        }
        moveItem(live, i, retired);
    }
}

// Prepares out, which may still hold tables from earlier use, to receive the input's data.
// Attributes and element groups are matched by name within their owner, and "P" stays in any case.
// Edge groups are all retired, since carryEdgeGroups brings them over at the end.
void alignTables(Detail& out, const Detail& in) {
    for (const AttributeOwner owner : kOwners) {
        AttributeSet& set = out.attributes(owner);
        const Attribute* keep = owner == AttributeOwner::Point ? out.P() : nullptr;
        TrackedString name;
        for (std::size_t i = set.live.size(); i-- > 0;) {
            const Attribute& a = *set.live[i];
            name.clear();
            if (&a == keep ||
                (set.strings && set.strings->get(a.nameId, name) && in.attributes(owner).find(name))) {
                continue;
            }
            moveItem(set.live, i, set.retired);
        }
    }
    for (std::size_t k = 0; k < 3; ++k) {
        GroupTable& table = out.groupTables[k];
        const GroupTable& from = in.groupTables[k];
        retireMissing(
            table.live, table.retired, table.strings, [](const ElementGroup& g) { return g.nameId; },
            [&](const TrackedString& name) { return from.find(name) != nullptr; });
    }
    for (std::size_t i = out.edgeGroups.live.size(); i-- > 0;) {
        moveItem(out.edgeGroups.live, i, out.edgeGroups.retired);
    }
}

// The first piece whose vertices reach past output vertex o.
int64_t pieceOfVertex(const Detail& out, int64_t o) {
    // Binary search keeping the start of lo at or before o and the start of hi, if there is such a
    // piece, after it. Among pieces with equal starts the last one wins, which skips empty ones:
    // with counts 3, 0, 4 the starts are 0, 3, 3 and vertex 3 belongs to piece 2.
    int64_t lo = 0;
    int64_t hi = out.primitiveCount();
    while (lo + 1 < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (out.primStart.get(mid, 0) <= o) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

void writeTopology(Detail& out, const Detail& in, const ClipOutputOptions& options, ClipScratch& s) {
    const auto n = static_cast<int64_t>(s.pieces.size());
    int64_t vertexTotal = 0;
    for (const ClipPiece& piece : s.pieces) {
        vertexTotal += piece.vertexCount;
    }
    // A split reserves two neighbouring points per cut point, the numbering that outputPoint and
    // the point source in transfer also follow.
    const int64_t copies = options.split ? 2 : 1;
    out.setPointCount(static_cast<int64_t>(s.keptPoints.size()) +
                      copies * static_cast<int64_t>(s.cutPoints.size()));
    out.setVertexAndPrimitiveCounts(vertexTotal, n);
    out.clearCurves();

    const ClipPiece* pieces = s.pieces.data();
    // A running sum carries over from page to page, so this pass is not split among threads. It
    // must finish before pieceOfVertex searches the starts.
    int64_t start = 0;
    out.primStart.writePageRange(0, n, [&](int64_t b, int64_t e, long long* values) {
        for (int64_t i = b; i < e; ++i) {
            values[i & kPageMask] = start;
            start += pieces[i].vertexCount;
        }
    });
    parallelForPages(n, [&](int64_t first, int64_t last) {
        out.primVertexCount.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t i = b; i < e; ++i) {
                values[i & kPageMask] = pieces[i].vertexCount;
            }
        });
        out.primClosed.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t i = b; i < e; ++i) {
                values[i & kPageMask] = pieces[i].closed;
            }
        });
    });

    s.vertexRecordOf.resize(static_cast<std::size_t>(vertexTotal));
    int32_t* recordOf = s.vertexRecordOf.data();
    const ClipVertex* records = s.vertices.data();
    // A range may begin in the middle of a piece, so its first piece is searched for and later
    // ones are reached by walking on.
    parallelForPages(vertexTotal, [&](int64_t first, int64_t last) {
        int64_t piece = pieceOfVertex(out, first);
        int64_t pieceStart = out.primStart.get(piece, 0);
        out.vertexPoint.writePageRange(first, last, [&](int64_t b, int64_t e, long long* values) {
            for (int64_t o = b; o < e; ++o) {
                // A loop rather than a single test, so that pieces without vertices are stepped
                // over.
                while (o >= pieceStart + pieces[piece].vertexCount) {
                    pieceStart += pieces[piece].vertexCount;
                    ++piece;
                }
                // Output vertices follow piece order while records stay where they were stored.
                // For a piece starting at vertex 3 with firstVertex 10, vertex 5 uses record 12.
                // The index is kept so that transfer finds the same record.
                const int32_t record = pieces[piece].firstVertex + static_cast<int32_t>(o - pieceStart);
                recordOf[o] = record;
                values[o & kPageMask] =
                    outputPoint(s, records[record].point, options.split, pieces[piece].side);
            }
        });
    });

    if (in.hasCurveData()) {
        for (int64_t i = 0; i < n; ++i) {
            checkStretch(options.stop, i);
            // Curves are never cut, so curve data is copied just for pieces that represent a whole
            // input primitive. Fill pieces have no source to copy from.
            if (pieces[i].sourcePrim >= 0 && pieces[i].cut == 0) {
                out.copyCurveInfo(i, in, pieces[i].sourcePrim);
            }
        }
    }
}

void transfer(Detail& out, const Detail& in, const ClipOutputOptions& options, const ClipScratch& s) {
    // The source lists kept points before cut points and repeats the latter when split, matching
    // the point numbers already written to the topology.
    const ClipPointSource points{s.keptPoints, s.cutPoints, options.split ? 2 : 1};
    const ClipVertexSource vertices{s.vertexRecordOf, s.vertices};
    const ClipPrimitiveSource primitives{s.pieces};
    interpolateAttributes(out, in, AttributeOwner::Point, out.pointCount(), points);
    interpolateAttributes(out, in, AttributeOwner::Vertex, out.vertexCount(), vertices);
    interpolateAttributes(out, in, AttributeOwner::Primitive, out.primitiveCount(), primitives);
    interpolateAttributes(out, in, AttributeOwner::Detail, 1, ClipDetailSource{});
    interpolateGroups(out, in, AttributeOwner::Point, out.pointCount(), points);
    interpolateGroups(out, in, AttributeOwner::Vertex, out.vertexCount(), vertices);
    interpolateGroups(out, in, AttributeOwner::Primitive, out.primitiveCount(), primitives);
}

// Kept points snapped to the plane move onto it along the normal.
void snapPoints(Detail& out, const Detail& in, const ClipPlane& plane, const ClipScratch& s,
                const CookStop& stop) {
    // The input's "P" must be stored as float here, as std::get throws for another type.
    const auto& from = std::get<PageAttribute<float>>(in.P()->values);
    PageAttribute<float>& to = out.positions();
    for (std::size_t i = 0; i < s.keptPoints.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        const int64_t p = s.keptPoints[i];
        if (s.distances[static_cast<std::size_t>(p)] != 0.0) {
            continue;
        }
        const double x[3] = {from.get(p, 0), from.get(p, 1), from.get(p, 2)};
        // The stored distance was flattened to 0, so the real one is computed again from the input
        // position. With normal (0, 1, 0) and r = 0.25, a point at y = 2.25 moves to y = 2.
        const double r = plane.distance(x[0], x[1], x[2]);
        if (r == 0.0) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            to.set(static_cast<int64_t>(i), k, static_cast<float>(x[k] - plane.normal[k] * r));
        }
    }
}

}  // namespace

void buildClipOutput(Detail& out, const Detail& in, const ClipPlane& plane, const ClipOutputOptions& options,
                     ClipScratch& s) {
    joinPieces(s);
    mapPoints(in, s);
    alignTables(out, in);
    writeTopology(out, in, options, s);
    transfer(out, in, options, s);
    // Snapping follows the transfer so that interpolated positions do not overwrite the moved
    // ones.
    if (options.snap) {
        snapPoints(out, in, plane, s, options.stop);
    }
    // Edges that were cut are not carried.
    groups::carryEdgeGroups(out, in, s.pointMap,
                            [&](int64_t a, int64_t b) { return !s.cutEdges.find(edgeKey(a, b)); });
}

}  // namespace zv::geo::clip
