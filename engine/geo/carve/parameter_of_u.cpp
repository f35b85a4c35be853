/*
 * Maps a relative position to a curve parameter. The linear case is a single expression; the arc
 * length case samples the curve once into the caller's table, then finds the chord that holds the
 * wanted length, interpolates the parameter inside it and snaps to a close knot. The table carries
 * no mark of its curve, so a table left filled answers for the curve it was built from.
 */
#include "geo/carve/parameter_of_u.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/cook_stop_work.h"

namespace zv::geo::carve {
namespace {

constexpr int32_t kSamplesPerSpan = 64;

// Divides by w before measuring, so chords are taken between real positions. The first sample has
// length 0 and ignores previous.
void appendSample(ArcLengthTable& table, const std::array<double, 4>& x, double t, double (&previous)[3]) {
    const double w = x[3];
    const double p[3] = {x[0] / w, x[1] / w, x[2] / w};
    double length = 0.0;
    if (!table.lengths.empty()) {
        const double d[3] = {p[0] - previous[0], p[1] - previous[1], p[2] - previous[2]};
        length = table.lengths.back() + std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    std::copy(p, p + 3, previous);
    table.params.push_back(t);
    table.lengths.push_back(length);
}

void buildTable(const MappingContext& context) {
    const curve::WorkCurve& c = *context.curve;
    ArcLengthTable& table = *context.table;
    const auto n = static_cast<int64_t>(c.cvs.size());
    const int32_t samples = context.kind != 0 ? kSamplesPerSpan : 1;
    const auto capacity = static_cast<std::size_t>(std::max<int64_t>(n - c.order + 1, 0) * samples + 1);
    table.params.reserve(capacity);
    table.lengths.reserve(capacity);
    double previous[3] = {0.0, 0.0, 0.0};
    // Samples need positions only.
    const curve::PositionCurve positions =
        context.kind != 0 ? curve::PositionCurve(c) : curve::PositionCurve();
    for (int64_t d = c.order - 1; d <= n - 1; ++d) {
        checkStretch(context.stop, d);
        const double lo = c.knots[static_cast<std::size_t>(d)];
        const double hi = c.knots[static_cast<std::size_t>(d + 1)];
        // Repeated knots span nothing and would only add samples of the same place.
        if (!(lo < hi)) {
            continue;
        }
        for (int32_t l = 0; l < samples; ++l) {
            const double t = lo + (hi - lo) * l / samples;
            // A polygon adds one corner per span: span d starts at control point d - 1, the
            // pairing of an order 2 curve.
            appendSample(
                table,
                context.kind != 0 ? positions.pointAt(t) : c.cvs[static_cast<std::size_t>(d - 1)].position, t,
                previous);
        }
    }
    // Spans sample only their start, so the end of the domain is added once here. It also means a
    // built table is never empty.
    appendSample(table, context.kind != 0 ? positions.pointAt(context.end) : c.cvs.back().position,
                 context.end, previous);
}

// t moves to each knot it matches, so a later knot is measured from the one just taken.
double snapToKnot(const TrackedVector<double>& knots, double t, double tol) {
    for (auto it = std::lower_bound(knots.begin(), knots.end(), t - tol); it != knots.end() && *it <= t + tol;
         ++it) {
        if (std::fabs(t - *it) <= tol) {
            t = *it;
        }
    }
    return t;
}

}  // namespace

double parameterOfU(const MappingContext& context, double u) {
    if (!context.arcLength) {
        return context.start + u * context.length;
    }
    ArcLengthTable& table = *context.table;
    if (table.params.empty()) {
        if (context.curve->cvs.empty()) {
            return context.start;
        }
        buildTable(context);
    }
    const auto size = static_cast<int64_t>(table.lengths.size());
    if (size < 2) {
        return context.start;
    }
    const double target = u * table.lengths.back();
    int64_t i = 0;
    if (size >= 3) {
        const auto first = table.lengths.begin() + 1;
        const auto last = table.lengths.begin() + (size - 1);
        // Searching only the inner entries keeps i and i + 1 in range. With lengths 0, 1, 3, 6 and
        // u = 0.5 the target is 3, i becomes 1 and f is 1, which gives params[2].
        i = (std::lower_bound(first, last, target) - table.lengths.begin()) - 1;
    }
    const double l0 = table.lengths[static_cast<std::size_t>(i)];
    const double l1 = table.lengths[static_cast<std::size_t>(i + 1)];
    // A chord without length would divide by zero; its start is taken instead.
    const double f = l1 <= l0 ? 0.0 : std::clamp((target - l0) / (l1 - l0), 0.0, 1.0);
    const double p0 = table.params[static_cast<std::size_t>(i)];
    const double p1 = table.params[static_cast<std::size_t>(i + 1)];
    const double t =
        snapToKnot(context.curve->knots, p0 + (p1 - p0) * f, std::max(context.length, 1.0) * 1e-9);
    return std::isfinite(t) ? t : context.start;
}

}  // namespace zv::geo::carve
