/*
 * Plans the output of a resample in a scratch and then writes it to a detail. The plan splits the
 * source primitives into chunks, counts an upper bound of new points, makes the records in
 * parallel, joins them in chunk order and numbers vertices and points. Kept points come first in
 * the output and new point j follows at the kept count plus j; the numbering and the writes both
 * rely on that layout. writeResample needs the scratch of a plan that returned true, with the same
 * source and attribute names, and sets the element counts before it fills in values.
 */
#include "geo/resample/resample_output.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <variant>

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "core/interpolation.h"
#include "core/page_attribute.h"
#include "core/page_values.h"
#include "core/valid_name.h"
#include "geo/groups/carry_edge_groups.h"
#include "geo/resample/point_records.h"

namespace zv::geo::resample {
namespace {

// The chunk bounds follow from the primitive count and not from the threads, so joining chunks in
// order gives the same numbering on each run.
constexpr int64_t kMaxChunks = 64;

// Points stay when no selected primitive uses them or a passed-through one
// does, so every passed-through vertex keeps its point. The map is only
// read for passed-through primitives and stays empty without them.
void keepPoints(const Detail& in, ResampleScratch& s) {
    const int64_t n = in.pointCount();
    s.pointMap.clear();
    s.keptPoints.clear();
    const int64_t selected = s.selection.memberCount();
    // With every primitive selected no point is kept, not even one that no primitive uses, and
    // both lists stay empty.
    if (selected == in.primitiveCount()) {
        return;
    }
    s.pointMap.assign(static_cast<std::size_t>(n), -1);
    // keptPoints first serves as a list of flags and is refilled with the kept point numbers once
    // the flags have gone into pointMap. The flags start at 1, so a point that no primitive uses
    // stays.
    TrackedVector<int32_t>& used = s.keptPoints;
    used.assign(static_cast<std::size_t>(n), 1);
    const auto mark = [&](int64_t p, int32_t value) {
        const PrimitiveInfo info = in.primitiveInfo(p);
        for (int32_t i = 0; i < info.vertexCount; ++i) {
            used[static_cast<std::size_t>(in.vertexPoint.get(info.start + i, 0))] = value;
        }
    };
    for (int64_t p = 0; p < in.primitiveCount(); ++p) {
        if (s.selection.contains(p)) {
            mark(p, 0);
        }
    }
    // This pass must follow the one above, so that a passed-through primitive wins a shared point
    // back. With points 0 to 3, a selected primitive on 0 and 1 and a passed one on 1 and 2, the
    // flags end as 0, 1, 1, 1, the map as -1, 0, 1, 2 and the kept points as 1, 2, 3.
    for (int64_t p = 0; p < in.primitiveCount(); ++p) {
        if (!s.selection.contains(p)) {
            mark(p, 1);
        }
    }
    int32_t next = 0;
    for (int64_t i = 0; i < n; ++i) {
        if (used[static_cast<std::size_t>(i)] != 0) {
            s.pointMap[static_cast<std::size_t>(i)] = next++;
        }
    }
    used.clear();
    for (int64_t i = 0; i < n; ++i) {
        if (s.pointMap[static_cast<std::size_t>(i)] >= 0) {
            used.push_back(static_cast<int32_t>(i));
        }
    }
}

// The chunk holding new point j.
std::size_t chunkOf(const TrackedVector<std::size_t>& starts, std::size_t j) {
    // The search steps past the starts of empty chunks: with starts 0, 3, 3, 7 and j = 3 it stops
    // at index 3, which gives chunk 2 and not the empty chunk 1. j must be below the last start.
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), j) - starts.begin()) - 1;
}

std::size_t newPointCount(const ResampleScratch& s) {
    return s.pointStarts.empty() ? 0 : s.pointStarts.back();
}

// Calls f(j, chunk, local) for the new points j of [first, last), in order.
template <class F>
void forNewPoints(const ResampleScratch& s, std::size_t first, std::size_t last, F&& f) {
    if (first >= last) {
        return;
    }
    std::size_t c = chunkOf(s.pointStarts, first);
    for (std::size_t j = first; j < last; ++j) {
        // One search finds the first chunk and the rest is stepping. This is a loop because
        // several empty chunks may follow one another; last must not pass the new point count, or
        // c would run off the starts.
        while (j >= s.pointStarts[c + 1]) {
            ++c;
        }
        f(j, s.chunks[c], j - s.pointStarts[c]);
    }
}

// Lists the cook does not fill stay empty: nothing to copy and no place in to.
template <class T>
void appendAt(TrackedVector<T>& to, std::size_t at, const TrackedVector<T>& from) {
    if (!from.empty()) {
        std::copy(from.begin(), from.end(), to.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

bool wanted(std::string_view name) {
    return !name.empty() && isValidName(name);
}

// True when a group or an attribute other than "P" of owner takes values
// from the sources of the new elements.
bool readsSources(const Detail& in, AttributeOwner owner) {
    if (!in.groupTables[static_cast<std::size_t>(owner)].live.empty()) {
        return true;
    }
    // P is left out because placePoints sets the positions itself, so P alone does not call for
    // source lists.
    const Attribute* p = in.P();
    for (const TrackedPtr<Attribute>& a : in.attributes(owner).live) {
        if (a.get() != p) {
            return true;
        }
    }
    return false;
}

// Vertex attributes need the per-point sources too, because a new vertex takes the sources of its
// new point. Distance and tangent are made together, so either name asks for both.
PointExtras extrasFor(const Detail& in, const OptionalAttributes& names, const ResampleScratch& s) {
    const Attribute* pw = in.findAttribute(AttributeOwner::Point, "Pw");
    return {s.pointSourcesRead || s.vertexSourcesRead, wanted(names.curveU),
            wanted(names.distance) || wanted(names.tangent), pw && pw->storage != Storage::String,
            wanted(names.curveNumber)};
}

// Joins the chunks' records and extra lists in order; each chunk's lists are
// copied in parallel into their known place.
void gather(ResampleScratch& s, const PointExtras& extras, int64_t chunkCount) {
    // Running sums turn the chunk sizes into offsets: chunks of 3, 0 and 4 points give starts 0,
    // 3, 3, 7. Positions and sources are not joined; later steps reach them in their chunks
    // through forNewPoints.
    TrackedVector<std::size_t>& pointStarts = s.pointStarts;
    pointStarts.assign(static_cast<std::size_t>(chunkCount) + 1, 0);
    TrackedVector<std::size_t> primStarts(static_cast<std::size_t>(chunkCount) + 1, 0);
    for (int64_t c = 0; c < chunkCount; ++c) {
        const ChunkOutput& chunk = s.chunks[static_cast<std::size_t>(c)];
        pointStarts[static_cast<std::size_t>(c) + 1] =
            pointStarts[static_cast<std::size_t>(c)] + chunk.newPointPositions.size();
        primStarts[static_cast<std::size_t>(c) + 1] =
            primStarts[static_cast<std::size_t>(c)] + chunk.prims.size();
    }
    ChunkOutput& g = s.gathered;
    const std::size_t points = pointStarts.back();
    // A list that is not asked for is cut to zero, which also drops values left from an earlier
    // use of the scratch.
    g.newPointCurveU.resize(extras.curveU ? points : 0);
    g.newPointSegmentDistance.resize(extras.distanceAndTangent ? points : 0);
    g.newPointWeight.resize(extras.weight ? points : 0);
    g.newPointTangent.resize(extras.distanceAndTangent ? points : 0);
    g.newPointCurveNumber.resize(extras.curveNumber ? points : 0);
    g.prims.resize(primStarts.back());
    tbb::parallel_for(int64_t{0}, chunkCount, [&](int64_t c) {
        const ChunkOutput& chunk = s.chunks[static_cast<std::size_t>(c)];
        const std::size_t at = pointStarts[static_cast<std::size_t>(c)];
        appendAt(g.newPointCurveU, at, chunk.newPointCurveU);
        appendAt(g.newPointSegmentDistance, at, chunk.newPointSegmentDistance);
        appendAt(g.newPointWeight, at, chunk.newPointWeight);
        appendAt(g.newPointTangent, at, chunk.newPointTangent);
        appendAt(g.newPointCurveNumber, at, chunk.newPointCurveNumber);
        std::size_t r = primStarts[static_cast<std::size_t>(c)];
        for (ResampledPrim rec : chunk.prims) {
            // The record's first point changes from a number within the chunk to one among all new
            // points: 2 in a chunk that starts at 3 becomes 5.
            rec.firstNewPoint += static_cast<int32_t>(at);
            g.prims[r++] = rec;
        }
    });
}

bool makesPrimitive(const ResampledPrim& r, const OutputOptions& o) {
    // With onlyPoints a resampled primitive leaves its points but no primitive or vertices; a
    // passed-through one is kept either way.
    return !(r.resampled && o.onlyPoints);
}

// Vertex and primitive sources in output order; the vertex plan of each
// record is written in parallel at its known offset.
bool numberVertices(const Detail& in, const OutputOptions& o, ResampleScratch& s) {
    const TrackedVector<ResampledPrim>& prims = s.gathered.prims;
    TrackedVector<int64_t>& starts = s.recordStarts;
    // Each record has a start, even when it makes no primitive, so the difference of two
    // neighbouring starts is its vertex count. A passed triangle and a resampled primitive of 5
    // points give 0, 3, 8, or 0, 3, 3 with onlyPoints. primRecords leads from an output primitive
    // back to its record.
    starts.assign(prims.size() + 1, 0);
    s.primSources.clear();
    s.primRecords.clear();
    for (std::size_t i = 0; i < prims.size(); ++i) {
        const ResampledPrim& r = prims[i];
        int64_t count = 0;
        if (makesPrimitive(r, o)) {
            count = r.resampled ? r.newPointCount : in.primitiveInfo(r.sourcePrimitive).vertexCount;
            s.primSources.push_back(r.sourcePrimitive);
            s.primRecords.push_back(static_cast<int32_t>(i));
        }
        starts[i + 1] = starts[i] + count;
    }
    // The vertices are checked apart from the points, since passed-through primitives may share
    // points and so have more vertices than points. The test comes before the lists are sized.
    if (starts.back() > kMaxElements) {
        return false;
    }
    const bool sources = s.vertexSourcesRead;
    s.vertexSources.resize(sources ? static_cast<std::size_t>(starts.back()) : 0);
    s.vertexPoints.resize(static_cast<std::size_t>(starts.back()));
    const auto kept = static_cast<int32_t>(s.keptPoints.size());
    tbb::parallel_for(std::size_t{0}, prims.size(), [&](std::size_t i) {
        const ResampledPrim& r = prims[i];
        auto at = static_cast<std::size_t>(starts[i]);
        if (!makesPrimitive(r, o)) {
            return;
        }
        if (r.resampled) {
            const auto first = static_cast<std::size_t>(r.firstNewPoint);
            forNewPoints(s, first, first + static_cast<std::size_t>(r.newPointCount),
                         [&](std::size_t j, const ChunkOutput& chunk, std::size_t local) {
                             if (sources) {
                                 s.vertexSources[at] = chunk.newPointSources[local];
                             }
                             s.vertexPoints[at++] = kept + static_cast<int32_t>(j);
                         });
            return;
        }
        const PrimitiveInfo info = in.primitiveInfo(r.sourcePrimitive);
        for (int32_t k = 0; k < info.vertexCount; ++k, ++at) {
            const int64_t v = info.start + k;
            if (sources) {
                s.vertexSources[at] = singleSource(v);
            }
            // A passed-through primitive exists here, so keepPoints has filled the map and flagged
            // this point; the entry is not -1.
            s.vertexPoints[at] = s.pointMap[static_cast<std::size_t>(in.vertexPoint.get(v, 0))];
        }
    });
    return true;
}

void numberPoints(const Detail& in, ResampleScratch& s) {
    const std::size_t kept = s.keptPoints.size();
    const std::size_t added = newPointCount(s);
    if (!s.pointSourcesRead) {
        s.pointSources.clear();
        return;
    }
    s.pointSources.resize(kept + added);
    tbb::parallel_for(std::size_t{0}, kept,
                      [&](std::size_t i) { s.pointSources[i] = singleSource(s.keptPoints[i]); });
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, added),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                          forNewPoints(s, r.begin(), r.end(),
                                       [&](std::size_t j, const ChunkOutput& chunk, std::size_t local) {
                                           // The sources are changed in a copy, since the chunk
                                           // stores vertex numbers. Each is replaced by the point
                                           // of that vertex, and the weights stay as they are.
                                           ElementSource point = chunk.newPointSources[local];
                                           for (int32_t k = 0; k < usedSources(point); ++k) {
                                               point.indices[k] = in.vertexPoint.get(point.indices[k], 0);
                                           }
                                           s.pointSources[kept + j] = point;
                                       });
                      });
}

void retireEdgeGroups(Detail& out) {
    for (std::size_t i = out.edgeGroups.live.size(); i-- > 0;) {
        moveItem(out.edgeGroups.live, i, out.edgeGroups.retired);
    }
}

// Point and vertex groups: an element is a member when its dominant source
// is; the groups come out unordered.
void carryElementGroups(Detail& out, const Detail& in, AttributeOwner owner, const ElementSources& sources) {
    const auto o = static_cast<std::size_t>(owner);
    const GroupTable& from = in.groupTables[o];
    GroupTable& to = out.groupTables[o];
    TrackedString name;
    for (const TrackedPtr<ElementGroup>& group : from.live) {
        name.clear();
        if (!in.strings() || !in.strings()->get(group->nameId, name)) {
            continue;
        }
        // A group of this name already in out is removed first, so members come from the sources
        // alone. A name that is not valid, or is still found afterwards, gets no new group.
        to.remove(name);
        if (!isValidName(name) || to.find(name)) {
            continue;
        }
        ElementGroup* made =
            to.create(name, owner, static_cast<int64_t>(sources.size()), false, group->internal);
        if (!made) {
            continue;
        }
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const int32_t k = chosenSource(sources[i], false);
            if (k >= 0 && group->contains(sources[i].indices[k])) {
                made->add(static_cast<int64_t>(i));
            }
        }
    }
}

// The primitives' tables page by page; then the curve data of the passed-
// through primitives in order, as their knots are appended.
void writeTopology(Detail& out, const Detail& in, const ResampleScratch& s) {
    const TrackedVector<ResampledPrim>& prims = s.gathered.prims;
    const auto primCount = static_cast<int64_t>(s.primRecords.size());
    const auto record = [&](int64_t p) {
        return static_cast<std::size_t>(s.primRecords[static_cast<std::size_t>(p)]);
    };
    parallelForPages(primCount, [&](int64_t b, int64_t e) {
        out.primStart.writePageRange(b, e, [&](int64_t first, int64_t last, auto* values) {
            for (int64_t p = first; p < last; ++p) {
                values[p & kPageMask] = s.recordStarts[record(p)];
            }
        });
        out.primVertexCount.writePageRange(b, e, [&](int64_t first, int64_t last, auto* values) {
            for (int64_t p = first; p < last; ++p) {
                values[p & kPageMask] = s.recordStarts[record(p) + 1] - s.recordStarts[record(p)];
            }
        });
        out.primClosed.writePageRange(b, e, [&](int64_t first, int64_t last, auto* values) {
            for (int64_t p = first; p < last; ++p) {
                values[p & kPageMask] = prims[record(p)].closed ? 1 : 0;
            }
        });
    });
    if (in.hasCurveData()) {
        for (int64_t p = 0; p < primCount; ++p) {
            const ResampledPrim& r = prims[record(p)];
            if (!r.resampled) {
                out.copyCurveInfo(p, in, r.sourcePrimitive);
            }
        }
    }
    parallelForPages(static_cast<int64_t>(s.vertexPoints.size()), [&](int64_t b, int64_t e) {
        out.vertexPoint.writePageRange(b, e, [&](int64_t first, int64_t last, auto* values) {
            for (int64_t v = first; v < last; ++v) {
                values[v & kPageMask] = s.vertexPoints[static_cast<std::size_t>(v)];
            }
        });
    });
}

// Kept points take their source position, new points their place.
void placePoints(Detail& out, const Detail& in, const ResampleScratch& s) {
    const auto kept = static_cast<int64_t>(s.keptPoints.size());
    const ChunkOutput& g = s.gathered;
    // std::get throws unless the source P is stored as float.
    const auto& inP = std::get<PageAttribute<float>>(in.P()->values);
    PageAttribute<float>& positions = out.positions();
    const int64_t t = positions.tupleSize();
    const auto added = static_cast<int64_t>(newPointCount(s));
    parallelForPages(kept + added, [&](int64_t first, int64_t last) {
        // A range can hold both kinds of point, so it is cut at kept: with 10 kept points, 0 to 32
        // becomes 0 to 10 and 10 to 32. Either part may be empty, or end before it begins, and
        // must then write nothing.
        positions.writePageRange(first, std::min(last, kept), [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                const int32_t source = s.keptPoints[static_cast<std::size_t>(i)];
                for (int64_t c = 0; c < t; ++c) {
                    values[(i & kPageMask) * t + c] = inP.get(source, c);
                }
            }
        });
        positions.writePageRange(std::max(first, kept), last, [&](int64_t b, int64_t e, float* values) {
            const auto from = static_cast<std::size_t>(b - kept);
            forNewPoints(s, from, static_cast<std::size_t>(e - kept),
                         [&](std::size_t j, const ChunkOutput& chunk, std::size_t local) {
                             const std::array<float, 3>& x = chunk.newPointPositions[local];
                             const int64_t i = kept + static_cast<int64_t>(j);
                             // t must be at least 3 here, or a coordinate would land in the next
                             // point.
                             for (int64_t c = 0; c < 3; ++c) {
                                 values[(i & kPageMask) * t + c] = x[static_cast<std::size_t>(c)];
                             }
                         });
        });
    });
    Attribute* pw = out.findAttribute(AttributeOwner::Point, "Pw");
    if (!pw || pw->storage == Storage::String) {
        return;
    }
    std::visit(
        [&](auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            // Pw already holds the blend of the source points. A rational curve's own weight
            // replaces it, and the negative marker of other curves leaves the blend.
            for (std::size_t j = 0; j < g.newPointWeight.size(); ++j) {
                if (g.newPointWeight[j] >= 0.0) {
                    store.set(kept + static_cast<int64_t>(j), 0, fromDouble<T>(g.newPointWeight[j]));
                }
            }
        },
        pw->values);
}

// Writes values(j, c) of new point j into the named point attribute.
template <class Values>
void writeOptional(Detail& out, std::string_view name, Storage storage, int64_t tupleSize, int64_t kept,
                   std::size_t count, const Values& values) {
    if (!wanted(name)) {
        return;
    }
    Attribute* a = out.addAttribute(AttributeOwner::Point, name, storage, tupleSize, 0, nullptr);
    if (!a) {
        return;
    }
    a->typeInfo = 0;
    std::visit(
        [&](auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            // The visit and the smaller tuple size let the values go into whatever store
            // addAttribute returns, even one narrower than asked for.
            const int64_t t = std::min<int64_t>(store.tupleSize(), tupleSize);
            for (std::size_t j = 0; j < count; ++j) {
                for (int64_t c = 0; c < t; ++c) {
                    store.set(kept + static_cast<int64_t>(j), c, fromDouble<T>(values(j, c)));
                }
            }
        },
        a->values);
}

void writeOptionalAttributes(Detail& out, const OptionalAttributes& names, const ResampleScratch& s) {
    const ChunkOutput& g = s.gathered;
    const auto kept = static_cast<int64_t>(s.keptPoints.size());
    const std::size_t m = newPointCount(s);
    writeOptional(out, names.distance, Storage::Float, 1, kept, m,
                  [&](std::size_t j, int64_t) { return g.newPointSegmentDistance[j]; });
    writeOptional(out, names.tangent, Storage::Float, 3, kept, m, [&](std::size_t j, int64_t c) {
        return g.newPointTangent[j][static_cast<std::size_t>(c)];
    });
    writeOptional(out, names.curveU, Storage::Float, 1, kept, m,
                  [&](std::size_t j, int64_t) { return g.newPointCurveU[j]; });
    writeOptional(out, names.curveNumber, Storage::Int, 1, kept, m,
                  [&](std::size_t j, int64_t) { return static_cast<double>(g.newPointCurveNumber[j]); });
}

}  // namespace

// False means that the points or the vertices would pass kMaxElements; the scratch is then partly
// filled and not to be written. s.selection must be set before the call.
bool planResample(const ResampleSettings& settings, const OutputOptions& options,
                  const OptionalAttributes& attributes, ResampleScratch& s) {
    const Detail& in = *settings.source;
    s.pointSourcesRead = readsSources(in, AttributeOwner::Point);
    s.vertexSourcesRead = readsSources(in, AttributeOwner::Vertex);
    const PointExtras extras = extrasFor(in, attributes, s);
    keepPoints(in, s);
    const int64_t n = in.primitiveCount();
    // An empty source still gets one chunk, with the range 0 to 0. Otherwise each chunk ends where
    // the next begins: 100 primitives in 64 chunks give 0 to 1, 1 to 3 and so on, with no gap or
    // overlap.
    const int64_t chunkCount = std::min<int64_t>(std::max<int64_t>(n, 1), kMaxChunks);
    if (static_cast<int64_t>(s.chunks.size()) < chunkCount) {
        s.chunks.resize(static_cast<std::size_t>(chunkCount));
    }
    tbb::enumerable_thread_specific<ChunkWork>& works = s.works;
    for (ChunkWork& work : works) {
        // A table from an earlier call may name the same primitive number of another source, so
        // each is reset and measures afresh.
        work.table.primitive = -1;
    }
    PointBudget count;
    count.countOnly = true;
    // Kept points use up part of the limit, so keepPoints has to run first.
    count.limit = kMaxElements - static_cast<int64_t>(s.keptPoints.size());
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, chunkCount, 1),
        [&](const tbb::blocked_range<int64_t>& range) {
            // A long curve measures in parallel; isolated, the thread waits
            // for that loop without taking another chunk onto its own work.
            tbb::this_task_arena::isolate([&] {
                ChunkWork& work = works.local();
                for (int64_t c = range.begin(); c < range.end(); ++c) {
                    countChunk(settings, s.selection, c * n / chunkCount, (c + 1) * n / chunkCount, count,
                               work);
                }
            });
        },
        tbb::auto_partitioner());
    // The shares have sent their claims by now, so the sum is whole, or it has passed the limit
    // and some chunks stopped early. Failing here costs no point records.
    if (count.exceeded()) {
        return false;
    }
    std::atomic<bool> tooMany{false};
    // A fresh budget is needed, as going on with the counted one would charge each primitive
    // twice.
    PointBudget budget;
    budget.limit = count.limit;
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, chunkCount, 1),
        [&](const tbb::blocked_range<int64_t>& range) {
            tbb::this_task_arena::isolate([&] {
                ChunkWork& work = works.local();
                for (int64_t c = range.begin(); c < range.end(); ++c) {
                    ChunkOutput& chunk = s.chunks[static_cast<std::size_t>(c)];
                    // The flag is tested first, so chunks that start after a failure is seen do no
                    // work. They are cleared all the same, as their lists may hold records from an
                    // earlier call.
                    if (tooMany.load(std::memory_order_relaxed) ||
                        !resampleChunk(settings, extras, s.selection, c * n / chunkCount,
                                       (c + 1) * n / chunkCount, budget, work, chunk)) {
                        chunk.clear();
                        tooMany.store(true, std::memory_order_relaxed);
                    }
                }
            });
        },
        tbb::auto_partitioner());
    if (tooMany.load()) {
        return false;
    }
    int64_t added = 0;
    for (int64_t c = 0; c < chunkCount; ++c) {
        added += static_cast<int64_t>(s.chunks[static_cast<std::size_t>(c)].newPointPositions.size());
    }
    if (added + static_cast<int64_t>(s.keptPoints.size()) > kMaxElements) {
        return false;
    }
    // The order is fixed: gather sets the starts that forNewPoints searches, and the sort must
    // precede the numbering because vertex offsets follow record order.
    gather(s, extras, chunkCount);
    if (!options.maintainPrimOrder) {
        sortResampledPrims(s.gathered.prims);
    }
    if (!numberVertices(in, options, s)) {
        return false;
    }
    numberPoints(in, s);
    return true;
}

void writeResample(Detail& out, const ResampleSettings& settings, const OptionalAttributes& attributes,
                   ResampleScratch& s) {
    const Detail& in = *settings.source;
    // The old edge groups go before the points are renumbered; carryEdgeGroups later brings them
    // over through pointMap.
    retireEdgeGroups(out);
    out.setPointCount(static_cast<int64_t>(s.keptPoints.size() + newPointCount(s)));
    if (s.pointSourcesRead) {
        interpolatePointAttributesBesidesP(out, in, s.pointSources);
        carryElementGroups(out, in, AttributeOwner::Point, s.pointSources);
    }
    out.clearCurves();
    const auto vertexCount = static_cast<int64_t>(s.vertexPoints.size());
    const auto primCount = static_cast<int64_t>(s.primSources.size());
    out.setVertexAndPrimitiveCounts(vertexCount, primCount);
    if (s.vertexSourcesRead) {
        interpolateAttributes(out, in, AttributeOwner::Vertex, s.vertexSources);
        carryElementGroups(out, in, AttributeOwner::Vertex, s.vertexSources);
    }
    const auto primSource = [&](int64_t i) {
        return singleSource(s.primSources[static_cast<std::size_t>(i)]);
    };
    interpolateAttributes(out, in, AttributeOwner::Primitive, primCount, primSource);
    interpolateGroups(out, in, AttributeOwner::Primitive, primCount, primSource);
    writeTopology(out, in, s);
    // With everything selected pointMap is empty and no source point is kept, so there is nothing
    // to carry.
    if (s.selection.memberCount() < in.primitiveCount()) {
        groups::carryEdgeGroups(out, in, s.pointMap, [](int64_t, int64_t) { return true; });
    }
    // This follows the interpolation, which would otherwise write over the curve weights in Pw.
    placePoints(out, in, s);
    // The optional attributes come last, so their values stand for new points even where a carried
    // attribute has the same name.
    writeOptionalAttributes(out, attributes, s);
}

}  // namespace zv::geo::resample
