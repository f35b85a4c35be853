/*
 * Fits one primitive's samples and brings the result into the form that curve primitives store.
 * fitPrimitive chooses between approximation and local, natural cubic, periodic or global
 * interpolation. Splines then go through fillOpen, which keeps their knots or splits them into
 * Bezier segments, while finishLocal assembles local curves from their segments. Closed curves
 * other than periodic NURBS are built with the first point repeated at the end, and that copy is
 * dropped last. The result counts only when fitPrimitive returns true, as a failed closed fit has
 * already set some fields.
 */
#include "geo/fit/fitted.h"

#include <algorithm>

#include "core/cook_stop_work.h"
#include "geo/curve/binomial.h"
#include "geo/curve/spline_edit.h"
#include "geo/fit/approximate.h"
#include "geo/fit/interpolate.h"

namespace zv::geo::fit {

namespace {

// Here count is in doubles, not points; it is capped at the size, so a short list becomes empty.
void dropLast(TrackedVector<double>& v, int64_t count) {
    v.resize(v.size() - static_cast<std::size_t>(std::min<int64_t>(count, static_cast<int64_t>(v.size()))));
}

// The open spline as the result, Bezier over its whole domain or NURBS.
void fillOpen(const curve::Spline& s, bool bezier, Fitted& out) {
    out.order = s.order;
    if (bezier) {
        out.kind = 2;
        // The number of control points, which is also the index of the knot ending the domain. At
        // order 4 with 11 knots it is 7, and the domain runs from knot 3 to knot 7.
        const std::size_t n = s.knots.size() - static_cast<std::size_t>(s.order);
        curve::toBezier(s, s.knots[static_cast<std::size_t>(s.order - 1)], s.knots[n], out.values, out.knots);
    } else {
        out.kind = 1;
        const CookStop stop = CookStop::current();
        copyLooking(out.knots, s.knots, stop);
        copyLooking(out.values, s.values, stop);
    }
}

}  // namespace

// Each new point is a weighted mean of old ones, with binomial weights. Raising a line a, b by 1
// gives a, (a + b) / 2, b. Q must not overlap P, as it is written while P is still being read.
void elevateBezier(const double* P, int32_t count, int32_t dim, int32_t t, double* Q) {
    const int32_t p = count - 1;
    if (dim < 1 || p + t < 0) {
        return;
    }
    for (int32_t i = 0; i <= p + t; ++i) {
        double* q = Q + static_cast<int64_t>(i) * dim;
        std::fill(q, q + dim, 0.0);
        const double inv = curve::binomial(p + t, i);
        // These bounds keep i - j within 0 .. t and j within 0 .. p.
        for (int32_t j = std::max(0, i - t); j <= std::min(p, i); ++j) {
            const double w = curve::binomial(p, j) * curve::binomial(t, i - j) / inv;
            const double* src = P + static_cast<int64_t>(j) * dim;
            for (int32_t c = 0; c < dim; ++c) {
                q[c] += w * src[c];
            }
        }
    }
}

void localSegments(const LocalCurve& curve, int32_t order, int32_t dim, TrackedVector<double>& out) {
    out.clear();
    // Segments arrive as cubics, so this is the degree to add; an order below 4 counts as 4.
    const int32_t m = std::max(order - 4, 0);
    if (curve.segments < 1) {
        return;
    }
    const int32_t per = 4 + m;
    TrackedVector<double> seg(static_cast<std::size_t>(per * dim));
    // Neighbours share their joint: order 5 with 3 segments gives 4 * 3 + 1 = 13 points.
    out.reserve(static_cast<std::size_t>(((per - 1) * curve.segments + 1) * dim));
    for (int64_t j = 0; j < curve.segments; ++j) {
        // Segment j starts at point 3 * j, the last point of the segment before it.
        elevateBezier(curve.points.data() + 3 * j * dim, 4, dim, m, seg.data());
        out.insert(out.end(), seg.begin() + (j == 0 ? 0 : dim), seg.end());
    }
}

void finishOpen(const curve::Spline& s, bool bezier, bool closed, int32_t drop, Fitted& out) {
    fillOpen(s, bezier, out);
    out.closed = closed;
    // Values alone shrink; the knots still match the count with the repeated point.
    if (closed) {
        dropLast(out.values, drop);
    }
}

void finishLocal(const LocalCurve& curve, int32_t order, bool bezier, bool closed, int32_t dim, Fitted& out) {
    TrackedVector<double> B;
    localSegments(curve, order, dim, B);
    out.order = order;
    out.closed = closed;
    const int64_t segs = curve.segments;
    if (bezier) {
        out.kind = 2;
        out.values = B;
        out.knots.clear();
        for (int64_t j = 0; j <= segs; ++j) {
            out.knots.push_back(static_cast<double>(j));
        }
        if (closed) {
            dropLast(out.values, dim);
        }
        return;
    }
    out.kind = 1;
    double total = 0.0;
    for (double v : curve.speeds) {
        total += v;
    }
    // Written as a negation so that a NaN total also falls back to unit speeds; either way the
    // division by total below has a positive divisor.
    const bool unitSpeeds = !(total > 0.0);
    if (unitSpeeds) {
        total = static_cast<double>(segs);
    }
    auto speed = [&](int64_t j) {
        return unitSpeeds ? 1.0 : curve.speeds[static_cast<std::size_t>(j)];
    };
    // Segments share end points, so point(1, 0) and point(0, per) are the same one.
    const int64_t per = order - 1;
    auto point = [&](int64_t seg, int64_t i) {
        return B.data() + (seg * per + i) * dim;
    };
    auto append = [&](const double* p) {
        out.values.insert(out.values.end(), p, p + dim);
    };
    const int64_t samples = static_cast<int64_t>(curve.corners.size());
    auto isCorner = [&](int64_t joint) {
        // An empty corner list means no corners; the modulo wraps joints round the samples.
        return samples > 0 && curve.corners[static_cast<std::size_t>(joint % samples)] != 0;
    };
    out.knots.assign(static_cast<std::size_t>(order), 0.0);
    out.values.clear();
    if (segs >= 1) {
        for (int64_t i = 0; i <= order - 2; ++i) {
            append(point(0, i));
        }
        if (segs == 1) {
            append(point(0, per));
        } else {
            double u = speed(0);
            for (int64_t j = 1;; ++j) {
                // Joint j, between segments j - 1 and j.
                int64_t m = order - 2;
                // A smooth joint stores no point and gets order - 2 equal knots, a corner stores
                // its point and gets one knot more, so knots always number points plus order. Two
                // cubic segments give 6 points and 10 knots when smooth, 7 and 11 with a corner.
                if (isCorner(j)) {
                    append(point(j - 1, per));
                    m = order - 1;
                }
                // Speeds 1 and 3 put the joint at 1 / 4 = 0.25.
                out.knots.insert(out.knots.end(), static_cast<std::size_t>(m), u / total);
                for (int64_t i = 1; i <= order - 2; ++i) {
                    append(point(j, i));
                }
                if (j == segs - 1) {
                    append(point(j, per));
                    break;
                }
                u += speed(j);
            }
        }
    }
    out.knots.insert(out.knots.end(), static_cast<std::size_t>(order), 1.0);
    if (closed) {
        dropLast(out.values, dim);
    }
}

bool closedResult(const Data& data, int32_t order, int32_t mode, bool bezier, Fitted& out) {
    out.order = order;
    out.closed = true;
    const int32_t dim = data.dimension;
    TrackedVector<double> knots;
    TrackedVector<double> values;
    // The periodic fit is tried first; if it fails, the code after this block fits an open curve.
    if (globalClosed(data, order, mode, knots, values)) {
        if (!bezier) {
            out.kind = 1;
            out.knots.swap(knots);
            out.values.swap(values);
            return true;
        }
        const CookStop stop = CookStop::current();
        curve::Spline s;
        s.order = order;
        s.dimension = dim;
        copyLooking(s.knots, knots, stop);
        copyLooking(s.values, values, stop);
        // The wrapped control points; with fewer samples than order - 1
        // they go round the samples more than once.
        const int64_t n = data.count;
        // At order 4 with two samples this appends points 0, 1 and 0.
        for (int64_t j = 0; j < order - 1; ++j) {
            const auto from = values.begin() + (j % n) * dim;
            s.values.insert(s.values.end(), from, from + dim);
        }
        out.kind = 2;
        const std::size_t K = knots.size();
        // The same domain rule as in fillOpen: from knot order - 1 to the knot order places before
        // the end.
        curve::toBezier(s, knots[static_cast<std::size_t>(order - 1)], knots[K - order], out.values,
                        out.knots);
        dropLast(out.values, dim);
        return true;
    }
    Data again;
    again.dimension = data.dimension;
    copyLooking(again.values, data.values, CookStop::current());
    again.count = data.count + 1;
    // The repeated sample makes the open curve end where it starts; finishOpen then removes that
    // one point, dim doubles.
    again.values.insert(again.values.end(), data.values.begin(), data.values.begin() + dim);
    curve::Spline s;
    if (!globalOpen(again, order, mode, s)) {
        return false;
    }
    finishOpen(s, bezier, true, dim, out);
    return true;
}

bool fitPrimitive(const Data& data, bool inputClosed, int32_t method, int32_t output, int32_t order,
                  int32_t scheme, int32_t mode, int32_t closing, bool corners, double tolerance,
                  double smoothness, Fitted& out, const CookStop& stop) {
    const bool bezier = output == 1;
    const int64_t n = data.count;
    const int32_t dim = data.dimension;
    curve::Spline s;
    if (method != 0) {
        // Two samples are never closed, whatever the setting.
        const bool closed = n > 2 && (closing == 1 || (closing == 2 && inputClosed));
        if (scheme == 1) {
            LocalCurve curve;
            // The local curve is cubic, so an order below 4 is lifted to 4 in the next call.
            localCubic(data, closed, corners, curve);
            finishLocal(curve, std::max(order, 4), bezier, closed, dim, out);
            return true;
        }
        if (closed) {
            return closedResult(data, order, mode, bezier, out);
        }
        // Breakpoints with an order below 4 fall through to the global fit. Otherwise the cubic is
        // raised afterwards, by 2 for order 6.
        if (scheme == 2 && order >= 4) {
            if (!naturalCubic(data, mode, s)) {
                return false;
            }
            if (order > 4) {
                curve::elevateDegree(s, order - 4);
            }
        } else if (!globalOpen(data, order, mode, s)) {
            return false;
        }
        fillOpen(s, bezier, out);
        out.closed = false;
        return true;
    }
    if (n > 2 && inputClosed) {
        Data again = data;
        again.count = n + 1;
        // The approximation goes through its first and last samples, so repeating the first one
        // closes the curve.
        again.values.insert(again.values.end(), data.values.begin(), data.values.begin() + dim);
        if (!approximate(again, order, tolerance, smoothness, s, stop)) {
            return false;
        }
        finishOpen(s, bezier, true, dim, out);
        return true;
    }
    if (!approximate(data, order, tolerance, smoothness, s, stop)) {
        return false;
    }
    fillOpen(s, bezier, out);
    // fillOpen leaves this field alone, and out may hold an earlier primitive's value.
    out.closed = false;
    return true;
}

}  // namespace zv::geo::fit
