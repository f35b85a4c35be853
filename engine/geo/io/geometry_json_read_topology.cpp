/*
 * Loads primitives in two phases. Reading validates each entry and totals the vertices and
 * primitives without touching the container, so the caller can size it from those totals; writing
 * then fills it in document order and generates knots where the document gave none. The write loop
 * indexes the run's arrays without checks of its own, relying on what reading established. Curves
 * are verified last, from the container itself.
 */
#include "geo/io/geometry_json_read_topology.h"

#include <limits>
#include <string_view>
#include <utility>

#include "geo/curve/basis_of.h"
#include "geo/curve/default_knots.h"
#include "geo/curve/knot_counts.h"
#include "geo/io/geometry_json_read_knots.h"

namespace zv::geo::io {

namespace {

constexpr int32_t kMinCurveOrder = 2;

// The sum of the counts, saturated at the 64-bit range.
int64_t countSum(const TrackedVector<long long>& counts) {
    int64_t sum = 0;
    for (const long long c : counts) {
        // The caller has already refused counts below 1, so the sum can only overflow upwards and
        // the maximum is the right saturation.
        if (__builtin_add_overflow(sum, c, &sum)) {
            return std::numeric_limits<int64_t>::max();
        }
    }
    return sum;
}

// Expects a freshly made run, since a missing or non-string "type" leaves kind at its default,
// polygon. The index j in messages counts entries of "primitives", whereas the writing phase
// numbers single primitives.
bool readRun(JsonElement entry, int64_t j, int64_t pointCount, PrimitiveRun& run, TrackedString& message) {
    const auto bad = [&](const auto&... pieces) {
        return fail(message, "primitives ", j, ": ", pieces...);
    };

    std::string_view type;
    if (domStringMember(entry, "type", type)) {
        if (type == "nurbs") {
            run.kind = static_cast<int32_t>(PrimitiveType::Nurbs);
        } else if (type == "bezier") {
            run.kind = static_cast<int32_t>(PrimitiveType::Bezier);
        } else if (type != "polygon") {
            return bad("unknown type \"", type, "\".");
        }
    }
    const bool isCurve = run.kind != 0;
    // Without a "closed" flag polygons are closed and curves open; a value that is not a boolean
    // leaves this default.
    run.closed = !isCurve;
    run.order = isCurve ? 4 : 2;

    JsonElement value;
    if (findMember(entry, "closed", value) && value.is_bool()) {
        run.closed = value.get_bool().value_unsafe();
    }
    if (findMember(entry, "order", value)) {
        long long order = 0;
        if (!domInteger(value, order)) {
            return bad("invalid order.");
        }
        // A polygon's order must still be an integer, but its value is dropped.
        if (isCurve) {
            if (order < kMinCurveOrder || order > curve::kMaxOrder) {
                return bad("the order must be 2..11.");
            }
            run.order = static_cast<int32_t>(order);
        }
    }

    if (!findMember(entry, "counts", value) || !readIntegerArray(value, run.counts)) {
        return bad("no \"counts\" array of integers.");
    }
    if (!findMember(entry, "vertices", value) || !readIntegerArray(value, run.vertices)) {
        return bad("no \"vertices\" array of integers.");
    }
    for (const long long c : run.counts) {
        if (c < 1) {
            return bad("a primitive has no vertices.");
        }
    }
    const int64_t sum = countSum(run.counts);
    // This equality lets writePrimitiveRuns step through vertices by the counts alone: counts [3,
    // 4] need exactly 7 vertices.
    if (sum != static_cast<int64_t>(run.vertices.size())) {
        return bad("\"counts\" add up to ", sum, " vertices, \"vertices\" has ", run.vertices.size(), ".");
    }
    for (const long long p : run.vertices) {
        if (p < 0 || p >= pointCount) {
            return bad("vertex refers to point ", p, " of ", pointCount, ".");
        }
    }

    if (isCurve && findMember(entry, "knots", value)) {
        simdjson::dom::array arrays;
        // One array per curve is required because the writer picks knots by the curve's position
        // in counts. The lengths of the inner arrays are not checked here.
        if (value.get_array().get(arrays) != simdjson::SUCCESS || domArraySize(arrays) != run.counts.size()) {
            return bad("\"knots\" must have an array per curve.");
        }
        run.knots.reserve(run.counts.size());
        for (const JsonElement knots : arrays) {
            run.knots.emplace_back();
            if (!readNumberArray(knots, run.knots.back())) {
                return bad("knots must be arrays of numbers.");
            }
        }
        run.hasKnots = true;
    }
    return true;
}

// The knots of curve n (count CVs) of a run given without knots.
bool defaultKnots(const PrimitiveRun& run, int64_t count, int64_t n, TrackedVector<double>& knots,
                  TrackedString& message) {
    // A Bezier curve gets one knot per segment boundary, numbered from 0. By the rule in the
    // message, an open curve of order 4 with 7 CVs has 2 segments and so the knots 0, 1, 2.
    if (run.kind == static_cast<int32_t>(PrimitiveType::Bezier)) {
        const int64_t segments = curve::bezierSegments(count, run.order, run.closed);
        if (segments < 1) {
            return fail(message, "primitive ", n, ": a Bezier curve of order ", run.order, " with ", count,
                        " CVs (an open one needs k * (order - 1) + 1, a closed one k * (order - 1)).");
        }
        knots.resize(static_cast<std::size_t>(segments + 1));
        for (int64_t i = 0; i <= segments; ++i) {
            knots[static_cast<std::size_t>(i)] = static_cast<double>(i);
        }
    } else if (run.closed) {
        // A closed NURBS curve asks for more knots than an open one: 5 CVs of order 4 give 5 + 8 -
        // 1 = 12, against 9 when open.
        defaultApiKnots(count + 2 * run.order - 1, knots);
    } else {
        clampedUniformKnots(count, run.order, knots);
    }
    return true;
}

}  // namespace

bool readPrimitiveRuns(JsonElement geometry, int64_t pointCount, PrimitiveRuns& out, TrackedString& message) {
    JsonElement primitives;
    // A document without "primitives" is valid and leaves out as it was.
    if (!findMember(geometry, "primitives", primitives)) {
        return true;
    }
    simdjson::dom::array entries;
    if (primitives.get_array().get(entries) != simdjson::SUCCESS) {
        return fail(message, "\"primitives\" must be an array.");
    }
    out.runs.reserve(domArraySize(entries));
    int64_t j = 0;
    for (const JsonElement entry : entries) {
        PrimitiveRun run;
        if (!readRun(entry, j++, pointCount, run, message)) {
            return false;
        }
        // The totals are added to what out holds, so it must start empty for them to match its
        // runs.
        out.primitiveCount += static_cast<int64_t>(run.counts.size());
        out.vertexCount += static_cast<int64_t>(run.vertices.size());
        out.runs.push_back(std::move(run));
    }
    return true;
}

bool writePrimitiveRuns(const PrimitiveRuns& runs, Detail& detail, TrackedString& message) {
    // v and n run on across all runs, as the container numbers vertices and primitives, while next
    // restarts with each run because its vertices array is its own. With runs of counts [3, 4] and
    // [5], the last primitive has n = 2 and v = 7.
    int64_t v = 0;
    int64_t n = 0;
    // Reused from curve to curve to save allocations; its content is valid only for the curve
    // being written.
    TrackedVector<double> generated;
    for (const PrimitiveRun& run : runs.runs) {
        std::size_t next = 0;
        for (std::size_t i = 0; i < run.counts.size(); ++i, ++n) {
            const int64_t count = run.counts[i];
            for (int64_t k = 0; k < count; ++k) {
                detail.setVertexPoint(v + k, run.vertices[next++]);
            }
            const auto vertexCount = static_cast<int32_t>(count);
            if (run.kind == 0) {
                detail.setPrimitive(n, v, vertexCount, run.closed);
            } else {
                if (!run.hasKnots && !defaultKnots(run, count, n, generated, message)) {
                    return false;
                }
                const TrackedVector<double>& knots = run.hasKnots ? run.knots[i] : generated;
                // An empty inner array passes the reading phase, so a document's "knots": [[]] is
                // refused here.
                if (knots.empty()) {
                    return fail(message, "primitive ", n, ": a curve without knots.");
                }
                detail.setCurvePrimitive(n, run.kind, v, vertexCount, run.closed, run.order, knots.data(),
                                         static_cast<int64_t>(knots.size()));
            }
            v += count;
        }
    }

    // Knots from the document have had no check of length against CV count and order, so each
    // curve must yield a basis before the read succeeds. Polygons, kind 0, are skipped.
    curve::Basis basis;
    for (int64_t p = 0; p < detail.primitiveCount(); ++p) {
        if (detail.primitiveKind(p) != 0 && !curve::basisOf(detail, p, basis)) {
            return fail(message, "primitive ", p,
                        ": invalid curve (too few CVs for its order, a CV count that does not fit Bezier "
                        "segments, or wrong knots).");
        }
    }
    return true;
}

}  // namespace zv::geo::io
