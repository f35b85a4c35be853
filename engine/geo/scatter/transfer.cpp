/*
 * Carries attributes and groups of the input over to the scattered points. A list is built first
 * with one entry per attribute name, and each entry is then created on the points and filled,
 * numbers page by page in parallel and strings point after point. Real values of points and
 * vertices are blended with the weights of the place on the primitive; everything else is copied
 * from a single element. Groups and detail attributes bypass the list and are read straight from
 * the input. Names come from the input's string table, so an input without one carries nothing
 * over.
 */
#include "geo/scatter/transfer.h"

#include <algorithm>
#include <string_view>
#include <variant>

#include "core/attribute_match.h"
#include "core/cook_stop_work.h"
#include "core/name_pattern.h"
#include "core/page_attribute.h"
#include "geo/scatter/output.h"

namespace zv::geo::scatter {

namespace {

// Runs in step with the four TransferPatterns. The order is also a ranking: where a name occurs
// under several owners, the later one here wins.
constexpr AttributeOwner kPatternOwners[] = {AttributeOwner::Detail, AttributeOwner::Primitive,
                                             AttributeOwner::Point, AttributeOwner::Vertex};

// Only these are blended. Halfway between integers 3 and 8 a blend would store 5, a value that
// neither element has.
bool isReal(Storage s) {
    return s == Storage::Float || s == Storage::Double;
}

// The vertex weights and nearest vertex of point i.
struct PointWeights {
    // The record gives the shape, the vertex count, the first vertex and the number of the
    // primitive in the input.
    PrimRecord prim;
    // A vertex number in the whole detail, not a position within the primitive.
    int64_t nearest = 0;
};

// Needs room in w for every vertex of the primitive. The nearest vertex is found as a position in
// the primitive and shifted: first vertex 40 and position 2 give 42.
PointWeights weighPoint(const PointSources& points, int64_t i, VertexBuffer<double>& w) {
    PointWeights r;
    r.prim = points.surface->record(points.prim[i]);
    vertexWeights(r.prim.shape, r.prim.vertexCount, w.data(), points.u[i], points.v[i]);
    r.nearest = r.prim.firstVertex + nearestVertex(w.data(), r.prim.vertexCount);
    return r;
}

// Picks the one element to copy from: the primitive itself, the nearest vertex, or the point under
// that vertex. A detail has only element 0.
int64_t copiedElement(const Detail& in, const PointWeights& pw, AttributeOwner owner) {
    switch (owner) {
        case AttributeOwner::Primitive:
            return pw.prim.prim;
        case AttributeOwner::Vertex:
            return pw.nearest;
        case AttributeOwner::Point:
            return in.vertexPoint.get(pw.nearest, 0);
        case AttributeOwner::Detail:
            break;
    }
    return 0;
}

// m is the number of components copied and t the stride in the destination. They differ for a
// source of tuple size 0, whose destination is made 1 wide: m is then 0 and no component is
// copied.
template <class T>
void transferPages(PageAttribute<T>& dst, const PageAttribute<T>& src, const TransferAttrib& entry,
                   const PointSources& points, int64_t m) {
    const Detail& in = *points.surface->detail;
    const bool interpolate = isReal(entry.source->storage) &&
                             (entry.owner == AttributeOwner::Point || entry.owner == AttributeOwner::Vertex);
    const int64_t t = dst.tupleSize();
    parallelForPages(points.count, [&](int64_t first, int64_t last) {
        dst.writePageRange(first, last, [&](int64_t b, int64_t e, T* values) {
            StopCounter steps(points.stop, kStepsPerLook);
            // The buffers are local to this call, so ranges running in parallel never share them.
            // Primitives of up to 64 vertices use w; larger ones go to wide, which keeps its
            // capacity from point to point.
            VertexBuffer<double> w(64);
            TrackedVector<double> wide;
            for (int64_t i = b; i < e; ++i) {
                PointWeights pw;
                pw.prim = points.surface->record(points.prim[i]);
                const int32_t K = pw.prim.vertexCount;
                double* weights = w.data();
                if (K > 64) {
                    wide.resize(static_cast<size_t>(K));
                    weights = wide.data();
                }
                vertexWeights(pw.prim.shape, K, weights, points.u[i], points.v[i]);
                pw.nearest = pw.prim.firstVertex + nearestVertex(weights, K);
                // Counts the work before it is done: one walk for the weights and, when blending,
                // one more per component. 4 vertices and 3 components make 16 steps blended and 4
                // copied.
                steps.add(K * (interpolate ? m + 1 : 1));
                // values starts at the page, not at b, so the offset is the point's place in its
                // page: place 5 with stride 3 begins at 15.
                T* out = values + (i & kPageMask) * t;
                if (!interpolate) {
                    const int64_t x = copiedElement(in, pw, entry.owner);
                    for (int64_t c = 0; c < m; ++c) {
                        out[c] = src.get(x, c);
                    }
                    continue;
                }
                for (int64_t c = 0; c < m; ++c) {
                    double sum = 0;
                    for (int32_t k = 0; k < K; ++k) {
                        const int64_t vertex = pw.prim.firstVertex + k;
                        // The weights belong to vertices, so a point attribute is reached through
                        // each vertex's point.
                        const int64_t x =
                            entry.owner == AttributeOwner::Vertex ? vertex : in.vertexPoint.get(vertex, 0);
                        // Summed in double and narrowed once at the end, so float attributes do
                        // not round at every vertex.
                        sum += static_cast<double>(src.get(x, c)) * weights[k];
                    }
                    out[c] = static_cast<T>(sum);
                }
            }
        });
    });
}

// A string value is an index into the table of its own detail, so it cannot be copied as a number:
// the text is fetched and added to the destination. This loop stays on one thread, as addString
// works on the one destination attribute for all points.
void transferStrings(Attribute& dst, const TransferAttrib& entry, const PointSources& points) {
    const Detail& in = *points.surface->detail;
    const auto& src = std::get<PageAttribute<int>>(entry.source->values);
    auto& out = std::get<PageAttribute<int>>(dst.values);
    TrackedString text;
    // The weights walk the primitive; each value is looked up in the tables.
    StopCounter steps(points.stop, kStepsPerLook);
    StopCounter values(points.stop, kRecordsPerLook);
    for (int64_t i = 0; i < points.count; ++i) {
        const int32_t vertices = points.surface->record(points.prim[i]).vertexCount;
        steps.add(vertices);
        values.add(entry.source->tupleSize);
        VertexBuffer<double> w(vertices);
        const int64_t x = copiedElement(in, weighPoint(points, i, w), entry.owner);
        for (int64_t c = 0; c < entry.source->tupleSize; ++c) {
            text.clear();
            // Without a table the text stays empty, and that is what gets stored.
            if (in.strings()) {
                in.strings()->get(src.get(x, c), text);
            }
            out.set(i, c, dst.addString(text));
        }
    }
}

}  // namespace

void buildTransferList(TrackedVector<TransferAttrib>& list, const Detail& in,
                       const TransferPatterns& patterns, std::span<const TrackedString> excluded) {
    list.clear();
    StringsTable* strings = in.strings();
    // The list was cleared above, so an input without a string table leaves it empty and not as
    // the last cook had it.
    if (!strings) {
        return;
    }
    TrackedString name;
    for (int k = 0; k < 4; ++k) {
        const AttributeOwner owner = kPatternOwners[k];
        for (const TrackedPtr<Attribute>& a : in.attributes(owner).live) {
            name.clear();
            // Positions are written by the scatter itself, so P is never carried, whatever the
            // pattern says.
            if (!strings->get(a->nameId, name) || name == "P" ||
                std::find(excluded.begin(), excluded.end(), name) != excluded.end() ||
                !matchAttribPattern(patterns[static_cast<size_t>(k)], name, true)) {
                continue;
            }
            auto it = std::find_if(list.begin(), list.end(),
                                   [&](const TransferAttrib& e) { return e.name == name; });
            if (it != list.end()) {
                // Replaces the entry where it stands. With Cd on primitives and on vertices, and
                // both patterns matching, the list keeps one Cd at the primitive's place that
                // reads the vertices.
                it->owner = owner;
                it->source = a.get();
            } else {
                // The entry borrows the attribute, so the input must outlive the list's use.
                list.push_back({owner, a.get(), name});
            }
        }
    }
}

void transferAttributes(Detail& out, const TrackedVector<TransferAttrib>& list, const PointSources& points,
                        TrackedVector<double>& defaults) {
    for (const TransferAttrib& entry : list) {
        const Attribute& source = *entry.source;
        const bool strings = source.storage == Storage::String;
        // The buffer is shared by all entries; what the previous attribute left must not become
        // this one's defaults.
        defaults.clear();
        if (!strings) {
            interp_detail::defaultsOf(source, defaults);
        }
        Attribute* dst = out.addAttribute(AttributeOwner::Point, entry.name, source.storage,
                                          std::max<int64_t>(source.tupleSize, 1), source.typeInfo,
                                          strings || defaults.empty() ? nullptr : defaults.data());
        // An attribute is created even for no points, so the set of output attributes does not
        // depend on the count.
        if (!dst || points.count <= 0) {
            continue;
        }
        if (strings) {
            transferStrings(*dst, entry, points);
            continue;
        }
        // The destination was created with the source's storage, so the type found in one is also
        // the type to get from the other; std::get would throw on a mismatch.
        std::visit(
            [&](auto& store) {
                using Store = std::decay_t<decltype(store)>;
                transferPages(store, std::get<Store>(source.values), entry, points, source.tupleSize);
            },
            dst->values);
    }
}

void transferGroups(Detail& out, const Detail& in, const TransferPatterns& patterns,
                    const PointSources& points) {
    StringsTable* strings = in.strings();
    if (!strings) {
        return;
    }
    TrackedString name;
    // Starts past the detail entry, whose pattern selects attributes only.
    for (int k = 1; k < 4; ++k) {
        const AttributeOwner owner = kPatternOwners[k];
        for (const TrackedPtr<ElementGroup>& g : in.groupTables[static_cast<size_t>(owner)].live) {
            name.clear();
            if (g->internal || !strings->get(g->nameId, name) ||
                !matchAttribPattern(patterns[static_cast<size_t>(k)], name, true)) {
                continue;
            }
            // Removed first so that a later owner replaces an earlier one: a vertex group takes
            // the place of a point or primitive group of the same name.
            out.groupTables[0].remove(name);
            ElementGroup* target = out.addGroup(AttributeOwner::Point, name, false, false);
            if (target && points.count > 0) {
                transferGroupBits(*target, *g, points);
            }
        }
    }
}

// Independent of the transfer list, so a detail attribute matched by both patterns ends up on the
// detail and on the points.
void copyDetailAttributes(Detail& out, const Detail& in, std::string_view pattern,
                          TrackedVector<double>& defaults) {
    StringsTable* strings = in.strings();
    if (!strings) {
        return;
    }
    TrackedString name;
    TrackedString text;
    for (const TrackedPtr<Attribute>& a : in.attributes(AttributeOwner::Detail).live) {
        name.clear();
        if (!strings->get(a->nameId, name) || !matchAttribPattern(pattern, name, true)) {
            continue;
        }
        const bool isString = a->storage == Storage::String;
        defaults.clear();
        if (!isString) {
            interp_detail::defaultsOf(*a, defaults);
        }
        Attribute* dst =
            out.addAttribute(AttributeOwner::Detail, name, a->storage, std::max<int64_t>(a->tupleSize, 1),
                             a->typeInfo, isString || defaults.empty() ? nullptr : defaults.data());
        if (!dst) {
            continue;
        }
        // A detail has a single element, so only element 0 is read and written. Strings are again
        // added anew, since their indices mean nothing outside their own table.
        for (int64_t c = 0; c < a->tupleSize; ++c) {
            if (isString) {
                text.clear();
                strings->get(std::get<PageAttribute<int>>(a->values).get(0, c), text);
                std::get<PageAttribute<int>>(dst->values).set(0, c, dst->addString(text));
            } else {
                std::visit(
                    [&](auto& store) {
                        using Store = std::decay_t<decltype(store)>;
                        store.set(0, c, std::get<Store>(a->values).get(0, c));
                    },
                    dst->values);
            }
        }
    }
}

}  // namespace zv::geo::scatter
