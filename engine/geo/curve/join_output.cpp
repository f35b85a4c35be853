/*
 * Turns the chains of a join into output geometry in two stages. Planning lists the records,
 * passed-through primitives first and then one per chain, and appends each chain's control points
 * and knots to shared arrays that the records index by offset. Building numbers the kept points,
 * then the new points, then the vertices, each step using the numbers of the one before, and then
 * resizes the output and fills it. The stages communicate through JoinScratch, so building needs
 * the records of a planning that returned true.
 */
#include "geo/curve/join_output.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <numeric>
#include <span>
#include <type_traits>
#include <variant>

#include "core/container_list.h"
#include "core/cook_stop_work.h"
#include "core/interpolation.h"
#include "geo/curve/join_key_order.h"
#include "geo/curve/join_pages.h"
#include "geo/curve/join_polyline.h"
#include "geo/curve/join_sources.h"
#include "geo/groups/carry_edge_groups.h"

namespace zv::geo::curve {
namespace {

JoinOutputPrim passedThrough(const Detail& in, int32_t p) {
    JoinOutputPrim r;
    r.sourcePrimitive = p;
    r.kind = in.primitiveKind(p);
    r.closed = in.primitiveInfo(p).closed ? 1 : 0;
    return r;
}

// Appends the knots of the joined curve: a Bezier curve's distinct values.
void storeKnots(const TrackedVector<double>& knots, int32_t kind, TrackedVector<double>& out) {
    if (kind == 0) {
        return;
    }
    for (std::size_t i = 0; i < knots.size(); ++i) {
        // Kind 1 keeps repeated knots; for other kinds 0 0 0 0 1 1 1 1 becomes 0 1. Comparing with
        // the neighbour finds the repeats as long as equal knots lie side by side.
        if (kind == 1 || i == 0 || knots[i] != knots[i - 1]) {
            out.push_back(knots[i]);
        }
    }
}

// Input points stay when no vertex uses them or a passed-through primitive
// does; they are numbered in input order, page by page from the running sums
// of each page's count.
void keepPoints(const Detail& in, JoinScratch& s) {
    const int64_t n = in.pointCount();
    TrackedVector<int32_t>& map = s.pointMap;
    resizeLooking(map, static_cast<std::size_t>(n), CookStop::current());
    // The map starts as a flag per point, 1 for kept; the last pass of this function replaces the
    // flags with output numbers.
    parallelForPages(
        n, [&](int64_t first, int64_t last) { std::fill(map.begin() + first, map.begin() + last, 1); });
    parallelForPages(in.vertexCount(), [&](int64_t first, int64_t last) {
        for (int64_t v = first; v < last; ++v) {
            const auto p = static_cast<std::size_t>(in.vertexPoint.get(v, 0));
            // Vertices on different pages may share a point, so the stores must be atomic. They
            // write the same 0, so their order does not matter.
            std::atomic_ref<int32_t>(map[p]).store(0, std::memory_order_relaxed);
        }
    });
    StopCounter looks(CookStop::current(), kStopStretch);
    // Has to run after the clearing above: a point shared by a joined and a passed-through
    // primitive must end up flagged again.
    for (const JoinOutputPrim& r : s.records) {
        if (r.joined != 0) {
            continue;
        }
        const PrimitiveInfo info = in.primitiveInfo(r.sourcePrimitive);
        for (int32_t i = 0; i < info.vertexCount; ++i) {
            map[static_cast<std::size_t>(in.vertexPoint.get(info.start + i, 0))] = 1;
        }
        looks.add(info.vertexCount + 1);
    }
    TrackedVector<int32_t>& starts = s.keptPageStarts;
    starts.assign(pageCount(n) + 1, 0);
    forEachPage(n, [&](std::size_t page, int64_t b, int64_t e) {
        // Each count goes one slot up, so that after the sum starts[page] is the page's first
        // number and the last entry is the total: counts 3, 0, 2 give 0, 3, 3, 5.
        starts[page + 1] = static_cast<int32_t>(
            std::count_if(map.begin() + b, map.begin() + e, [](int32_t m) { return m != 0; }));
    });
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    resizeLooking(s.keptPoints, static_cast<std::size_t>(starts.back()), CookStop::current());
    forEachPage(n, [&](std::size_t page, int64_t b, int64_t e) {
        int32_t next = starts[page];
        for (int64_t i = b; i < e; ++i) {
            int32_t& m = map[static_cast<std::size_t>(i)];
            if (m == 0) {
                // From here on -1 says that the input point has no output point.
                m = -1;
                continue;
            }
            m = next;
            s.keptPoints[static_cast<std::size_t>(next++)] = static_cast<int32_t>(i);
        }
    });
}

// New point j takes control point c: its number and its sources, the input
// vertices turned into their points.
void numberNewPoint(const Detail& in, JoinScratch& s, std::size_t j, std::size_t c) {
    s.controlPointPoints[c] = static_cast<int32_t>(j);
    ElementSource& point = s.pointSources[s.keptPoints.size() + j];
    // Works on a copy: the control point's own source keeps its vertex indices, which the output
    // vertices still need.
    point = s.controlPoints[c].source;
    for (int32_t k = 0; k < usedSources(point); ++k) {
        point.indices[k] = in.vertexPoint.get(point.indices[k], 0);
    }
}

// New point j is control point keyOrder[j]: the joined records' control
// points, which are theirs alone and in record order, each record's in key
// order. Keys mostly come out ascending: the points are numbered in
// control-point order with the kept ones, and again only after a sort.
void numberNewPoints(const Detail& in, JoinScratch& s) {
    TrackedVector<KeyedControlPoint>& order = s.keyOrder;
    resizeLooking(order, s.controlPoints.size(), CookStop::current());
    resizeLooking(s.controlPointPoints, s.controlPoints.size(), CookStop::current());
    const auto kept = static_cast<int64_t>(s.keptPoints.size());
    resizeLooking(s.pointSources, s.keptPoints.size() + order.size(), CookStop::current());
    std::atomic<bool> descending{false};
    parallelForPages(kept + static_cast<int64_t>(order.size()), [&](int64_t first, int64_t last) {
        for (int64_t g = first; g < std::min(last, kept); ++g) {
            s.pointSources[static_cast<std::size_t>(g)] =
                singleSource(s.keptPoints[static_cast<std::size_t>(g)]);
        }
        bool down = false;
        // One range covers kept and new points, so a page may hold both: with 1000 kept points, g
        // = 1000 is control point 0.
        for (int64_t g = std::max(first, kept); g < last; ++g) {
            const auto c = static_cast<std::size_t>(g - kept);
            order[c] = {s.controlPoints[c].key, static_cast<int32_t>(c)};
            // Reads the neighbour's key from controlPoints, since order[c - 1] may lie in a page
            // that another task is still filling. A drop from one record to the next counts too;
            // by itself it costs a sorting pass but changes no order.
            down = down || (c > 0 && order[c].key < s.controlPoints[c - 1].key);
            numberNewPoint(in, s, c, c);
        }
        if (down) {
            descending.store(true, std::memory_order_relaxed);
        }
    });
    if (!descending.load(std::memory_order_relaxed)) {
        return;
    }
    StopCounter looks(CookStop::current(), kStopStretch);
    for (const JoinOutputPrim& r : s.records) {
        if (r.joined != 0) {
            const auto first = static_cast<std::size_t>(r.firstControlPoint);
            // Sorted record by record, so that a record's points stay together whatever keys the
            // other records use.
            sortByKey(order, first, first + static_cast<std::size_t>(r.controlPointCount));
            looks.add(r.controlPointCount + 1);
        }
    }
    parallelForPages(static_cast<int64_t>(order.size()), [&](int64_t first, int64_t last) {
        for (auto j = static_cast<std::size_t>(first); j < static_cast<std::size_t>(last); ++j) {
            // The sort only permuted the entries, so this pass overwrites each number and source
            // written by the first one.
            numberNewPoint(in, s, j, static_cast<std::size_t>(order[j].controlPoint));
        }
    });
}

// The passed-through records come first, so the vertices of the joined ones
// follow theirs in control-point order and take their sources from there.
void numberVertices(const Detail& in, JoinScratch& s) {
    const auto kept = static_cast<int32_t>(s.keptPoints.size());
    std::size_t passed = 0;
    for (const JoinOutputPrim& r : s.records) {
        if (r.joined == 0) {
            passed += static_cast<std::size_t>(in.primitiveInfo(r.sourcePrimitive).vertexCount);
        }
    }
    const std::size_t vertices = passed + s.controlPoints.size();
    // Only passed-through vertices get a stored source. Each control point adds one vertex, whose
    // source already lies in controlPoints.
    resizeLooking(s.vertexSources, passed, CookStop::current());
    resizeLooking(s.vertexPoints, vertices, CookStop::current());
    s.primSources.clear();
    std::size_t first = 0;
    for (const JoinOutputPrim& r : s.records) {
        s.primSources.push_back(r.sourcePrimitive);
        if (r.joined != 0) {
            parallelForPages(r.controlPointCount, [&](int64_t b, int64_t e) {
                for (int64_t j = b; j < e; ++j) {
                    const auto c = static_cast<std::size_t>(r.firstControlPoint + j);
                    const auto v = first + static_cast<std::size_t>(j);
                    // controlPointPoints counts from the first new point, so the kept ones are
                    // added: with 10 kept points, a control point numbered 1 becomes output point
                    // 11.
                    s.vertexPoints[v] = kept + s.controlPointPoints[c];
                }
            });
            first += static_cast<std::size_t>(r.controlPointCount);
            continue;
        }
        const PrimitiveInfo info = in.primitiveInfo(r.sourcePrimitive);
        for (int32_t i = 0; i < info.vertexCount; ++i) {
            const int64_t v = info.start + i;
            s.vertexSources[first] = singleSource(v);
            // This is never -1, because keepPoints flagged the points of the passed-through
            // primitives again.
            s.vertexPoints[first] = s.pointMap[static_cast<std::size_t>(in.vertexPoint.get(v, 0))];
            ++first;
        }
    }
}

// Empties the live list of the edge groups that came with the copy of the input, before
// buildJoinOutput carries them over anew. Going from last to first keeps the indices still to
// visit valid as entries leave.
void retireEdgeGroups(Detail& out) {
    for (std::size_t i = out.edgeGroups.live.size(); i-- > 0;) {
        moveItem(out.edgeGroups.live, i, out.edgeGroups.retired);
    }
}

// Writes each vertex's point, then each primitive's vertex range and curve data. The running first
// must advance just as in numberVertices, or primitives would take each other's vertices: counts
// 4, 3 and 10 start at 0, 4 and 7.
void writeTopology(Detail& out, const Detail& in, const JoinScratch& s) {
    parallelForPages(static_cast<int64_t>(s.vertexPoints.size()), [&](int64_t first, int64_t last) {
        out.vertexPoint.writePageRange(first, last, [&](int64_t b, int64_t e, auto* values) {
            for (int64_t v = b; v < e; ++v) {
                values[v & kPageMask] = s.vertexPoints[static_cast<std::size_t>(v)];
            }
        });
    });
    int64_t first = 0;
    for (std::size_t g = 0; g < s.records.size(); ++g) {
        const JoinOutputPrim& r = s.records[g];
        const auto p = static_cast<int64_t>(g);
        if (r.joined == 0) {
            const PrimitiveInfo info = in.primitiveInfo(r.sourcePrimitive);
            out.setPrimitive(p, first, info.vertexCount, info.closed);
            out.copyCurveInfo(p, in, r.sourcePrimitive);
            first += info.vertexCount;
            continue;
        }
        if (r.kind == 0) {
            out.setPrimitive(p, first, r.controlPointCount, r.closed != 0);
        } else {
            out.setCurvePrimitive(p, r.kind, first, r.controlPointCount, r.closed != 0, r.order,
                                  s.knots.data() + r.firstKnot, r.knotCount);
        }
        first += r.controlPointCount;
    }
}

// Kept points take their input positions, new ones their control points'.
void placePoints(Detail& out, const Detail& in, const JoinScratch& s) {
    PageAttribute<float>& positions = out.positions();
    const PageAttribute<float>& inPositions = std::get<PageAttribute<float>>(in.P()->values);
    Attribute* pw = out.findAttribute(AttributeOwner::Point, "Pw");
    // A Pw that cannot hold a number keeps whatever the interpolation gave it.
    if (pw && (pw->storage == Storage::String || pw->tupleSize < 1)) {
        pw = nullptr;
    }
    const auto kept = static_cast<int64_t>(s.keptPoints.size());
    const auto added = static_cast<int64_t>(s.keyOrder.size());
    // New points are looked up through keyOrder, as in numberNewPoint. Indexing controlPoints by j
    // directly would put positions on the wrong points after a sort.
    const auto positionOf = [&](int64_t j) -> const std::array<double, 4>& {
        return s.controlPoints[static_cast<std::size_t>(s.keyOrder[static_cast<std::size_t>(j)].controlPoint)]
            .position;
    };
    const int64_t t = positions.tupleSize();
    parallelForPages(kept + added, [&](int64_t first, int64_t last) {
        positions.writePageRange(first, last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t g = b; g < std::min(e, kept); ++g) {
                const int64_t p = s.keptPoints[static_cast<std::size_t>(g)];
                for (int64_t c = 0; c < t; ++c) {
                    values[(g & kPageMask) * t + c] = inPositions.get(p, c);
                }
            }
            for (int64_t g = std::max(b, kept); g < e; ++g) {
                const std::array<double, 4>& x = positionOf(g - kept);
                // Control point positions are stored multiplied by their weight x[3]: (2, 4, 6, 2)
                // lands at (1, 2, 3). A zero weight divides by 1 instead, which avoids infinite or
                // NaN coordinates.
                const double w = x[3] != 0.0 ? x[3] : 1.0;
                for (int32_t c = 0; c < 3; ++c) {
                    values[(g & kPageMask) * t + c] = static_cast<float>(x[static_cast<std::size_t>(c)] / w);
                }
            }
        });
    });
    if (pw) {
        std::visit(
            [&](auto& store) {
                using T = typename std::decay_t<decltype(store)>::ValueType;
                const int64_t stride = store.tupleSize();
                parallelForPages(kept + added, [&](int64_t first, int64_t last) {
                    store.writePageRange(std::max(first, kept), last, [&](int64_t b, int64_t e, T* values) {
                        for (int64_t g = b; g < e; ++g) {
                            // Only the first component receives the weight, and only for new
                            // points; the kept ones retain the Pw carried over from their input
                            // point.
                            values[(g & kPageMask) * stride] = fromDouble<T>(positionOf(g - kept)[3]);
                        }
                    });
                });
            },
            pw->values);
    }
}

}  // namespace

// Converts the general joining's result, left in work.joined, to the layout shared with polyline
// chains. The early return comes before either array grows, which is what leaves them unchanged on
// failure.
bool appendJoinedChain(const Detail& in, std::span<const int32_t> primitives,
                       std::span<const uint8_t> reversed, const JoinSettings& settings, JoinWork& work,
                       JoinControlPoints& controlPoints, TrackedVector<double>& knots,
                       JoinOutputPrim& record) {
    if (!joinChain(in, primitives, reversed, settings, work, record)) {
        return false;
    }
    const TrackedVector<BlendedCV>& cvs = work.joined.cvs;
    // Earlier chains' points are already in the array, so this chain's are written after them.
    const std::size_t first = controlPoints.size();
    resizeLooking(controlPoints, first + cvs.size(), CookStop::current());
    forEachPage(static_cast<int64_t>(cvs.size()), [&](std::size_t, int64_t b, int64_t e) {
        for (auto i = static_cast<std::size_t>(b); i < static_cast<std::size_t>(e); ++i) {
            JoinControlPoint& out = controlPoints[first + i];
            out.position = cvs[i].position;
            out.key = cvs[i].tag;
            out.source = toElementSource(cvs[i]);
        }
    });
    storeKnots(work.joined.knots, record.kind, knots);
    return true;
}

bool planJoinRecords(const Detail& in, const JoinSettings& settings, JoinScratch& s) {
    s.records.clear();
    s.controlPoints.clear();
    s.knots.clear();
    // The flags are reused to mark the members of chains, replacing what they held. They are not
    // resized here, so they must already have an entry per primitive.
    std::fill(s.primFlags.begin(), s.primFlags.end(), 0);
    const JoinChains& chains = s.chains;
    for (const int32_t p : chains.primitives) {
        s.primFlags[static_cast<std::size_t>(p)] = 1;
    }
    const CookStop stop = CookStop::current();
    for (int64_t p = 0; p < in.primitiveCount(); ++p) {
        checkStretch(stop, p);
        // With five primitives and one chain of 1 and 3, the records are 0, 2, 4 and the joined
        // one; with keepPrimitives they are 0 to 4 and the joined one.
        if (settings.keepPrimitives || s.primFlags[static_cast<std::size_t>(p)] == 0) {
            s.records.push_back(passedThrough(in, static_cast<int32_t>(p)));
        }
    }
    // Each chain counts its primitives, for a look between short chains.
    StopCounter looks(stop, kStopStretch);
    for (int32_t c = 0; c < chains.count(); ++c) {
        const auto first = static_cast<std::size_t>(chains.starts[static_cast<std::size_t>(c)]);
        // starts has one entry more than there are chains: 0, 3, 5 describe a chain of three
        // primitives and one of two.
        const auto size = static_cast<std::size_t>(chains.starts[static_cast<std::size_t>(c) + 1]) - first;
        looks.add(static_cast<int64_t>(size) + 1);
        const std::span<const int32_t> prims(chains.primitives.data() + first, size);
        const std::span<const uint8_t> reversed(chains.reversed.data() + first, size);
        JoinOutputPrim r;
        // The chain's first primitive becomes the joined one's entry in primSources, so a chain
        // must not be empty.
        r.sourcePrimitive = prims[0];
        r.firstControlPoint = static_cast<int32_t>(s.controlPoints.size());
        // Offsets rather than pointers, since later chains grow these arrays and may move them in
        // memory.
        r.firstKnot = static_cast<int32_t>(s.knots.size());
        if (joinsAsPolyline(in, prims, settings)) {
            appendPolylineChain(in, prims, reversed, settings, s.polyline, s.controlPoints, r);
        } else if (!appendJoinedChain(in, prims, reversed, settings, s.work, s.controlPoints, s.knots, r)) {
            // Records and control points of earlier chains stay in s, so on false the plan as a
            // whole is unusable.
            return false;
        }
        // The counts are taken from how far the arrays grew, which serves both ways of joining. A
        // polyline chain appends no knots, so its knotCount is 0.
        r.controlPointCount = static_cast<int32_t>(s.controlPoints.size()) - r.firstControlPoint;
        r.knotCount = static_cast<int32_t>(s.knots.size()) - r.firstKnot;
        s.records.push_back(r);
    }
    return true;
}

// The three numbering steps touch only s and read in, and their order is fixed: new points are
// placed after the final count of kept ones, and vertices need the numbers of both.
void buildJoinOutput(Detail& out, const Detail& in, JoinScratch& s) {
    keepPoints(in, s);
    numberNewPoints(in, s);
    numberVertices(in, s);
    retireEdgeGroups(out);
    const auto pointCount = static_cast<int64_t>(s.keptPoints.size() + s.keyOrder.size());
    const auto vertexCount = static_cast<int64_t>(s.vertexPoints.size());
    const auto primCount = static_cast<int64_t>(s.records.size());
    out.setPointCount(pointCount);
    // P is left out because placePoints computes it from the control points, dividing by their
    // weights.
    interpolatePointAttributesBesidesP(out, in, s.pointSources);
    interpolateGroups(out, in, AttributeOwner::Point, s.pointSources);
    out.clearCurves();
    out.setVertexAndPrimitiveCounts(vertexCount, primCount);
    interpolateAttributes(out, in, AttributeOwner::Vertex, vertexCount, JoinVertexSource{s});
    interpolateGroups(out, in, AttributeOwner::Vertex, vertexCount, JoinVertexSource{s});
    interpolateAttributes(out, in, AttributeOwner::Primitive, primCount, JoinPrimitiveSource{s});
    interpolateGroups(out, in, AttributeOwner::Primitive, primCount, JoinPrimitiveSource{s});
    groups::carryEdgeGroups(out, in, s.pointMap, [](int64_t, int64_t) { return true; });
    writeTopology(out, in, s);
    // Comes after the attribute interpolation, so that the weights it writes to Pw are not
    // overwritten by interpolated values.
    placePoints(out, in, s);
}

}  // namespace zv::geo::curve
