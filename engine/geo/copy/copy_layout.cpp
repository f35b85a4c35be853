/*
 * Prepares the index lists for copying a selected part of a detail and writes the vertex and
 * primitive topology of the copies. A pattern becomes matching point and primitive selections,
 * which are flattened into lists with vertices numbered from 0; the copy functions then shift
 * these local numbers by a base and a stride per copy. With an identity layout they read starts
 * and points straight from the source instead of the lists. Layout arrays are indexed 0 for
 * vertices, 1 for points and 2 for primitives.
 */
#include "geo/copy/copy_layout.h"

#include <atomic>

#include "core/cook_stop_work.h"
#include "core/element_selection.h"
#include "core/element_selection_tokens.h"
#include "core/group_type_selection.h"

namespace zv::geo::copy {

// k must be 0, 1 or 2, in the same order that indexes base, total and perCopy in the layout.
AttributeOwner ownerOfClass(int k) {
    constexpr AttributeOwner kOwners[] = {AttributeOwner::Vertex, AttributeOwner::Point,
                                          AttributeOwner::Primitive};
    return kOwners[k];
}

namespace {

void resetGroup(ElementGroup& g, int64_t n) {
    g.clear();
    g.resize(n);
}

// Every point used by a selected primitive.
void pointsOfPrims(const Detail& source, const ElementGroup& prims, ElementGroup& points) {
    resetGroup(points, source.pointCount());
    prims.bits.forEachSetBit(0, source.primitiveCount(), [&](int64_t q) {
        const PrimitiveInfo info = source.primitiveInfo(q);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            points.bits.set(source.vertexPoint.get(v, 0), true);
        }
    });
}

// Every primitive with vertices that all lie on selected points.
void primsOfPoints(const Detail& source, const ElementGroup& points, ElementGroup& prims) {
    resetGroup(prims, source.primitiveCount());
    for (int64_t q = 0; q < source.primitiveCount(); ++q) {
        const PrimitiveInfo info = source.primitiveInfo(q);
        // Without this start value a primitive with no vertices would count as fully selected.
        bool all = info.vertexCount > 0;
        for (int64_t v = info.start; all && v < info.start + info.vertexCount; ++v) {
            all = points.contains(source.vertexPoint.get(v, 0));
        }
        if (all) {
            prims.bits.set(q, true);
        }
    }
}

}  // namespace

// Returns true with groupUsed false when the pattern is blank, names edges or resolves to a class
// other than points and primitives; both selections are then left as they were. False is returned
// only when parsing the pattern fails.
bool selectCopySource(const Detail& source, std::string_view pattern, int32_t type, ElementGroup& points,
                      ElementGroup& prims, bool& groupUsed, TrackedString& error, PatternScratch* patterns) {
    groupUsed = false;
    if (isBlankPattern(pattern)) {
        return true;
    }
    // Type 0 guesses the class from the pattern, 2 asks for points, and other values stay with
    // primitives.
    AttributeOwner owner = AttributeOwner::Primitive;
    if (type == 0) {
        bool edge = false;
        owner = guessGroupClass(source, pattern, AttributeOwner::Primitive, edge, nullptr);
        if (edge) {
            return true;
        }
    } else if (type == 2) {
        owner = AttributeOwner::Point;
    }
    if (owner != AttributeOwner::Point && owner != AttributeOwner::Primitive) {
        return true;
    }
    const bool byPoints = owner == AttributeOwner::Point;
    ElementGroup& g = byPoints ? points : prims;
    resetGroup(g, byPoints ? source.pointCount() : source.primitiveCount());
    if (!parseElementPattern(source, owner, pattern, g, &error, patterns)) {
        return false;
    }
    groupUsed = true;
    // The parsed class decides the other one: selected points bring in only primitives that lie
    // wholly on them, selected primitives bring in each point they use. Either way, the points of
    // a selected primitive are selected too.
    if (byPoints) {
        primsOfPoints(source, points, prims);
    } else {
        pointsOfPrims(source, prims, points);
    }
    return true;
}

bool checkIdentityLayout(const Detail& source) {
    const int64_t prims = source.primitiveCount();
    // Pages only ever lower the flag, so relaxed stores in any order give the same result.
    std::atomic<bool> ok{true};
    parallelForPages(prims, [&](int64_t b, int64_t e) {
        int64_t a = source.primitiveInfo(b).start;
        if (b == 0 && a != 0) {
            ok.store(false, std::memory_order_relaxed);
        }
        for (int64_t i = b; i < e; ++i) {
            const PrimitiveInfo info = source.primitiveInfo(i);
            if (info.start != a) {
                ok.store(false, std::memory_order_relaxed);
                return;
            }
            a += info.vertexCount;
        }
        if (e == prims && a != source.vertexCount()) {
            ok.store(false, std::memory_order_relaxed);
        }
    });
    return ok.load();
}

// Without a group the list becomes 0 to count - 1, whatever it held. With a group the members are
// appended, so the list must come in empty.
void fillSelection(TrackedVector<int32_t>& list, ElementGroup* group, int64_t count) {
    if (!group) {
        list.resize(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            list[static_cast<size_t>(i)] = static_cast<int32_t>(i);
        }
        return;
    }
    list.reserve(static_cast<size_t>(group->memberCount()));
    // Members arrive in ascending order, which the binary search in expandPrimitives depends on.
    group->bits.forEachSetBit(0, count, [&](int64_t i) { list.push_back(static_cast<int32_t>(i)); });
}

// Appends to three lists that must start empty, so that primStart counts from 0. Two primitives
// with 3 and 4 vertices get the starts 0 and 3, whatever their starts in the source.
void expandPrimitives(const Detail& source, const TrackedVector<int32_t>& prims,
                      const TrackedVector<int32_t>* points, TrackedVector<int32_t>& vertices,
                      TrackedVector<int32_t>& vertexPoint, TrackedVector<int32_t>& primStart,
                      const CookStop& stop) {
    int64_t vertexTotal = 0;
    for (const int32_t q : prims) {
        vertexTotal += source.primitiveInfo(q).vertexCount;
    }
    vertices.reserve(static_cast<size_t>(vertexTotal));
    vertexPoint.reserve(static_cast<size_t>(vertexTotal));
    primStart.reserve(prims.size());
    StopCounter listed(stop, kStopStretch);
    for (const int32_t q : prims) {
        primStart.push_back(static_cast<int32_t>(vertices.size()));
        const PrimitiveInfo info = source.primitiveInfo(q);
        // The extra 1 makes primitives without vertices count towards the stop check too.
        listed.add(int64_t{info.vertexCount} + 1);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            const int64_t point = source.vertexPoint.get(v, 0);
            int32_t local = static_cast<int32_t>(point);
            if (points) {
                const auto it = std::lower_bound(points->begin(), points->end(), point);
                // The local number is the position in the sorted list: with points 4, 7 and 9
                // selected, point 7 becomes 1. A point outside the list gives -1.
                local = it != points->end() && *it == point ? static_cast<int32_t>(it - points->begin()) : -1;
            }
            vertices.push_back(static_cast<int32_t>(v));
            vertexPoint.push_back(local);
        }
    }
}

void buildCopyLists(const Detail& source, bool groupUsed, CopyXformScratch& s, const CookStop& stop) {
    fillSelection(s.points, groupUsed ? &s.sourcePoints : nullptr, source.pointCount());
    fillSelection(s.prims, groupUsed ? &s.sourcePrims : nullptr, source.primitiveCount());
    // Runs after the point list is filled, as it searches that list. Without a group the null
    // pointer keeps the source's point numbers, which equal their positions in the full list.
    expandPrimitives(source, s.prims, groupUsed ? &s.points : nullptr, s.vertices, s.vertexPoint, s.primStart,
                     stop);
}

void copyVertexPoints(Detail& out, const Detail& source, const CopyXformLayout& l,
                      const CopyXformScratch& s) {
    forCopies(l.base[0], l.total[0], [&](int64_t b, int64_t e) {
        out.vertexPoint.writePageRange(b, e, [&](int64_t pb, int64_t pe, long long* values) {
            for (int64_t i = pb; i < pe; ++i) {
                const int64_t j = l.localOf(0, i);
                const int64_t p =
                    l.identityLayout ? source.vertexPoint.get(j, 0) : s.vertexPoint[static_cast<size_t>(j)];
                // Copy number 1 adds no stride. With base 100, 8 points per copy, copy 3 and p = 5
                // the result is 100 + 2 * 8 + 5 = 121. The mask turns i into its slot within the
                // page.
                values[i & kPageMask] = l.base[1] + (l.copyOf(0, i) - 1) * l.perCopy[1] + p;
            }
        });
    });
}

void copyPrimitiveTopology(Detail& out, const Detail& source, const CopyXformLayout& l,
                           const CopyXformScratch& s) {
    forCopies(l.base[2], l.total[2], [&](int64_t b, int64_t e) {
        out.primStart.writePageRange(b, e, [&](int64_t pb, int64_t pe, long long* values) {
            for (int64_t i = pb; i < pe; ++i) {
                const int64_t j = l.localOf(2, i);
                const int64_t start =
                    l.identityLayout ? source.primStart.get(j, 0) : s.primStart[static_cast<size_t>(j)];
                // A start counts vertices, hence the base and stride of class 0, although i and
                // its copy number belong to class 2. With base 50, 12 vertices per copy, copy 2
                // and start 4 this gives 66.
                values[i & kPageMask] = l.base[0] + (l.copyOf(2, i) - 1) * l.perCopy[0] + start;
            }
        });
        out.primVertexCount.writePageRange(b, e, [&](int64_t pb, int64_t pe, long long* values) {
            for (int64_t i = pb; i < pe; ++i) {
                // Vertex counts and closed flags do not depend on the copy, so they are taken from
                // the source primitive without a shift.
                values[i & kPageMask] = source.primVertexCount.get(sourceOf(l, s, 2, l.localOf(2, i)), 0);
            }
        });
        out.primClosed.writePageRange(b, e, [&](int64_t pb, int64_t pe, long long* values) {
            for (int64_t i = pb; i < pe; ++i) {
                values[i & kPageMask] = source.primClosed.get(sourceOf(l, s, 2, l.localOf(2, i)), 0);
            }
        });
    });
}

}  // namespace zv::geo::copy
