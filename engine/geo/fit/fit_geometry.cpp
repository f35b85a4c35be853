/*
 * Replaces the selected primitives of a geometry with fitted curves, in passes that share one
 * FitWork. Fitting comes first and marks the consumed primitives; those marks decide which points
 * survive, and the surviving counts fix the output layout. In the output, kept points, vertices
 * and primitives come first, followed by those of the new curves, run after run. Attributes and
 * groups are then carried over for the kept elements, and the fitted control values are written
 * onto the new points. The input is read until the last carrying pass, so it must stay unchanged
 * throughout.
 */
#include "geo/fit/fit_geometry.h"

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <type_traits>
#include <variant>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "core/cook_stop_work.h"
#include "core/interpolation.h"
#include "core/page_attribute.h"
#include "core/page_values.h"
#include "geo/fit/data.h"
#include "geo/fit/fit_sources.h"
#include "geo/fit/fitted.h"
#include "geo/groups/carry_edge_groups.h"

namespace zv::geo::fit {

namespace {

// A fitted point attribute: its components follow "P" in every sample.
struct SampleAttribute {
    // Points into the input detail, so a SampleAttribute must not outlive it.
    const Attribute* attribute;
    // Counted in doubles from the start of a sample.
    int32_t offset;
    TrackedString name;
};

// Bits, so that a point shared by a kept and a consumed primitive ends up with both set.
constexpr uint8_t kUsedByKept = 1;
constexpr uint8_t kUsedByConsumed = 2;

// A fitted curve as a run holds it; its knots and control values follow
// those of the curve before it.
struct FitRecord {
    uint32_t kind = 1;
    int32_t order = 4;
    bool closed = false;
    // The step to the next record's knots within the run's list; for a Bezier curve it counts
    // breakpoints.
    int64_t knotCount = 0;
    int32_t pointCount = 0;
};

// The fits of up to kRunPrimitives consecutive primitives in primitive
// order: a few lists for all of them rather than two for every curve, so
// that a large fit is quick to let go of.
struct FitRun {
    // The input primitive at which the run was opened, whether or not that one was fitted; it is
    // the key for sorting the runs.
    int64_t firstPrimitive = 0;
    TrackedVector<FitRecord> records;
    TrackedVector<double> knots;
    TrackedVector<double> values;
};

// Counts the primitives walked over, including unselected ones, so a run may hold far fewer
// curves.
constexpr int64_t kRunPrimitives = 1024;

// State handed from pass to pass: the fit fills the marks and runs, mapPoints the point map and
// sources, writeTopology the kept primitives and vertex sources.
struct FitWork {
    TrackedVector<SampleAttribute> samples;
    int32_t dimension = 3;
    // One byte per input primitive, set when it is replaced or removed. Threads write different
    // elements, which needs no lock.
    TrackedVector<uint8_t> consumed;
    // In primitive order, every one with a curve.
    TrackedVector<FitRun> runs;
    // The first control point of each run, counted from the first new point.
    TrackedVector<int64_t> runStarts;
    int64_t curveCount = 0;
    // Input point to output point, -1 for a dropped one.
    TrackedVector<int64_t> pointMap;
    TrackedVector<int64_t> keptPrimitives;
    ElementSources pointSources;
    ElementSources vertexSources;
    int64_t controlPoints = 0;
};

// Lays out a sample: the position takes doubles 0 to 2, then the attributes follow in list order.
// With attributes of 3 and 1 components the offsets are 3 and 6, and the dimension is 7.
void collectSampleAttributes(const Detail& in, FitWork& w) {
    int32_t offset = 3;
    for (const auto& a : in.attributes(AttributeOwner::Point).live) {
        if (a->storage != Storage::Float && a->storage != Storage::Double) {
            continue;
        }
        TrackedString name;
        if (!a->strings || !a->strings->get(a->nameId, name) || name == "P" || name == "Pw") {
            continue;
        }
        w.samples.push_back({a.get(), offset, name});
        offset += static_cast<int32_t>(a->tupleSize);
    }
    w.dimension = offset;
}

// The first components of a at the points of the primitive's vertices into
// the samples, offset doubles into each.
void sampleComponents(const Detail& in, const PrimitiveInfo& info, const Attribute& a, int64_t components,
                      int32_t offset, int32_t dimension, double* out, const CookStop& stop) {
    // The storage type is resolved once out here, so the loop over the vertices works on a
    // concrete store.
    std::visit(
        [&](const auto& store) {
            const int64_t t = components;
            forEachIndexLooking(info.vertexCount, stop, [&](int64_t i) {
                double* sample = out + offset + i * dimension;
                // Samples follow vertices, not points: a point used by two vertices of the
                // primitive gives two samples.
                const int64_t point = in.vertexPoint.get(info.start + i, 0);
                for (int64_t k = 0; k < t; ++k) {
                    sample[k] = static_cast<double>(store.get(point, k));
                }
            });
        },
        a.values);
}

void fillSamples(const Detail& in, const PrimitiveInfo& info, const FitWork& w, Data& data,
                 const CookStop& stop) {
    const auto dim = static_cast<int64_t>(w.dimension);
    data.count = info.vertexCount;
    data.dimension = w.dimension;
    resizeLooking(data.values, static_cast<std::size_t>(info.vertexCount * dim), stop);
    const Attribute* p = in.P();
    // The caller reuses data from one primitive to the next, so components that no copy below
    // reaches would keep old values. With a two-component "P" the third coordinate stays 0.
    if (!p || p->tupleSize < 3) {
        std::fill(data.values.begin(), data.values.end(), 0.0);
    }
    if (p) {
        sampleComponents(in, info, *p, std::min<int64_t>(p->tupleSize, 3), 0, w.dimension, data.values.data(),
                         stop);
    }
    for (const SampleAttribute& s : w.samples) {
        sampleComponents(in, info, *s.attribute, s.attribute->tupleSize, s.offset, w.dimension,
                         data.values.data(), stop);
    }
}

// Appends a fit to the run; the first one moves in whole.
void addToRun(Fitted& fitted, int32_t dimension, FitRun& run) {
    // The record has to be taken before the swap below empties the fit. The point count comes from
    // the values: 28 doubles at dimension 7 are 4 control points.
    run.records.push_back({fitted.kind, fitted.order, fitted.closed,
                           static_cast<int64_t>(fitted.knots.size()),
                           static_cast<int32_t>(static_cast<int64_t>(fitted.values.size()) / dimension)});
    if (run.records.size() == 1) {
        run.knots.swap(fitted.knots);
        run.values.swap(fitted.values);
        return;
    }
    run.knots.insert(run.knots.end(), fitted.knots.begin(), fitted.knots.end());
    run.values.insert(run.values.end(), fitted.values.begin(), fitted.values.end());
}

// The selected primitives are fitted in parallel into runs, which are then
// taken in primitive order, so that nothing depends on the thread count.
void fitSelected(const Detail& in, const ElementGroup* selection, const FitSettings& f, FitWork& w) {
    const int64_t n = in.primitiveCount();
    w.consumed.assign(static_cast<std::size_t>(n), 0);
    std::mutex taking;
    // Each block works on its own data and runs; the consumed marks go to distinct elements, and
    // the shared run list is touched under the lock alone.
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, n, 16), [&](const tbb::blocked_range<int64_t>& r) {
        f.stop.check();
        StopCounter counter(f.stop, kSearchesPerLook);
        Data data;
        // fitPrimitive sets every field of a fit that succeeds.
        Fitted fitted;
        TrackedVector<FitRun> runs;
        for (int64_t prim = r.begin(); prim < r.end(); ++prim) {
            counter.add(1);
            // True for the block's first primitive, so runs.back() below always exists. A block
            // starting at 16 opens its next run at 1040.
            if ((prim - r.begin()) % kRunPrimitives == 0) {
                runs.emplace_back().firstPrimitive = prim;
            }
            const auto i = static_cast<std::size_t>(prim);
            if (selection && !selection->contains(prim)) {
                continue;
            }
            const PrimitiveInfo info = in.primitiveInfo(prim);
            // Consumed without a record: the primitive vanishes and no curve takes its place.
            if (info.vertexCount < 2) {
                w.consumed[i] = 1;
                continue;
            }
            fillSamples(in, info, w, data, f.stop);
            // A failed fit leaves the mark at 0, which makes the later passes treat the primitive
            // as kept.
            if (fitPrimitive(data, info.closed, f.method, f.output, f.order, f.scheme, f.mode, f.closing,
                             f.corners, f.tolerance, f.smoothness, fitted, f.stop)) {
                w.consumed[i] = 1;
                addToRun(fitted, w.dimension, runs.back());
            }
        }
        // Held just while finished runs are moved over, in whatever order the blocks end.
        const std::lock_guard<std::mutex> lock(taking);
        for (FitRun& run : runs) {
            if (!run.records.empty()) {
                w.runs.push_back(std::move(run));
            }
        }
    });
    // Blocks are disjoint, so no two runs share a first primitive and the order is unique. Where
    // the runs are cut may vary, but their concatenation does not.
    std::sort(w.runs.begin(), w.runs.end(),
              [](const FitRun& a, const FitRun& b) { return a.firstPrimitive < b.firstPrimitive; });
    w.runStarts.reserve(w.runs.size());
    // Running sums: runs of 10, 6 and 8 control points start at 0, 10 and 16, with 24 in total.
    for (const FitRun& run : w.runs) {
        w.runStarts.push_back(w.controlPoints);
        w.controlPoints += static_cast<int64_t>(run.values.size()) / w.dimension;
        w.curveCount += static_cast<int64_t>(run.records.size());
    }
}

// Points used only by replaced primitives are dropped; kept points keep
// their order.
void mapPoints(const Detail& in, FitWork& w, const CookStop& stop) {
    TrackedVector<uint8_t> usage(static_cast<std::size_t>(in.pointCount()), 0);
    for (int64_t prim = 0; prim < in.primitiveCount(); ++prim) {
        checkStretch(stop, prim);
        const PrimitiveInfo info = in.primitiveInfo(prim);
        const uint8_t mark = w.consumed[static_cast<std::size_t>(prim)] ? kUsedByConsumed : kUsedByKept;
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            usage[static_cast<std::size_t>(in.vertexPoint.get(v, 0))] |= mark;
        }
    }
    w.pointMap.assign(usage.size(), -1);
    w.pointSources.reserve(usage.size());
    forEachIndexLooking(static_cast<int64_t>(usage.size()), stop, [&](int64_t p) {
        const auto i = static_cast<std::size_t>(p);
        // Points with no mark at all are kept too. Marks of 1, 2, 3 and 0 map four points to 0,
        // -1, 1 and 2.
        if (usage[i] != kUsedByConsumed) {
            w.pointMap[i] = static_cast<int64_t>(w.pointSources.size());
            w.pointSources.push_back(singleSource(p));
        }
    });
}

// Builds the output's elements, kept ones first. It also fills keptPrimitives and vertexSources,
// which transfer reads, so it has to run between mapPoints and transfer.
void writeTopology(Detail& out, const Detail& in, FitWork& w, const CookStop& stop) {
    int64_t keptVertices = 0;
    forEachIndexLooking(in.primitiveCount(), stop, [&](int64_t prim) {
        if (!w.consumed[static_cast<std::size_t>(prim)]) {
            w.keptPrimitives.push_back(prim);
            keptVertices += in.primitiveInfo(prim).vertexCount;
        }
    });
    const auto keptPoints = static_cast<int64_t>(w.pointSources.size());
    const auto keptPrims = static_cast<int64_t>(w.keptPrimitives.size());
    // Each control point gets a vertex of its own, hence the same addition to the point and the
    // vertex count.
    out.setPointCount(keptPoints + w.controlPoints);
    out.setVertexAndPrimitiveCounts(keptVertices + w.controlPoints, keptPrims + w.curveCount);

    w.vertexSources.reserve(static_cast<std::size_t>(keptVertices));
    int64_t start = 0;
    for (int64_t i = 0; i < keptPrims; ++i) {
        checkStretch(stop, i);
        const int64_t prim = w.keptPrimitives[static_cast<std::size_t>(i)];
        const PrimitiveInfo info = in.primitiveInfo(prim);
        for (int64_t v = 0; v < info.vertexCount; ++v) {
            const int64_t point = in.vertexPoint.get(info.start + v, 0);
            // Never -1 here: a kept primitive has marked its points as used by it.
            out.setVertexPoint(start + v, w.pointMap[static_cast<std::size_t>(point)]);
            w.vertexSources.push_back(singleSource(info.start + v));
        }
        out.setPrimitive(i, start, info.vertexCount, info.closed);
        out.copyCurveInfo(i, in, prim);
        start += info.vertexCount;
    }
    // One new point per curve vertex, in order.
    const int64_t shift = keptPoints - start;
    // The first vertex page may hold kept vertices as well, so the range is cut at start and pages
    // wholly before it are skipped. With 100 kept points and 240 kept vertices the shift is -140,
    // and vertex 240 gets point 100.
    parallelForPages(start + w.controlPoints, [&](int64_t first, int64_t last) {
        if (last <= start) {
            return;
        }
        out.vertexPoint.writePageRange(std::max(first, start), last,
                                       [&](int64_t b, int64_t e, long long* values) {
                                           for (int64_t v = b; v < e; ++v) {
                                               values[v & kPageMask] = v + shift;
                                           }
                                       });
    });
    // Curves follow the kept primitives; start still stands at the first new vertex and moves on
    // by each curve's point count.
    int64_t prim = keptPrims;
    for (const FitRun& run : w.runs) {
        const double* knots = run.knots.data();
        for (const FitRecord& c : run.records) {
            checkStretch(stop, prim - keptPrims);
            out.setCurvePrimitive(prim, static_cast<int32_t>(c.kind), start, c.pointCount, c.closed, c.order,
                                  knots, c.knotCount);
            knots += c.knotCount;
            start += c.pointCount;
            ++prim;
        }
    }
}

// The point and vertex sources cover just the kept elements, which come first in the output. For
// primitives the full count is passed, and FitPrimitiveSource answers with an empty source for the
// fitted curves.
void transfer(Detail& out, const Detail& in, const FitWork& w) {
    const FitPrimitiveSource primitives{w.keptPrimitives};
    interpolateAttributes(out, in, AttributeOwner::Point, w.pointSources);
    interpolateAttributes(out, in, AttributeOwner::Vertex, w.vertexSources);
    interpolateAttributes(out, in, AttributeOwner::Primitive, out.primitiveCount(), primitives);
    interpolateAttributes(out, in, AttributeOwner::Detail, 1, FitDetailSource{});
    interpolateGroups(out, in, AttributeOwner::Point, w.pointSources);
    interpolateGroups(out, in, AttributeOwner::Vertex, w.vertexSources);
    interpolateGroups(out, in, AttributeOwner::Primitive, out.primitiveCount(), primitives);
}

// The output's "P" is three floats: kept points take the first three
// components of an input "P" of another size, zeros where it has fewer.
void copyKeptPositions(Detail& out, const Detail& in, const FitWork& w, const CookStop& stop) {
    const Attribute* from = in.P();
    Attribute* to = out.P();
    if (!from || !to || from->tupleSize == 3 || from->storage == Storage::String) {
        return;
    }
    // Of four components the first three are taken, of two both.
    const int64_t t = std::min<int64_t>(from->tupleSize, 3);
    for (std::size_t i = 0; i < w.pointSources.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        // Each point source was made by singleSource in mapPoints, so its one index is the input
        // point.
        const int64_t source = w.pointSources[i].indices[0];
        for (int64_t k = 0; k < t; ++k) {
            to->setFromDouble(static_cast<int64_t>(i), k, from->getAsDouble(source, k));
        }
    }
}

// Components offset .. offset + tuple size - 1 of the curves' control values
// onto the new points, which follow the kept ones; page by page in parallel.
void writeControlValues(Attribute& a, int64_t first, const FitWork& w, int32_t offset) {
    std::visit(
        [&](auto& store) {
            using T = typename std::decay_t<decltype(store)>::ValueType;
            const int64_t t = a.tupleSize;
            const auto dim = static_cast<int64_t>(w.dimension);
            parallelForPages(first + w.controlPoints, [&](int64_t begin, int64_t end) {
                store.writePageRange(std::max(begin, first), end, [&](int64_t b, int64_t e, T* values) {
                    // The run of new point b - first, and b's control point in it.
                    auto run = static_cast<std::size_t>(
                        std::upper_bound(w.runStarts.begin(), w.runStarts.end(), b - first) -
                        w.runStarts.begin() - 1);
                    // With runs starting at 0, 10 and 16, new point 12 gives upper bound 2, hence
                    // run 1 and control point 2 in it.
                    int64_t c = b - first - w.runStarts[run];
                    for (int64_t o = b; o < e; ++o, ++c) {
                        // Moves on to the next run once this one's values are used up, since a
                        // page can span several runs.
                        while (c * dim >= static_cast<int64_t>(w.runs[run].values.size())) {
                            ++run;
                            c = 0;
                        }
                        // Control points are stored whole, dimension doubles apart; offset selects
                        // this attribute's part.
                        const double* v = w.runs[run].values.data() + c * dim + offset;
                        for (int64_t k = 0; k < t; ++k) {
                            values[(o & kPageMask) * t + k] = fromDouble<T>(v[k]);
                        }
                    }
                });
            });
        },
        a.values);
}

// "P" and each fitted attribute of the same name that the output holds as
// numbers of as many components.
void writeControlPoints(Detail& out, const FitWork& w) {
    const auto first = static_cast<int64_t>(w.pointSources.size());
    if (w.controlPoints == 0) {
        return;
    }
    if (Attribute* p = out.P(); p && p->tupleSize == 3) {
        writeControlValues(*p, first, w, 0);
    }
    for (const SampleAttribute& s : w.samples) {
        Attribute* a = out.findAttribute(AttributeOwner::Point, s.name);
        // The sizes must agree because writeControlValues reads as many components as the output
        // attribute has; a larger one would run into the doubles of the next attribute.
        if (a && a->storage != Storage::String && a->tupleSize == s.attribute->tupleSize) {
            writeControlValues(*a, first, w, s.offset);
        }
    }
}

}  // namespace

// The order of the calls matters. Fitting and mapping do not touch out, so a stop during them
// leaves it as it was; from clear on it is being rebuilt.
void fitGeometry(Detail& out, const Detail& in, const ElementGroup* selection, const FitSettings& settings) {
    FitWork w;
    collectSampleAttributes(in, w);
    fitSelected(in, selection, settings, w);
    mapPoints(in, w, settings.stop);
    out.clear();
    writeTopology(out, in, w, settings.stop);
    transfer(out, in, w);
    copyKeptPositions(out, in, w, settings.stop);
    // Needs the point map to renumber edge ends; the predicate accepts every pair.
    groups::carryEdgeGroups(out, in, w.pointMap, [](int64_t, int64_t) { return true; });
    // Comes after the transfer, so that the attributes looked up by name are those the output ends
    // up with.
    writeControlPoints(out, w);
}

}  // namespace zv::geo::fit
