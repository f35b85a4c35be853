/*
 * Fills a free-standing attribute with values reduced from another owner class, then writes it
 * into the geometry. fillPromoted chooses a route by owners, pieces and storage; the routes gather
 * the source elements of a target, let reduceValues leave one tuple in the scratch and copy that
 * tuple out before the next reduction overwrites it. Parallel tasks therefore reduce in a scratch
 * of their own while sharing the relation tables of the caller's. finishPromoted runs afterwards
 * on the filled attribute.
 */
#include "geo/attributes/promote_attribute.h"

#include <algorithm>
#include <functional>
#include <type_traits>
#include <variant>

#include "core/cook_stop_work.h"
#include "core/page_attribute.h"
#include "core/stop_sort.h"
#include "geo/attributes/promote_reduce.h"
#include "geo/attributes/promote_relations.h"
#include "geo/attributes/promote_stream.h"
#include "geo/groups/topology_reader.h"

namespace zv::geo::attributes {

namespace {

// One reduction of source element 0 serves every target. The method is forced to first because a
// single value needs no combining: a detail value of 3 stays 3, where a sum of squares would store
// 9.
void fillFromDetail(PromoteContext& ctx, int64_t count) {
    if (count < 1) {
        return;
    }
    const int32_t first = 0;
    ctx.method = kPromoteFirst;
    reduceValues(ctx, &first, 1);
    for (int64_t e = 0; e < count; ++e) {
        checkStretch(ctx.stop, e);
        storeResult(ctx, e);
    }
}

// All source elements, in index order, reduce into target element 0. Without sources the target
// keeps the values it came with.
void fillToDetail(PromoteContext& ctx, int64_t sourceCount) {
    if (sourceCount < 1) {
        return;
    }
    PromoteScratch& s = *ctx.scratch;
    s.elements.resize(static_cast<size_t>(sourceCount));
    for (int64_t i = 0; i < sourceCount; ++i) {
        s.elements[i] = static_cast<int32_t>(i);
    }
    reduceValues(ctx, s.elements.data(), static_cast<int32_t>(sourceCount));
    storeResult(ctx, 0);
}

// Each run of entries with an equal first member is one piece, and its second members are the
// targets. The sources of all targets in a piece are merged without duplicates, reduced once, and
// the result is stored in each of those targets. Entries of one piece must be adjacent, or the
// piece would be reduced in separate parts.
void fillPieces(PromoteContext& ctx, const PromoteRequest& r, int64_t sourceCount) {
    PromoteScratch& s = *ctx.scratch;
    // Holds, for each source, the number of the last run that took it. Comparing with the current
    // run replaces clearing the list for every piece; -1 matches no run, as runs count from 0.
    s.pieceSeen.assign(static_cast<size_t>(sourceCount), -1);
    const auto& entries = s.pieceEntries;
    int32_t run = 0;
    // The pieces count their targets.
    StopCounter gathered(ctx.stop, kStopStretch);
    for (size_t i = 0; i < entries.size(); ++run) {
        // With entries (0,4), (0,7), (1,2) the first pass finds i = 0 and j = 2 and serves targets
        // 4 and 7; the second, as run 1, serves target 2.
        size_t j = i;
        while (j < entries.size() && entries[j].first == entries[i].first) {
            ++j;
        }
        s.elements.clear();
        for (size_t k = i; k < j; ++k) {
            s.related.clear();
            gatherSources(*ctx.detail, *ctx.relations, r.from, r.to, entries[k].second, s.related);
            for (const int32_t source : s.related) {
                if (s.pieceSeen[source] != run) {
                    s.pieceSeen[source] = run;
                    s.elements.push_back(source);
                }
            }
        }
        gathered.add(static_cast<int64_t>(j - i));
        // Gathering order follows the targets, so sorting makes order-dependent methods such as
        // first and last work by source index.
        sortWithStop(s.elements.begin(), s.elements.end(), std::less<int32_t>(), ctx.stop);
        if (!s.elements.empty()) {
            reduceValues(ctx, s.elements.data(), static_cast<int32_t>(s.elements.size()));
            for (size_t k = i; k < j; ++k) {
                storeResult(ctx, entries[k].second);
            }
        }
        i = j;
    }
}

// The general walk on the calling thread. A target without related sources is skipped and keeps
// its present value, since the reductions need at least one element.
void fillRange(PromoteContext& ctx, const PromoteRequest& r, int64_t begin, int64_t end) {
    PromoteScratch& s = *ctx.scratch;
    for (int64_t e = begin; e < end; ++e) {
        checkStretch(ctx.stop, e);
        s.related.clear();
        gatherSources(*ctx.detail, *ctx.relations, r.from, r.to, e, s.related);
        if (!s.related.empty()) {
            reduceValues(ctx, s.related.data(), static_cast<int32_t>(s.related.size()));
            storeResult(ctx, e);
        }
    }
}

// The numeric form of fillRange for one task: each target page is made
// private once and the results go straight into its tuples.
template <class T>
void fillPages(PromoteContext& ctx, const PromoteRequest& r, PageAttribute<T>& target, int64_t begin,
               int64_t end) {
    PromoteScratch& s = *ctx.scratch;
    const int64_t t = target.tupleSize();
    for (int64_t b = begin; b < end;) {
        // The step ends at the border of the page holding b, or at end if that comes first, so one
        // slot serves every i below. If pages held 1024 elements, b = 1500 would give e = 2048.
        const int64_t e = std::min(end, (b & ~kPageMask) + kPageSize);
        PageSlot& slot = target.slot(b >> kPageShift);
        target.prepareRangeWrite(slot, false);
        T* values = PageAttribute<T>::pageValues(slot);
        for (int64_t i = b; i < e; ++i) {
            s.related.clear();
            gatherSources(*ctx.detail, *ctx.relations, r.from, r.to, i, s.related);
            if (s.related.empty()) {
                continue;
            }
            reduceValues(ctx, s.related.data(), static_cast<int32_t>(s.related.size()));
            T* tuple = values + (i & kPageMask) * t;
            for (int64_t c = 0; c < t; ++c) {
                // reduceValues chose its result list by the source's storage, so this choice by T
                // is right only while source and target have the same storage.
                if constexpr (std::is_floating_point_v<T>) {
                    tuple[c] = static_cast<T>(s.results[c]);
                } else {
                    tuple[c] = static_cast<T>(s.intResults[c]);
                }
            }
        }
        b = e;
    }
}

// The direct path accumulates in doubles and keeps no list of values, so it takes only floating
// storages and methods that stream; integers need the 64-bit reduction, and pieces need merged
// sources.
bool readsTopologyPages(const Attribute& source, const PromoteRequest& r) {
    return r.topologyPages && r.to == AttributeOwner::Primitive && !r.pieces &&
           (r.from == AttributeOwner::Point || r.from == AttributeOwner::Vertex) &&
           (source.storage == Storage::Float || source.storage == Storage::Double) && streams(r.method);
}

// fillPages for primitive targets of point or vertex values by a streaming
// method: each primitive's sources straight from the topology pages.
template <class T>
void fillPrimitivePages(const Detail& d, const Attribute& source, const PromoteRequest& r,
                        PageAttribute<T>& target, int64_t begin, int64_t end) {
    const int64_t t = target.tupleSize();
    TrackedVector<double> results(static_cast<size_t>(t));
    std::visit(
        [&](const auto& values) {
            for (int64_t b = begin; b < end;) {
                const int64_t e = std::min(end, (b & ~kPageMask) + kPageSize);
                PageSlot& slot = target.slot(b >> kPageShift);
                target.prepareRangeWrite(slot, false);
                T* out = PageAttribute<T>::pageValues(slot);
                // Target elements are primitives here, so the page number of the target is also
                // that of the topology page.
                groups::PrimitivePage topology(d, b >> kPageShift);
                for (int64_t i = b; i < e; ++i) {
                    const PrimitiveInfo info = topology.primitive(i);
                    // A primitive without vertices has nothing to reduce and keeps the target's
                    // value.
                    if (info.vertexCount < 1) {
                        continue;
                    }
                    if (r.from == AttributeOwner::Vertex) {
                        // The vertices of a primitive are numbered consecutively from its start,
                        // so their indices are computed; points have to be looked up per vertex in
                        // the branch below.
                        streamDoubles(
                            values, [start = info.start](int32_t k) { return start + k; }, info.vertexCount,
                            t, r.method, results.data());
                    } else {
                        const long long* points = topology.points(info);
                        streamDoubles(
                            values, [points](int32_t k) { return int64_t{points[k]}; }, info.vertexCount, t,
                            r.method, results.data());
                    }
                    T* tuple = out + (i & kPageMask) * t;
                    for (int64_t c = 0; c < t; ++c) {
                        tuple[c] = static_cast<T>(results[c]);
                    }
                }
                b = e;
            }
        },
        source.values);
}

// The result is empty for strings, which makes finishPromoted pass no defaults to the new
// attribute.
TrackedVector<double> defaultsOf(const Attribute& a) {
    TrackedVector<double> out;
    if (a.storage != Storage::String) {
        std::visit(
            [&](const auto& store) {
                for (const auto v : store.defaults()) {
                    out.push_back(static_cast<double>(v));
                }
            },
            a.values);
    }
    return out;
}

}  // namespace

void fillPromoted(const Detail& d, const Attribute& source, Attribute& target, const PromoteRequest& r,
                  PromoteScratch& scratch) {
    PromoteContext ctx;
    ctx.detail = &d;
    ctx.source = &source;
    ctx.target = &target;
    ctx.method = r.method;
    // Changes string results only: concatenation then runs backwards over the sources, and the
    // square methods pick the last string instead of the first.
    ctx.reverse = r.to == AttributeOwner::Point && !r.pieces &&
                  (r.from == AttributeOwner::Vertex || r.from == AttributeOwner::Primitive);
    ctx.scratch = &scratch;
    ctx.relations = &scratch;
    ctx.stop = r.stop;
    // The string reductions compare ranks, not texts, so the ranks must exist before any route
    // below starts.
    if (source.storage == Storage::String) {
        prepareStringRanks(ctx);
    }
    const int64_t targetCount = d.attributes(r.to).elementCount;
    const int64_t sourceCount = d.attributes(r.from).elementCount;
    // The detail source is tested first, so a promotion from detail to detail also takes this
    // route.
    if (r.from == AttributeOwner::Detail) {
        fillFromDetail(ctx, targetCount);
    } else if (r.to == AttributeOwner::Detail) {
        fillToDetail(ctx, sourceCount);
    } else if (r.pieces) {
        fillPieces(ctx, r, sourceCount);
    } else if (source.storage == Storage::String) {
        fillRange(ctx, r, 0, targetCount);
    } else {
        std::visit(
            [&](auto& store) {
                // Done once here, before the tasks start, because the tasks write into pages
                // directly and not through the store's element setter.
                store.renewDataId();
                const bool topologyPages = readsTopologyPages(source, r);
                parallelForPages(targetCount, [&](int64_t begin, int64_t end) {
                    if (topologyPages) {
                        fillPrimitivePages(d, source, r, store, begin, end);
                        return;
                    }
                    TrackedPtr<PromoteScratch> own = makeTracked<PromoteScratch>();
                    // The copied context still points to the caller's relation tables, which tasks
                    // only read; just the buffers for values and results are replaced.
                    PromoteContext task = ctx;
                    task.scratch = own.get();
                    fillPages(task, r, store, begin, end);
                });
            },
            target.values);
    }
}

// Storage and tuple size are not copied, so both attributes must already agree in them. String ids
// are taken over unchanged, which requires both to use the same string table.
void copyAttributeContents(const Attribute& source, Attribute& destination) {
    destination.typeInfo = source.typeInfo;
    if (destination.strings) {
        // New references are added before the old ones are removed, so a string held by both sides
        // does not lose its last reference in between.
        for (const int32_t id : source.stringIds) {
            destination.strings->addRef(id);
        }
        for (const int32_t id : destination.stringIds) {
            destination.strings->remove(id);
        }
    }
    destination.stringIds = source.stringIds;
    destination.values = source.values;
}

void finishPromoted(Detail& d, std::string_view sourceName, std::string_view outName, const Attribute& target,
                    const PromoteRequest& r) {
    const bool sameName = sourceName == outName;
    AttributeSet& sources = d.attributes(r.from);
    // Promotion within one class under the same name overwrites the attribute in place;
    // deleteSource plays no part, since source and result are one attribute.
    if (r.from == r.to && sameName) {
        if (Attribute* a = sources.find(sourceName)) {
            copyAttributeContents(target, *a);
        }
        return;
    }
    // Defaults and tuple size are read now because the source may be removed below, after which
    // this pointer must not be used.
    const Attribute* source = sources.find(sourceName);
    const TrackedVector<double> defaults = source ? defaultsOf(*source) : TrackedVector<double>();
    const int64_t tupleSize = source ? source->tupleSize : target.tupleSize;
    const bool pointVertex = (r.from == AttributeOwner::Point && r.to == AttributeOwner::Vertex) ||
                             (r.from == AttributeOwner::Vertex && r.to == AttributeOwner::Point);
    // A point and a vertex attribute of the same name do not stay side by side, so the source goes
    // even when the request keeps it. Point P is exempt and is never removed as a source.
    if ((r.deleteSource || (sameName && pointVertex)) &&
        !(r.from == AttributeOwner::Point && sourceName == "P")) {
        sources.remove(sourceName);
    }
    if (r.to == AttributeOwner::Point && outName == "P") {
        if (target.storage != Storage::Float || target.tupleSize != 3) {
            return;
        }
        d.attributes(AttributeOwner::Vertex).remove("P");
    } else {
        // An attribute already under the output name makes way, as does its namesake in the other
        // of the two classes point and vertex. A vertex P leaves the point P alone.
        d.attributes(r.to).remove(outName);
        if (r.to == AttributeOwner::Vertex && outName != "P") {
            d.attributes(AttributeOwner::Point).remove(outName);
        } else if (r.to == AttributeOwner::Point) {
            d.attributes(AttributeOwner::Vertex).remove(outName);
        }
    }
    Attribute* created = d.addAttribute(r.to, outName, target.storage, tupleSize, target.typeInfo,
                                        defaults.empty() ? nullptr : defaults.data());
    // Creation supplies the name, defaults and storage; the values come from the filled target and
    // replace those the new attribute started with.
    copyAttributeContents(target, *created);
}

}  // namespace zv::geo::attributes
