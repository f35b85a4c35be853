/*
 * Turns a group pattern into a selection of points, vertices or primitives, even when the pattern
 * names another class. selectElements settles the class from the menu value or from
 * guessGroupClass, then evaluates the pattern straight into the result, or into a scratch group
 * that is converted through the primitives or the edge list. The converters only add elements, so
 * they rely on selectElements having emptied and sized the result first.
 */
#include "core/group_type_selection.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "core/edge_selection.h"
#include "core/edge_selection_path.h"
#include "core/element_selection.h"
#include "core/element_selection_tokens.h"

namespace zv::geo {

namespace {

bool keepsGroupTables(AttributeOwner c) {
    return c == AttributeOwner::Point || c == AttributeOwner::Vertex || c == AttributeOwner::Primitive;
}

bool namesVisibleGroup(const Detail& detail, AttributeOwner c, std::string_view rest, TrackedString& name) {
    for (const TrackedPtr<ElementGroup>& g : detail.groupTables[static_cast<std::size_t>(c)].live) {
        if (!g->internal && groupNameMatches(detail.strings(), g->nameId, rest, name)) {
            return true;
        }
    }
    return false;
}

bool namesVisibleEdgeGroup(const Detail& detail, std::string_view rest, TrackedString& name) {
    for (const TrackedPtr<EdgeGroup>& g : detail.edgeGroups.live) {
        if (!g->internal() && groupNameMatches(detail.strings(), g->nameId(), rest, name)) {
            return true;
        }
    }
    return false;
}

int64_t pointOf(const Detail& detail, int64_t vertex) {
    return detail.vertexPoint.get(vertex, 0);
}

// out (emptied, sized to the owner) receives the owner's elements on the
// edges that pattern selects.
void selectFromEdges(const Detail& detail, std::string_view pattern, AttributeOwner owner, ElementGroup& out,
                     PatternScratch& scratch) {
    EdgeGroup& edges = scratch.edgeSelection;
    parseEdgePattern(detail, pattern, edges, nullptr, &scratch);
    if (owner == AttributeOwner::Point) {
        // A stored edge group may name points beyond the point count.
        const int64_t points = out.bits.size();
        edges.forEachEdge([&](int64_t a, int64_t b) {
            // An edge with either end out of range is dropped whole, so its valid end is not
            // selected through it.
            if (a < points && b < points) {
                out.add(a);
                out.add(b);
            }
        });
        return;
    }
    if (owner != AttributeOwner::Vertex && owner != AttributeOwner::Primitive) {
        return;
    }
    const int64_t primitives = detail.primitiveCount();
    for (int64_t p = 0; p < primitives; ++p) {
        forEachPrimitiveEdge(detail, p, [&](int64_t v, int64_t w) {
            if (!edges.contains(pointOf(detail, v), pointOf(detail, w))) {
                return true;
            }
            if (owner == AttributeOwner::Primitive) {
                out.add(p);
                // One selected edge is enough for the primitive, so its other edges need no look.
                return false;
            }
            // Takes this primitive's own corners of the edge; a neighbour's vertices at the same
            // points join only when its own walk meets a selected edge.
            out.add(v);
            out.add(w);
            return true;
        });
    }
}

// Calls visit(p, e) for the owner's elements e of primitive p that touch a
// member of k, a selection of class c, in the walk's order; with owner
// Primitive only the first.
template <class Visit>
void forEachTouched(const Detail& detail, const ElementGroup& k, AttributeOwner c, AttributeOwner owner,
                    int64_t p, Visit&& visit) {
    const PrimitiveInfo info = detail.primitiveInfo(p);
    for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
        const int64_t w = pointOf(detail, v);
        // The index tested follows the class of k, while the one visited follows owner. If vertex
        // 9 lies at point 5 and k holds vertex 9, owner Point visits 5. With class Primitive the
        // test gives the same answer for every vertex, so a selected primitive passes on all its
        // vertices or their points.
        const int64_t member = c == AttributeOwner::Point ? w : c == AttributeOwner::Vertex ? v : p;
        if (!k.contains(member)) {
            continue;
        }
        if (owner == AttributeOwner::Primitive) {
            visit(p);
            return;
        }
        visit(owner == AttributeOwner::Point ? w : v);
    }
}

// Unordered: the primitives mark what they touch side by side, one byte per
// element, and the marks are written page by page.
void convertUnordered(const Detail& detail, const ElementGroup& k, AttributeOwner c, AttributeOwner owner,
                      ElementGroup& out) {
    const int64_t count = out.bits.size();
    TrackedVector<uint8_t> marks(static_cast<std::size_t>(count), 0);
    std::atomic<bool> marked{false};
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, detail.primitiveCount(), 512),
                      [&](const tbb::blocked_range<int64_t>& r) {
                          bool any = false;
                          for (int64_t p = r.begin(); p < r.end(); ++p) {
                              forEachTouched(detail, k, c, owner, p, [&](int64_t e) {
                                  if (e >= 0 && e < count) {
                                      // Primitives in different tasks can share a point and mark
                                      // the same byte, so the store has to be atomic. Relaxed
                                      // order is enough, as the marks are read only after
                                      // parallel_for has returned.
                                      std::atomic_ref<uint8_t>(marks[static_cast<std::size_t>(e)])
                                          .store(1, std::memory_order_relaxed);
                                      any = true;
                                  }
                              });
                          }
                          if (any) {
                              marked.store(true, std::memory_order_relaxed);
                          }
                      });
    // With nothing marked, out stays empty and markChanged is not called.
    if (!marked.load(std::memory_order_relaxed)) {
        return;
    }
    out.bits.markChanged();
    const int64_t pages = (count + BitArray::kPageBits - 1) / BitArray::kPageBits;
    // The words are built locally and each page number is handled by one task, so no two tasks
    // write the same page.
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, pages, 16), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t page = r.begin(); page < r.end(); ++page) {
            const int64_t first = page * BitArray::kPageBits;
            const int64_t bits = std::min(BitArray::kPageBits, count - first);
            uint64_t words[BitArray::kPageWords] = {};
            bool any = false;
            for (int64_t i = 0; i < bits; ++i) {
                if (marks[static_cast<std::size_t>(first + i)]) {
                    // An offset of 70 ends up in bit 6 of word 1.
                    words[i >> 6] |= uint64_t{1} << (i & 63);
                    any = true;
                }
            }
            // Pages without a mark can be skipped because out was emptied beforehand, so they hold
            // no members.
            if (any) {
                out.bits.setPage(page, words, bits);
            }
        }
    });
}

// out (emptied, sized to the owner) receives the owner's elements that
// touch a member of k, a selection of class c.
void convertSelection(const Detail& detail, const ElementGroup& k, AttributeOwner c, AttributeOwner owner,
                      ElementGroup& out) {
    if (!keepsGroupTables(owner)) {
        return;
    }
    if (!out.ordered) {
        convertUnordered(detail, k, c, owner, out);
        return;
    }
    // Runs on one thread because the order of the add calls becomes the order of the group.
    const int64_t primitives = detail.primitiveCount();
    for (int64_t p = 0; p < primitives; ++p) {
        forEachTouched(detail, k, c, owner, p, [&](int64_t e) { out.add(e); });
    }
}

}  // namespace

AttributeOwner guessGroupClass(const Detail& detail, std::string_view pattern, AttributeOwner owner,
                               bool& isEdge, bool* found) {
    isEdge = false;
    AttributeOwner result = AttributeOwner::Primitive;
    bool hint = false;
    TrackedString name;
    forEachPatternToken(pattern, [&](std::string_view token) {
        const std::string_view rest = skipPatternPrefixes(token);
        // A leading digit is enough to pass a token over, even when a group has that very name.
        if (rest.empty() || rest.front() == '@' || isDecimalDigit(rest.front()) || rest == "*") {
            return true;
        }
        // Tested before the group tables, so a token that reads as a point path means edges even
        // if a group has that name.
        if (isPointPath(rest)) {
            isEdge = true;
            hint = true;
            return false;
        }
        // The owner comes first, so a name used in several classes resolves to the owner's: with
        // owner Point and a group "top" among both points and primitives, the answer is Point. The
        // owner's second turn in the list comes only after it failed to match, so it changes
        // nothing.
        const AttributeOwner probes[] = {owner, AttributeOwner::Primitive, AttributeOwner::Point,
                                         AttributeOwner::Vertex};
        for (const AttributeOwner c : probes) {
            if (keepsGroupTables(c) && namesVisibleGroup(detail, c, rest, name)) {
                result = c;
                hint = true;
                return false;
            }
        }
        if (namesVisibleEdgeGroup(detail, rest, name)) {
            isEdge = true;
            hint = true;
            return false;
        }
        return true;
    });
    if (found) {
        *found = hint;
    }
    return result;
}

bool selectElements(const Detail& detail, std::string_view pattern, GroupTypeParm type, AttributeOwner owner,
                    ElementGroup& out, bool& all, TrackedString* error, PatternScratch* scratch) {
    if (isBlankPattern(pattern)) {
        all = true;
        return true;
    }
    all = false;

    bool edges = false;
    AttributeOwner c = AttributeOwner::Primitive;
    switch (type) {
        case GroupTypeParm::Vertices:
            c = AttributeOwner::Vertex;
            break;
        case GroupTypeParm::Edges:
            edges = true;
            break;
        case GroupTypeParm::Points:
            c = AttributeOwner::Point;
            break;
        case GroupTypeParm::Prims:
            c = AttributeOwner::Primitive;
            break;
        default:
            c = guessGroupClass(detail, pattern, owner, edges, nullptr);
            break;
    }

    out.clear();
    out.resize(detail.attributes(owner).elementCount);
    std::optional<PatternScratch> own;
    // Built only when the caller passes no scratch; own lives until the function returns, so the
    // reference stays valid throughout.
    PatternScratch& s = scratch ? *scratch : own.emplace();
    if (edges) {
        selectFromEdges(detail, pattern, owner, out, s);
        return true;
    }
    // No conversion is needed here, so an ordered out gets the order of the pattern rather than
    // that of the primitive walk.
    if (c == owner) {
        return parseElementPattern(detail, owner, pattern, out, error, &s);
    }
    ElementGroup& k = s.classGroup;
    // The scratch group may carry the settings of an earlier call, so owner, internal and order
    // are all set again. It can be unordered because the conversion only asks it for membership.
    k.owner = c;
    k.internal = false;
    k.setOrdered(false);
    k.clear();
    k.resize(detail.attributes(c).elementCount);
    if (!parseElementPattern(detail, c, pattern, k, error, &s)) {
        return false;
    }
    convertSelection(detail, k, c, owner, out);
    return true;
}

}  // namespace zv::geo
