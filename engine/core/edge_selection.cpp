/*
 * Turns an edge pattern into a set of edges in two stages. The first gathers the edges named by
 * point paths and walks the primitives to learn which of them the geometry has. The second
 * evaluates each term into a token group and applies it to out, so a later term acts on the result
 * of the earlier ones. All sets are EdgeGroup objects, which refuse repeats, so an edge shared by
 * two primitives is held once.
 */
#include "core/edge_selection.h"

#include <optional>

#include "core/cook_stop_work.h"
#include "core/edge_selection_path.h"
#include "core/element_selection_tokens.h"

namespace zv::geo {

namespace {

// The edges named by the pattern's point paths that the detail has, found in
// one walk over the primitives that ends once every named edge is found.
void findPathEdges(const Detail& detail, std::string_view pattern, EdgeGroup& existing) {
    EdgeGroup candidates(nullptr, {}, false);
    forEachPatternToken(pattern, [&](std::string_view token) {
        const std::string_view rest = skipPatternPrefixes(token);
        if (isPointPath(rest)) {
            forEachPathEdge(rest, [&](int64_t a, int64_t b) { candidates.add(a, b); });
        }
        return true;
    });
    if (candidates.count() == 0) {
        return;
    }
    const int64_t points = detail.pointCount();
    // One byte per point screens primitive edges ahead of the hash lookup. For p3-7-8 the points
    // 3, 7 and 8 are marked, so an edge 3-8 passes the screen and is turned down only by
    // candidates.contains.
    TrackedVector<unsigned char> marked(static_cast<std::size_t>(points), 0);
    candidates.forEachEdge([&](int64_t a, int64_t b) {
        // A path may name points past the end; such an edge cannot exist, so it marks neither of
        // its ends.
        if (a < points && b < points) {
            marked[static_cast<std::size_t>(a)] = 1;
            marked[static_cast<std::size_t>(b)] = 1;
        }
    });
    auto isMarked = [&](int64_t point) {
        // The bounds come first, so a vertex without a valid point never indexes marked.
        return point >= 0 && point < points && marked[static_cast<std::size_t>(point)] != 0;
    };
    const int64_t primitives = detail.primitiveCount();
    // existing receives nothing but candidates, so equal counts mean all are found. A path that
    // names an absent edge makes the walk visit every primitive.
    for (int64_t p = 0; p < primitives && existing.count() < candidates.count(); ++p) {
        forEachPrimitiveEdge(detail, p, [&](int64_t v, int64_t w) {
            const int64_t a = detail.vertexPoint.get(v, 0);
            const int64_t b = detail.vertexPoint.get(w, 0);
            if (isMarked(a) && isMarked(b) && candidates.contains(a, b)) {
                existing.add(a, b);
            }
            return true;
        });
    }
}

// Unites t with the visible groups whose name matches body. If none matches, t stays empty and the
// term adds or removes nothing, while its complement adds every edge.
void addNamedEdgeGroups(const Detail& detail, std::string_view body, EdgeGroup& t, TrackedString& name) {
    for (const TrackedPtr<EdgeGroup>& g : detail.edgeGroups.live) {
        if (g->internal() || !groupNameMatches(detail.strings(), g->nameId(), body, name)) {
            continue;
        }
        g->forEachEdge([&](int64_t a, int64_t b) { t.add(a, b); });
    }
}

}  // namespace

bool parseEdgePattern(const Detail& detail, std::string_view pattern, EdgeGroup& out, TrackedString*,
                      PatternScratch* scratch) {
    out.clear();
    if (isBlankPattern(pattern)) {
        addAllEdges(detail, out);
        return true;
    }
    EdgeGroup existing(nullptr, {}, false);
    findPathEdges(detail, pattern, existing);

    std::optional<PatternScratch> own;
    // A caller's scratch lends its groups; without one, a local scratch lives until the function
    // returns.
    PatternScratch& s = scratch ? *scratch : own.emplace();
    EdgeGroup& t = s.edgeTokenGroup;
    EdgeGroup& all = s.allEdges;
    // The full edge set is built at the first complement and shared by later ones. The flag starts
    // false in each call because a scratch may still hold the edges of another detail.
    bool allFilled = false;
    TrackedString name;
    forEachPatternTerm(pattern, [&](bool subtract, bool complement, std::string_view body) {
        t.clear();
        t.setInternal(false);
        if (body == "*") {
            addAllEdges(detail, t);
        } else if (isPointPath(body)) {
            forEachPathEdge(body, [&](int64_t a, int64_t b) {
                if (existing.contains(a, b)) {
                    t.add(a, b);
                }
            });
        } else {
            addNamedEdgeGroups(detail, body, t, name);
        }

        if (complement) {
            if (!allFilled) {
                all.clear();
                addAllEdges(detail, all);
                allFilled = true;
            }
            // A complement only adds: edges already in out stay there even when t holds them.
            all.forEachEdge([&](int64_t a, int64_t b) {
                if (!t.contains(a, b)) {
                    out.add(a, b);
                }
            });
        } else if (subtract) {
            t.forEachEdge([&](int64_t a, int64_t b) { out.remove(a, b); });
        } else {
            t.forEachEdge([&](int64_t a, int64_t b) { out.add(a, b); });
        }
        return true;
    });
    return true;
}

void addAllEdges(const Detail& detail, EdgeGroup& group, const CookStop& stop) {
    // A primitive of c vertices has at most c edges, so the vertex count bounds what is added:
    // four closed quads with 16 vertices give at most 16 edges, fewer when some are shared.
    group.reserve(detail.vertexCount() + group.count());
    const int64_t primitives = detail.primitiveCount();
    // A step is a table insertion, costly beside the count.
    StopCounter edges(stop, kRecordsPerLook);
    for (int64_t p = 0; p < primitives; ++p) {
        forEachPrimitiveEdge(detail, p, [&](int64_t v, int64_t w) {
            edges.add(1);
            group.add(detail.vertexPoint.get(v, 0), detail.vertexPoint.get(w, 0));
            return true;
        });
    }
}

}  // namespace zv::geo
