// Turning the collected pieces into a geometry: checks, topology, curves,
// the wrapping of periodic open curves and the pending edge groups.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/build_subset.h"
#include "core/valid_name.h"
#include "geo/curve/basis_of.h"
#include "geo/curve/default_knots.h"
#include "geo/curve/knot_counts.h"
#include "geo/input/input_geo.h"
#include "geo/input/input_geo_message.h"

namespace zv::geo {

using input::detail::refuse;

namespace {

// These values are compared with the host's curveType and also passed to setCurvePrimitive as the
// primitive's kind, so both numberings have to agree.
constexpr int32_t kLinear = 0;
constexpr int32_t kNurbs = 1;
constexpr int32_t kBezier = 2;

// The plan that keeps every point, vertex and primitive in order and gives
// each wrapped primitive its first vertex once more at its end.
void wrapPlan(const Detail& d, const TrackedVector<uint8_t>& wrapped, SubsetPlan& plan) {
    const int64_t points = d.pointCount();
    plan.pointSources.resize(static_cast<std::size_t>(points));
    plan.pointMap.resize(static_cast<std::size_t>(points));
    // Points map to themselves in both directions, so point indices collected earlier, such as
    // those of edge groups, still hold in the wrapped geometry.
    for (int64_t p = 0; p < points; ++p) {
        plan.pointSources[static_cast<std::size_t>(p)] = static_cast<int32_t>(p);
        plan.pointMap[static_cast<std::size_t>(p)] = static_cast<int32_t>(p);
    }
    for (int64_t i = 0; i < d.primitiveCount(); ++i) {
        const PrimitiveInfo info = d.primitiveInfo(i);
        const bool wrap = wrapped[static_cast<std::size_t>(i)] != 0;
        SubsetPrimitive record;
        record.source = static_cast<int32_t>(i);
        // Taken before this primitive's vertices are appended, so it accounts for the extra
        // vertices of wrapped primitives before it. Two curves of 3 vertices with the first
        // wrapped give the sources 0 1 2 0 3 4 5, and the second starts at 4 instead of 3.
        record.firstVertex = static_cast<int32_t>(plan.vertexSources.size());
        record.vertexCount = info.vertexCount + (wrap ? 1 : 0);
        record.closed = info.closed;
        plan.primitives.push_back(record);
        for (int64_t k = 0; k < record.vertexCount; ++k) {
            // The one k beyond the original count falls back to the first vertex. The added vertex
            // thus shares that vertex's point, and no point is added.
            const int64_t v = info.start + (k < info.vertexCount ? k : 0);
            plan.vertexSources.push_back(static_cast<int32_t>(v));
            plan.vertexPoints.push_back(static_cast<int32_t>(d.vertexPoint.get(v, 0)));
        }
    }
}

// Element i of [0, n) of a one-component table takes value(i), page by
// page in parallel: a page that holds those values already stays as it is
// (its data id too), one that gets a single value becomes a constant page,
// any other is rewritten whole.
template <class Value>
void storeValues(PageAttribute<long long>& table, int64_t n, Value&& value) {
    // Several threads may set the flag, but only to true, and it is read after the parallel loop,
    // so relaxed order is enough.
    std::atomic<bool> changed{false};
    // value is called from several threads and more than once per element, so it must return the
    // same result each time and change nothing. The steps of kPageSize count on each range
    // starting at a page boundary.
    parallelForPages(n, [&](int64_t first, int64_t last) {
        for (int64_t b = first; b < last; b += kPageSize) {
            const int64_t e = std::min(last, b + kPageSize);
            bool same = true;
            bool uniform = true;
            const long long v0 = value(b);
            // The loop has to finish even after a difference is found, because uniform must hold
            // for the whole page.
            for (int64_t i = b; i < e; ++i) {
                const long long v = value(i);
                same = same && table.get(i, 0) == v;
                uniform = uniform && v == v0;
            }
            if (same) {
                continue;
            }
            changed.store(true, std::memory_order_relaxed);
            if (uniform) {
                table.setRange(b, e, &v0);
            } else {
                table.writePageRange(b, e, [&](int64_t pb, int64_t pe, long long* values) {
                    for (int64_t i = pb; i < pe; ++i) {
                        values[i & kPageMask] = value(i);
                    }
                });
            }
        }
    });
    // The id is renewed once for the table, and not at all when every page matched, so building
    // twice from the same pieces keeps it.
    if (changed.load(std::memory_order_relaxed)) {
        table.renewDataId();
    }
}

}  // namespace

// Checks what can be judged only once all pieces are there. writeTopology relies on it: it uses
// counts and point indices without looking for -1 again.
bool InputGeo::checkCounts(TrackedString& error) const {
    if (!hasPart_) {
        return refuse(error, "No geometry: call zvSetPartInfo first.");
    }
    const bool curves = isCurvePart();
    if (curves && !hasCurveInfo_) {
        return refuse(error, "Curve info is not set (zvSetCurveInfo).");
    }
    // 64 bits, as many large counts could overflow a 32-bit sum and match the vertex count by
    // accident.
    int64_t sum = 0;
    for (std::size_t i = 0; i < primitiveCounts_.size(); ++i) {
        if (primitiveCounts_[i] < 1) {
            return refuse(error, "The vertex count of primitive ", static_cast<int64_t>(i), " is not set (",
                          curves ? "zvSetCurveCounts" : "zvSetFaceCounts", ").");
        }
        sum += primitiveCounts_[i];
    }
    if (sum != partInfo_.vertexCount) {
        return refuse(error, "The primitive counts add up to ", sum, " vertices, the part has ",
                      partInfo_.vertexCount, ".");
    }
    // A curve part may leave out the vertex list entirely, and its vertices then take points 0, 1,
    // 2 and so on. A single entry that is set makes the list count, and then all must be set: 5 -1
    // -1 -1 is refused at vertex 1, while four times -1 means points 0 to 3.
    const bool listInUse =
        !curves || std::any_of(vertexList_.begin(), vertexList_.end(), [](int32_t p) { return p >= 0; });
    if (listInUse) {
        const auto unset = std::find(vertexList_.begin(), vertexList_.end(), -1);
        if (unset != vertexList_.end()) {
            return refuse(error, "The point of vertex ", unset - vertexList_.begin(),
                          " is not set (zvSetVertexList).");
        }
    } else if (partInfo_.pointCount < partInfo_.vertexCount) {
        return refuse(error, "Without a vertex list a curve part needs a point per vertex.");
    }
    return true;
}

// Writes into the collected geometry itself, so a refusal at a later curve leaves the earlier ones
// written. That does no lasting harm, as the next build starts the topology over.
bool InputGeo::writeTopology(TrackedVector<uint8_t>& wrapped, TrackedString& error) {
    Detail& d = *geometry_;
    const bool curves = isCurvePart();
    // Must be the same test as in checkCounts, or a -1 could get into the vertex table as a point.
    const bool listInUse =
        !curves || std::any_of(vertexList_.begin(), vertexList_.end(), [](int32_t p) { return p >= 0; });
    // geometry_ lives on between builds, and curves of an earlier one would otherwise remain when
    // the curve type has changed.
    d.clearCurves();
    storeValues(d.vertexPoint, partInfo_.vertexCount, [&](int64_t v) -> long long {
        return listInUse ? vertexList_[static_cast<std::size_t>(v)] : v;
    });
    const int32_t type = curveInfo_.curveType;
    const bool closed = curveInfo_.isClosed != 0;
    const bool periodic = curveInfo_.isPeriodic != 0;
    const bool polygons = !curves || type == kLinear;
    // Set here for linear curves only. Bezier curves are marked one by one below, and NURBS curves
    // are not wrapped, even when periodic.
    wrapped.assign(static_cast<std::size_t>(partInfo_.faceCount), curves && polygons && !closed && periodic);
    if (polygons) {
        // Closed faces of a mesh or polylines, written table by table.
        TrackedVector<int64_t> firsts(static_cast<std::size_t>(partInfo_.faceCount));
        int64_t sum = 0;
        for (std::size_t i = 0; i < firsts.size(); ++i) {
            // The first vertex is the sum of the counts before it: counts 3, 4, 3 give 0, 3, 7.
            // The sums are made beforehand because storeValues asks for elements in parallel and
            // cannot carry a running total.
            firsts[i] = sum;
            sum += primitiveCounts_[i];
        }
        // Mesh faces are closed whatever the curve info says; linear curves follow isClosed.
        const long long closedValue = !curves || closed ? 1 : 0;
        storeValues(d.primStart, partInfo_.faceCount,
                    [&](int64_t i) -> long long { return firsts[static_cast<std::size_t>(i)]; });
        storeValues(d.primVertexCount, partInfo_.faceCount,
                    [&](int64_t i) -> long long { return primitiveCounts_[static_cast<std::size_t>(i)]; });
        storeValues(d.primClosed, partInfo_.faceCount, [&](int64_t) { return closedValue; });
        return true;
    }
    TrackedVector<double> knots;
    int64_t first = 0;
    // Start of this curve's slots in knots_, advanced by count + order per curve. With order 4 and
    // counts 4 and 5, curve 0 reads knots 0 to 7 and curve 1 starts at 8.
    int64_t knotOffset = 0;
    for (int64_t i = 0; i < partInfo_.faceCount; ++i) {
        const int32_t n = primitiveCounts_[static_cast<std::size_t>(i)];
        const int32_t k = curveOrder(i);
        // An order that was never set arrives here as a number below 2 and is refused along with
        // orders above 11.
        if (k < 2 || k > 11) {
            return refuse(error, "Curve ", i, " has no order (zvSetCurveInfo / zvSetCurveOrders).");
        }
        if (type == kNurbs) {
            if (closed) {
                // A closed curve repeats its first k - 1 CVs, which makes n + k - 1 CVs and k more
                // knots than that: 5 CVs of order 4 take 12. Knots given by the host are not used
                // here.
                defaultApiKnots(int64_t{n} + 2 * int64_t{k} - 1, knots);
            } else if (curveInfo_.hasKnots == 1) {
                const int64_t count = int64_t{n} + k;
                // The size is tested first, so the iterators below stay inside the list. A single
                // NaN is enough to refuse the curve.
                const bool given =
                    knotOffset + count <= static_cast<int64_t>(knots_.size()) &&
                    std::none_of(knots_.begin() + knotOffset, knots_.begin() + knotOffset + count,
                                 [](float x) { return std::isnan(x); });
                if (!given) {
                    return refuse(error, "The knots of curve ", i, " are not set (zvSetCurveKnots).");
                }
                knots.assign(knots_.begin() + knotOffset, knots_.begin() + knotOffset + count);
            } else {
                defaultApiKnots(int64_t{n} + k, knots);
            }
            d.setCurvePrimitive(i, kNurbs, first, n, closed, k, knots.data(),
                                static_cast<int64_t>(knots.size()));
        } else {
            const bool wrap = !closed && periodic;
            // The segments are counted as if the closing CV were already there: 6 CVs of order 4,
            // open and periodic, count as 7 = 2 * 3 + 1 and give 2 segments.
            const int64_t segments = curve::bezierSegments(int64_t{n} + (wrap ? 1 : 0), k, closed);
            if (segments < 1) {
                return refuse(error, "Bezier curve ", i, " of order ", k, " has ", n,
                              " CVs: an open one needs k * (order - 1) + 1, a closed one k * (order - 1).");
            }
            knots.resize(static_cast<std::size_t>(segments + 1));
            // Bezier breakpoints are the whole numbers from 0 to the segment count, so 2 segments
            // get 0, 1, 2.
            for (int64_t s = 0; s <= segments; ++s) {
                knots[static_cast<std::size_t>(s)] = static_cast<double>(s);
            }
            // The curve is stored with its n original CVs although the knots already fit the
            // wrapped one. The two agree only after wrapPlan has added the vertex, so the basis is
            // checked on the result and not here.
            d.setCurvePrimitive(i, kBezier, first, n, closed, k, knots.data(), segments + 1);
            wrapped[static_cast<std::size_t>(i)] = wrap;
        }
        first += n;
        knotOffset += int64_t{n} + curveOrder(i);
    }
    return true;
}

bool InputGeo::checkCurveBases(const Detail& result, TrackedString& error) const {
    if (!result.hasCurveData()) {
        return true;
    }
    curve::Basis basis;
    for (int64_t i = 0; i < result.primitiveCount(); ++i) {
        const int32_t kind = result.primitiveKind(i);
        // Kind 0 has no basis to check. For the other kinds a false from basisOf is the failure,
        // and the code below only picks the message for it.
        if (kind == 0 || curve::basisOf(result, i, basis)) {
            continue;
        }
        const int32_t k = result.primitiveOrder(i);
        const int32_t n = result.primitiveInfo(i).vertexCount;
        if (kind == kNurbs && n < k) {
            return refuse(error, "NURBS curve ", i, " of order ", k, " has ", n, " CVs, it needs at least ",
                          k, ".");
        }
        return refuse(error, "Invalid knots of curve ", i, " (they must not decrease).");
    }
    return true;
}

void InputGeo::addEdgeGroups(Detail& result) const {
    for (const EdgeGroupEntry& entry : edgeGroups_) {
        // Names already present are skipped, so of two pending groups with the same name the first
        // one is kept.
        if (!isValidName(entry.name) || result.edgeGroups.find(entry.name)) {
            continue;
        }
        EdgeGroup* group = result.edgeGroups.create(entry.name, false);
        // Pairs are read within one page, which requires both indices of an edge to lie on the
        // same page; k + 1 < count drops a lone last value.
        entry.edges.forEachPage([group](int64_t, const int32_t* values, int64_t count) {
            // add() leaves out pairs with an unset end or two equal points.
            for (int64_t k = 0; k + 1 < count; k += 2) {
                group->add(values[k], values[k + 1]);
            }
        });
    }
}

bool InputGeo::build(std::shared_ptr<Detail>& out, TrackedString& error) {
    TrackedVector<uint8_t> wrapped;
    // The order matters: checkCounts guarantees complete lists before writeTopology indexes with
    // them.
    if (!checkCounts(error) || !writeTopology(wrapped, error)) {
        return false;
    }
    std::shared_ptr<Detail> result = std::allocate_shared<Detail>(TrackingAllocator<Detail>(), strings_);
    // Only wrapping changes the vertex count and needs a rebuilt geometry; otherwise the collected
    // one is assigned as it is. Either way geometry_ keeps the unwrapped topology, so a later
    // build does not wrap twice.
    if (std::any_of(wrapped.begin(), wrapped.end(), [](uint8_t w) { return w != 0; })) {
        SubsetPlan plan;
        wrapPlan(*geometry_, wrapped, plan);
        buildSubset(*result, *geometry_, plan);
    } else {
        *result = *geometry_;
    }
    if (!checkCurveBases(*result, error)) {
        return false;
    }
    addEdgeGroups(*result);
    // The only write to out, after the last check that can fail.
    out = std::move(result);
    return true;
}

}  // namespace zv::geo
