#include "geo/fit/fit_geometry.h"

#include <algorithm>
#include <cstddef>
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
    const Attribute* attribute;
    int32_t offset;
    TrackedString name;
};

constexpr uint8_t kUsedByKept = 1;
constexpr uint8_t kUsedByConsumed = 2;

struct FitWork {
    TrackedVector<SampleAttribute> samples;
    int32_t dimension = 3;
    TrackedVector<uint8_t> consumed;
    TrackedVector<Fitted> curves;
    // The first control point of each curve, counted from the first new point.
    TrackedVector<int64_t> curveStarts;
    TrackedVector<int64_t> pointMap;
    TrackedVector<int64_t> keptPrimitives;
    ElementSources pointSources;
    ElementSources vertexSources;
    int64_t controlPoints = 0;
};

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
                      int32_t offset, int32_t dimension, double* out) {
    std::visit(
        [&](const auto& store) {
            const int64_t t = components;
            double* sample = out + offset;
            for (int64_t i = 0; i < info.vertexCount; ++i, sample += dimension) {
                const int64_t point = in.vertexPoint.get(info.start + i, 0);
                for (int64_t k = 0; k < t; ++k) {
                    sample[k] = static_cast<double>(store.get(point, k));
                }
            }
        },
        a.values);
}

void fillSamples(const Detail& in, const PrimitiveInfo& info, const FitWork& w, Data& data) {
    const auto dim = static_cast<int64_t>(w.dimension);
    data.count = info.vertexCount;
    data.dimension = w.dimension;
    data.values.resize(static_cast<std::size_t>(info.vertexCount * dim));
    const Attribute* p = in.P();
    if (!p || p->tupleSize < 3) {
        std::fill(data.values.begin(), data.values.end(), 0.0);
    }
    if (p) {
        sampleComponents(in, info, *p, std::min<int64_t>(p->tupleSize, 3), 0, w.dimension,
                         data.values.data());
    }
    for (const SampleAttribute& s : w.samples) {
        sampleComponents(in, info, *s.attribute, s.attribute->tupleSize, s.offset, w.dimension,
                         data.values.data());
    }
}

// The selected primitives are fitted in parallel, each into its own slot;
// the curves are then taken in primitive order, so that nothing depends on
// the thread count.
void fitSelected(const Detail& in, const ElementGroup* selection, const FitSettings& f, FitWork& w) {
    const int64_t n = in.primitiveCount();
    w.consumed.assign(static_cast<std::size_t>(n), 0);
    TrackedVector<uint8_t> fitted(static_cast<std::size_t>(n), 0);
    TrackedVector<Fitted> fits(static_cast<std::size_t>(n));
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, n, 16), [&](const tbb::blocked_range<int64_t>& r) {
        f.stop.check();
        StopCounter counter(f.stop, kSearchesPerLook);
        Data data;
        for (int64_t prim = r.begin(); prim < r.end(); ++prim) {
            counter.add(1);
            const auto i = static_cast<std::size_t>(prim);
            if (selection && !selection->contains(prim)) {
                continue;
            }
            const PrimitiveInfo info = in.primitiveInfo(prim);
            if (info.vertexCount < 2) {
                w.consumed[i] = 1;
                continue;
            }
            fillSamples(in, info, w, data);
            if (fitPrimitive(data, info.closed, f.method, f.output, f.order, f.scheme, f.mode, f.closing,
                             f.corners, f.tolerance, f.smoothness, fits[i], f.stop)) {
                w.consumed[i] = 1;
                fitted[i] = 1;
            }
        }
    });
    for (std::size_t i = 0; i < fits.size(); ++i) {
        checkStretch(f.stop, static_cast<int64_t>(i));
        if (fitted[i]) {
            w.curveStarts.push_back(w.controlPoints);
            w.controlPoints += static_cast<int64_t>(fits[i].values.size()) / w.dimension;
            w.curves.push_back(std::move(fits[i]));
        }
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
    for (std::size_t p = 0; p < usage.size(); ++p) {
        if (usage[p] != kUsedByConsumed) {
            w.pointMap[p] = static_cast<int64_t>(w.pointSources.size());
            w.pointSources.push_back(singleSource(static_cast<int64_t>(p)));
        }
    }
}

void writeTopology(Detail& out, const Detail& in, FitWork& w, const CookStop& stop) {
    int64_t keptVertices = 0;
    for (int64_t prim = 0; prim < in.primitiveCount(); ++prim) {
        if (!w.consumed[static_cast<std::size_t>(prim)]) {
            w.keptPrimitives.push_back(prim);
            keptVertices += in.primitiveInfo(prim).vertexCount;
        }
    }
    const auto keptPoints = static_cast<int64_t>(w.pointSources.size());
    const auto keptPrims = static_cast<int64_t>(w.keptPrimitives.size());
    out.setPointCount(keptPoints + w.controlPoints);
    out.setVertexAndPrimitiveCounts(keptVertices + w.controlPoints,
                                    keptPrims + static_cast<int64_t>(w.curves.size()));

    w.vertexSources.reserve(static_cast<std::size_t>(keptVertices));
    int64_t start = 0;
    for (int64_t i = 0; i < keptPrims; ++i) {
        checkStretch(stop, i);
        const int64_t prim = w.keptPrimitives[static_cast<std::size_t>(i)];
        const PrimitiveInfo info = in.primitiveInfo(prim);
        for (int64_t v = 0; v < info.vertexCount; ++v) {
            const int64_t point = in.vertexPoint.get(info.start + v, 0);
            out.setVertexPoint(start + v, w.pointMap[static_cast<std::size_t>(point)]);
            w.vertexSources.push_back(singleSource(info.start + v));
        }
        out.setPrimitive(i, start, info.vertexCount, info.closed);
        out.copyCurveInfo(i, in, prim);
        start += info.vertexCount;
    }
    // One new point per curve vertex, in order.
    const int64_t shift = keptPoints - start;
    out.vertexPoint.writePageRange(start, start + w.controlPoints,
                                   [&](int64_t b, int64_t e, long long* values) {
                                       for (int64_t v = b; v < e; ++v) {
                                           values[v & kPageMask] = v + shift;
                                       }
                                   });
    for (std::size_t j = 0; j < w.curves.size(); ++j) {
        checkStretch(stop, static_cast<int64_t>(j));
        const Fitted& c = w.curves[j];
        const auto count = static_cast<int32_t>(static_cast<int64_t>(c.values.size()) / w.dimension);
        out.setCurvePrimitive(keptPrims + static_cast<int64_t>(j), static_cast<int32_t>(c.kind), start, count,
                              c.closed, c.order, c.knots.data(), static_cast<int64_t>(c.knots.size()));
        start += count;
    }
}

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
    const int64_t t = std::min<int64_t>(from->tupleSize, 3);
    for (std::size_t i = 0; i < w.pointSources.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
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
                    // The curve of new point b - first, and b's control point on it.
                    auto curve = static_cast<std::size_t>(
                        std::upper_bound(w.curveStarts.begin(), w.curveStarts.end(), b - first) -
                        w.curveStarts.begin() - 1);
                    int64_t c = b - first - w.curveStarts[curve];
                    for (int64_t o = b; o < e; ++o, ++c) {
                        while (c * dim >= static_cast<int64_t>(w.curves[curve].values.size())) {
                            ++curve;
                            c = 0;
                        }
                        const double* v = w.curves[curve].values.data() + c * dim + offset;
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
        if (a && a->storage != Storage::String && a->tupleSize == s.attribute->tupleSize) {
            writeControlValues(*a, first, w, s.offset);
        }
    }
}

}  // namespace

void fitGeometry(Detail& out, const Detail& in, const ElementGroup* selection, const FitSettings& settings) {
    FitWork w;
    collectSampleAttributes(in, w);
    fitSelected(in, selection, settings, w);
    mapPoints(in, w, settings.stop);
    out.clear();
    writeTopology(out, in, w, settings.stop);
    transfer(out, in, w);
    copyKeptPositions(out, in, w, settings.stop);
    groups::carryEdgeGroups(out, in, w.pointMap, [](int64_t, int64_t) { return true; });
    writeControlPoints(out, w);
}

}  // namespace zv::geo::fit
