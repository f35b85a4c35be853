/*
 * Carries a computed split into a Detail. writeSplit first raises the point count, then fills the
 * new tail of the point attributes and point groups, re-points the vertices and, if there are edge
 * groups, prunes them. That order matters: values can only go to points that exist, and pruning
 * reads its edges back from the rewritten vertex table. promoteAttributes is a separate pass that
 * reads the vertex table as it stands, picks one vertex per point and moves the compared
 * attributes over one at a time.
 */
#include "geo/topology/split_write.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>

#include "core/cook_stop_work.h"
#include "core/stop_sort.h"
#include "geo/groups/edge_walk.h"
#include "geo/topology/split_classes.h"

namespace zv::geo::topology {

namespace {

// Writes the new points a stretch at a time, each stretch ending on a page
// boundary, with a look at stop between two.
template <class T>
void copyPoints(PageAttribute<T>& values, int64_t inputPoints, const TrackedVector<int32_t>& sourcePoints,
                const CookStop& stop) {
    const int64_t t = values.tupleSize();
    const int64_t last = inputPoints + static_cast<int64_t>(sourcePoints.size());
    for (int64_t first = inputPoints; first < last;) {
        // Rounds up to the next multiple of the stretch: a start one and a half stretches in ends
        // at two, so only the first and last stretch can be short.
        const int64_t end = std::min(last, (first / kStopStretch + 1) * kStopStretch);
        values.writePageRange(first, end, [&](int64_t b, int64_t e, T* page) {
            for (int64_t i = b; i < e; ++i) {
                // New points are numbered after the input's: with 10 input points, point 12 reads
                // sourcePoints[2].
                const int32_t source = sourcePoints[static_cast<size_t>(i - inputPoints)];
                for (int64_t c = 0; c < t; ++c) {
                    page[(i & kPageMask) * t + c] = values.get(source, c);
                }
            }
        });
        first = end;
        if (first < last) {
            stop.check();
        }
    }
}

// Writes the pages of the vertex-to-point table on which some vertex changes.
void writeVertexPoints(Detail& d, const TrackedVector<int32_t>& vertexPoints, const CookStop& stop) {
    const int64_t vertices = d.vertexCount();
    for (int64_t first = 0; first < vertices; first += kPageSize) {
        checkStretch(stop, first);
        const int64_t last = std::min(first + kPageSize, vertices);
        int64_t v = first;
        // Skips the leading vertices that keep their point, so a page without a change is never
        // opened for writing. From the first difference on, the rest of the page is written,
        // unchanged vertices included.
        while (v < last && d.vertexPoint.get(v, 0) == vertexPoints[static_cast<size_t>(v)]) {
            ++v;
        }
        if (v == last) {
            continue;
        }
        d.vertexPoint.writePageRange(v, last, [&](int64_t b, int64_t e, long long* page) {
            for (int64_t i = b; i < e; ++i) {
                page[i & kPageMask] = vertexPoints[static_cast<size_t>(i)];
            }
        });
    }
}

void addNewPointsToGroups(Detail& d, int64_t inputPoints, const TrackedVector<int32_t>& sourcePoints,
                          const CookStop& stop) {
    for (const TrackedPtr<ElementGroup>& g : d.groupTables[0].live) {
        forEachIndexLooking(static_cast<int64_t>(sourcePoints.size()), stop, [&](int64_t k) {
            const int64_t target = inputPoints + k;
            // Two new points may share a source; each is tested by its own number, so both join
            // the group.
            if (g->contains(sourcePoints[static_cast<size_t>(k)]) && !g->contains(target)) {
                g->add(target);
            }
        });
    }
}

// One key for both directions of an edge: (7, 3) and (3, 7) both give 3 << 32 | 7. Point numbers
// must fit 32 bits, or the halves would overlap.
uint64_t edgeKey(int64_t a, int64_t b) {
    const auto lo = static_cast<uint64_t>(std::min(a, b));
    const auto hi = static_cast<uint64_t>(std::max(a, b));
    return lo << 32 | hi;
}

// Gathers a key for every edge the primitives have after re-pointing, sorts the keys, then looks
// up each group edge among them.
void pruneEdgeGroups(Detail& d, SplitPointsScratch& s, const CookStop& stop) {
    s.edgeKeys.clear();
    const auto pointOf = [&](int64_t v) {
        return d.vertexPoint.get(v, 0);
    };
    // A primitive's work is its edges, counted in bulk; a long primitive
    // looks along itself.
    StopCounter edges(stop, kStopStretch);
    for (int64_t prim = 0; prim < d.primitiveCount(); ++prim) {
        const PrimitiveInfo info = d.primitiveInfo(prim);
        const int64_t n = info.vertexCount;
        // The extra 1 makes primitives without vertices count too, so a long run of them still
        // reaches a look at stop.
        edges.add(n + 1);
        if (n < 2) {
            continue;
        }
        reserveLooking(s.edgeKeys, s.edgeKeys.size() + static_cast<size_t>(n), stop);
        for (int64_t i = 0; i + 1 < n; ++i) {
            checkStretch(stop, i);
            s.edgeKeys.push_back(edgeKey(pointOf(info.start + i), pointOf(info.start + i + 1)));
        }
        // A closed primitive of 4 vertices has 3 inner edges and this closing one. With 2 vertices
        // the closing edge would repeat the only edge.
        if (info.closed && n != 2) {
            s.edgeKeys.push_back(edgeKey(pointOf(info.start + n - 1), pointOf(info.start)));
        }
    }
    // The binary search below needs the order; an edge shared by several primitives stays in as
    // duplicates, which do no harm.
    sortWithStop(s.edgeKeys.begin(), s.edgeKeys.end(), std::less<uint64_t>(), stop);
    TrackedVector<std::pair<int64_t, int64_t>> gone;
    for (const TrackedPtr<EdgeGroup>& g : d.edgeGroups.live) {
        // Edges to drop are collected first and removed after the walk, so the group does not
        // change while it is being iterated.
        gone.clear();
        groups::forEachEdgeLooking(*g, stop, [&](int64_t a, int64_t b) {
            if (!std::binary_search(s.edgeKeys.begin(), s.edgeKeys.end(), edgeKey(a, b))) {
                pushBackLooking(gone, {a, b}, stop);
            }
        });
        StopCounter removals(stop, kRecordsPerLook);
        for (const auto& [a, b] : gone) {
            removals.add(1);
            g->remove(a, b);
        }
    }
}

// Point i takes the value that element element(i) of source holds, for the
// first count components, where element(i) >= 0.
template <class T, class Element>
void promoteValues(PageAttribute<T>& target, const PageAttribute<T>& source, int64_t count, int64_t points,
                   Element element, const CookStop& stop) {
    forEachIndexLooking(points, stop, [&](int64_t i) {
        const int64_t e = element(i);
        // A point without an element keeps what target already holds, which for "P" is its old
        // position.
        if (e < 0) {
            return;
        }
        for (int64_t c = 0; c < count; ++c) {
            target.set(i, c, source.get(e, c));
        }
    });
}

void promoteOne(Detail& d, const SplitAttribute& entry, const SplitPointsScratch& s,
                const TrackedVector<int32_t>& pointFirstVertex, const CookStop& stop) {
    const Attribute* source = compareAttribute(d, entry);
    if (!source) {
        return;
    }
    const std::string_view name = entry.attributeName;
    const int64_t points = d.pointCount();
    const auto element = [&](int64_t i) -> int64_t {
        const int32_t b = pointFirstVertex[static_cast<size_t>(i)];
        // The test for -1 has to come before the lookup below, which uses b as an index. For a
        // primitive attribute, a point whose first vertex is 12 reads the primitive in
        // vertexPrims[12].
        if (b < 0 || !entry.isPrimitive) {
            return b;
        }
        return s.vertexPrims[static_cast<size_t>(b)];
    };
    Attribute* target = d.P();
    if (name != "P") {
        TrackedVector<double> defaults;
        sourceDefaultsAsDoubles(*source, defaults);
        AttributeSet& pointSet = d.attributes(AttributeOwner::Point);
        // An existing point attribute of this name may differ in storage or tuple size, so it is
        // replaced rather than written into.
        pointSet.remove(name);
        target =
            pointSet.create(name, source->storage, std::max<int64_t>(source->tupleSize, 1), source->typeInfo,
                            source->storage == Storage::String ? nullptr : defaults.data());
        // The values copied below are string ids, so the target must hold its own reference to
        // each. insert reports whether an id is new, which keeps it to one reference per distinct
        // id.
        if (source->storage == Storage::String && target->storage == Storage::String && target->strings) {
            for (const int32_t id : source->stringIds) {
                if (target->stringIds.insert(id).second) {
                    target->strings->addRef(id);
                }
            }
        }
    }
    // The positions keep their storage: only a source of the same storage
    // writes them, at most as many components as they have.
    const int64_t count = std::min(source->tupleSize, target->tupleSize);
    std::visit(
        [&](auto& to) {
            using Store = std::decay_t<decltype(to)>;
            if (const auto* from = std::get_if<Store>(&source->values)) {
                promoteValues(to, *from, count, points, element, stop);
            }
        },
        target->values);
    // Comes last because source points into this set and its values are read up to here.
    d.attributes(entry.isPrimitive ? AttributeOwner::Primitive : AttributeOwner::Vertex).remove(name);
}

}  // namespace

void copyNewPointValues(Detail& d, int64_t inputPoints, const TrackedVector<int32_t>& sourcePoints,
                        const CookStop& stop) {
    for (const TrackedPtr<Attribute>& a : d.attributes(AttributeOwner::Point).live) {
        std::visit([&](auto& values) { copyPoints(values, inputPoints, sourcePoints, stop); }, a->values);
    }
}

void writeSplit(Detail& d, SplitPointsScratch& s, const CookStop& stop) {
    // Taken before the count grows: 8 points and 2 sources give 10 points, the new ones being 8
    // and 9.
    const int64_t inputPoints = d.pointCount();
    d.setPointCount(inputPoints + static_cast<int64_t>(s.sourcePoints.size()));
    copyNewPointValues(d, inputPoints, s.sourcePoints, stop);
    addNewPointsToGroups(d, inputPoints, s.sourcePoints, stop);
    writeVertexPoints(d, s.vertexPoints, stop);
    if (!d.edgeGroups.live.empty()) {
        pruneEdgeGroups(d, s, stop);
    }
}

void sourceDefaultsAsDoubles(const Attribute& a, TrackedVector<double>& out) {
    out.assign(static_cast<size_t>(std::max<int64_t>(a.tupleSize, 1)), 0.0);
    std::visit(
        [&](const auto& values) {
            const auto& defaults = values.defaults();
            // A negative tuple size is clamped before the cast, which would otherwise make it
            // huge. Tuple size 3 with the single default 1 gives (1, 0, 0).
            const size_t n =
                std::min(static_cast<size_t>(std::max<int64_t>(a.tupleSize, 0)), defaults.size());
            for (size_t k = 0; k < n; ++k) {
                out[k] = static_cast<double>(defaults[k]);
            }
        },
        a.values);
}

void promoteAttributes(Detail& d, const SplitPointsScratch& s, const CookStop& stop) {
    const int64_t points = d.pointCount();
    TrackedVector<int32_t> pointFirstVertex;
    assignLooking(pointFirstVertex, static_cast<size_t>(points), -1, stop);
    const int64_t vertices = d.vertexCount();
    forEachIndexLooking(vertices, stop, [&](int64_t i) {
        // Runs from the last vertex to the first, so the lowest one is written last and stays: for
        // a point used by vertices 2 and 9, 9 is stored first and 2 replaces it. Unused points
        // keep -1.
        const int64_t v = vertices - 1 - i;
        const int64_t p = d.vertexPoint.get(v, 0);
        if (p >= 0 && p < points) {
            pointFirstVertex[static_cast<size_t>(p)] = static_cast<int32_t>(v);
        }
    });
    // Entries run in list order; except for "P", a later entry of the same name replaces the point
    // attribute an earlier one made.
    for (const SplitAttribute& entry : s.compareList) {
        promoteOne(d, entry, s, pointFirstVertex, stop);
    }
}

}  // namespace zv::geo::topology
