#include "geo/curve/work_curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/cook_stop_work.h"

namespace zv::geo::curve {
namespace {

void addSource(BlendedCV& out, int32_t source, double weight) {
    for (int32_t j = 0; j < out.count; ++j) {
        if (out.sources[j] == source) {
            out.weights[j] += weight;
            return;
        }
    }
    if (out.count < kBlendSlots) {
        out.sources[out.count] = source;
        out.weights[out.count] = weight;
        ++out.count;
        return;
    }
    int32_t smallest = 0;
    for (int32_t j = 1; j < kBlendSlots; ++j) {
        if (std::fabs(out.weights[j]) < std::fabs(out.weights[smallest])) {
            smallest = j;
        }
    }
    out.weights[smallest] += weight;
}

using Position = std::array<double, 4>;

Position blendCV(const Position& p, const Position& q, double a, double b) {
    Position out;
    for (int32_t c = 0; c < 4; ++c) {
        out[c] = a * p[c] + b * q[c];
    }
    return out;
}

template <class Curve>
int64_t cvCount(const Curve& c) {
    return static_cast<int64_t>(c.cvs.size());
}
template <class Curve>
int64_t knotCount(const Curve& c) {
    return static_cast<int64_t>(c.knots.size());
}

template <class Curve>
bool isEmpty(const Curve& c) {
    return c.cvs.empty() || knotCount(c) != cvCount(c) + c.order || c.order < 1;
}

template <class Curve>
double clampToDomain(const Curve& c, double u) {
    const double lo = c.knots[static_cast<std::size_t>(c.order - 1)];
    const double hi = c.knots[c.cvs.size()];
    if (!(u >= lo)) {
        return lo;
    }
    return u > hi ? hi : u;
}

template <class Curve>
int64_t multiplicity(const Curve& c, double u) {
    return std::count(c.knots.begin(), c.knots.end(), u);
}

template <class Curve>
int64_t firstKnotEqual(const Curve& c, double u) {
    return std::find(c.knots.begin(), c.knots.end(), u) - c.knots.begin();
}

// As v.insert(v.begin() + at, x): the elements after at move up a stretch
// at a time, with a look at the current stop between two.
template <class Vector>
void insertLooking(Vector& v, int64_t at, const typename Vector::value_type& x) {
    const auto stretch = static_cast<int64_t>(fillStretch<Vector>());
    const auto n = static_cast<int64_t>(v.size());
    if (n - at <= stretch) {
        v.insert(v.begin() + at, x);
        return;
    }
    const CookStop stop = CookStop::current();
    v.push_back(v.back());
    for (int64_t end = n - 1; end > at;) {
        const int64_t begin = std::max(at, end - stretch);
        std::move_backward(v.begin() + begin, v.begin() + end, v.begin() + end + 1);
        end = begin;
        if (end > at) {
            stop.check();
        }
    }
    v[static_cast<std::size_t>(at)] = x;
}

// As v.erase(v.begin(), v.begin() + count): the rest moves down a stretch
// at a time, with a look at the current stop between two.
template <class Vector>
void eraseFrontLooking(Vector& v, int64_t count) {
    const auto stretch = static_cast<int64_t>(fillStretch<Vector>());
    const auto n = static_cast<int64_t>(v.size());
    if (count == 0 || n - count <= stretch) {
        v.erase(v.begin(), v.begin() + count);
        return;
    }
    const CookStop stop = CookStop::current();
    for (int64_t first = count; first < n; first += stretch) {
        if (first > count) {
            stop.check();
        }
        std::move(v.begin() + first, v.begin() + std::min(n, first + stretch), v.begin() + (first - count));
    }
    v.erase(v.end() - count, v.end());
}

// Inserts x at index at of v; with looks at the current stop for the
// refinements of a cut, which may work on a whole long curve, plainly for
// those of a point, which work on local windows.
template <bool kLooking, class Vector>
void insertAt(Vector& v, int64_t at, const typename Vector::value_type& x) {
    if constexpr (kLooking) {
        insertLooking(v, at, x);
    } else {
        v.insert(v.begin() + at, x);
    }
}

template <bool kLooking, class Curve>
void insertKnotIn(Curve& c, double u) {
    if (isEmpty(c)) {
        return;
    }
    u = clampToDomain(c, u);
    const int64_t k = c.order;
    const int64_t n = cvCount(c);
    if (multiplicity(c, u) >= k) {
        return;
    }
    int64_t s = n - 1;
    if (k < n) {
        for (int64_t i = k - 1; i <= n - 2; ++i) {
            if (u < c.knots[static_cast<std::size_t>(i + 1)]) {
                s = i;
                break;
            }
        }
    } else {
        s = k - 1;
    }
    // Only the copies of u up to knot s count: at the end of an unclamped
    // domain, copies past the span would shift the blended range.
    const auto m = static_cast<int64_t>(std::count(c.knots.begin(), c.knots.begin() + (s + 1), u));
    // In place: CV s - m is doubled, then the CVs from there down to
    // s - k + 2 become blends of themselves and their predecessors.
    const auto copy = c.cvs[static_cast<std::size_t>(s - m)];
    insertAt<kLooking>(c.cvs, s - m, copy);
    for (int64_t j = s - m; j >= s - k + 2; --j) {
        const double lo = c.knots[static_cast<std::size_t>(j)];
        const double span = c.knots[static_cast<std::size_t>(j + k - 1)] - lo;
        const double alpha = span == 0.0 ? 0.0 : (u - lo) / span;
        c.cvs[static_cast<std::size_t>(j)] = blendCV(
            c.cvs[static_cast<std::size_t>(j)], c.cvs[static_cast<std::size_t>(j - 1)], alpha, 1.0 - alpha);
    }
    insertAt<kLooking>(c.knots, s + 1, u);
}

// Inserts u until its multiplicity is order - 1.
template <bool kLooking, class Curve>
void refineTo(Curve& c, double u) {
    for (int64_t m = multiplicity(c, u); m < c.order - 1; ++m) {
        insertKnotIn<kLooking>(c, u);
    }
}

// The number of knots among knots[order] .. knots[cvs - 1] that are ≤ u.
template <class Curve>
int64_t interiorKnotsUpTo(const Curve& c, double u) {
    const auto first = c.knots.begin() + c.order;
    const auto last = c.knots.begin() + cvCount(c);
    return first < last ? std::upper_bound(first, last, u) - first : 0;
}

// The current stop for a pass over n control points; a curve shorter than
// a stretch never looks, so it never asks for the stop.
CookStop stopFor(int64_t n) {
    return n > kStopStretch ? CookStop::current() : CookStop();
}

// window over more than a stretch of control points, copied a stretch at a
// time with looks at the current stop between two; out of line, so that the
// local windows of the points sampled along a curve stay as cheap as before.
template <class Curve>
[[gnu::noinline]] Curve longWindow(const Curve& c, int64_t first, int64_t lastKnot, int64_t lastCV) {
    Curve w;
    w.order = c.order;
    // Room for the order - 1 insertions of a refinement at either end.
    w.knots.reserve(static_cast<std::size_t>(lastKnot - first + 2 * c.order + 1));
    w.cvs.reserve(static_cast<std::size_t>(lastCV - first + 2 * c.order + 1));
    const CookStop stop = CookStop::current();
    appendLooking(w.knots, c.knots, first, lastKnot + 1, stop);
    appendLooking(w.cvs, c.cvs, first, lastCV + 1, stop);
    return w;
}

// Knots first .. lastKnot and CVs first .. lastCV (inclusive) of c: a
// point's local window, a few control points long.
template <class Curve>
Curve window(const Curve& c, int64_t first, int64_t lastKnot, int64_t lastCV) {
    Curve w;
    w.order = c.order;
    // Room for the order - 1 insertions of a refinement.
    w.knots.reserve(static_cast<std::size_t>(lastKnot - first + c.order + 1));
    w.cvs.reserve(static_cast<std::size_t>(lastCV - first + c.order + 1));
    w.knots.assign(c.knots.begin() + first, c.knots.begin() + lastKnot + 1);
    w.cvs.assign(c.cvs.begin() + first, c.cvs.begin() + lastCV + 1);
    return w;
}

// As window, for a cut's window, which may span a whole long curve.
WorkCurve cutWindow(const WorkCurve& c, int64_t first, int64_t lastKnot, int64_t lastCV) {
    if (lastCV + 1 - first > static_cast<int64_t>(fillStretch<decltype(c.cvs)>())) {
        return longWindow(c, first, lastKnot, lastCV);
    }
    return window(c, first, lastKnot, lastCV);
}

// The refined point of c (changed) at u: CV c + g - order.
template <class Curve>
int64_t pointIndex(const Curve& c, double u) {
    return firstKnotEqual(c, u) + multiplicity(c, u) - c.order;
}

// A copy of c made a stretch at a time, with a look at the current stop
// between two, with room for extra more control points and knots.
WorkCurve copyCurveLooking(const WorkCurve& c, std::size_t extra) {
    if (c.cvs.size() <= fillStretch<decltype(c.cvs)>()) {
        return c;
    }
    const CookStop stop = CookStop::current();
    WorkCurve out;
    out.order = c.order;
    out.knots.reserve(c.knots.size() + extra);
    out.cvs.reserve(c.cvs.size() + extra);
    zv::copyLooking(out.knots, c.knots, stop);
    zv::copyLooking(out.cvs, c.cvs, stop);
    return out;
}

// Cuts the clamped piece between a and b out of c, which it uses up.
WorkCurve extractBetween(WorkCurve& c, double a, double b) {
    refineTo<true>(c, a);
    refineTo<true>(c, b);
    int64_t h = firstKnotEqual(c, a);
    const int64_t l = firstKnotEqual(c, b);
    WorkCurve piece;
    if (h == knotCount(c) || l == knotCount(c)) {
        return piece;
    }
    h += multiplicity(c, a);
    const int64_t k = c.order;
    if (h - k < 0 || l > cvCount(c)) {
        return piece;
    }
    piece.order = c.order;
    // c is spent: its CVs become the piece's without a copy.
    c.cvs.erase(c.cvs.begin() + l, c.cvs.end());
    eraseFrontLooking(c.cvs, h - k);
    piece.knots.assign(static_cast<std::size_t>(k), a);
    piece.knots.insert(piece.knots.end(), c.knots.begin() + h, c.knots.begin() + l);
    piece.knots.insert(piece.knots.end(), static_cast<std::size_t>(k), b);
    piece.cvs = std::move(c.cvs);
    return piece;
}

template <class Curve>
bool usesWindow(const Curve& c) {
    return cvCount(c) > 2 * static_cast<int64_t>(c.order) + 2;
}

template <class Curve>
auto pointAtWholeIn(const Curve& curve, double u) {
    if (isEmpty(curve)) {
        return typename decltype(curve.cvs)::value_type{};
    }
    u = clampToDomain(curve, u);
    Curve copy = curve;
    refineTo<false>(copy, u);
    const int64_t idx = std::clamp<int64_t>(pointIndex(copy, u), 0, cvCount(copy) - 1);
    return copy.cvs[static_cast<std::size_t>(idx)];
}

template <class Curve>
auto pointAtIn(const Curve& c, double u) {
    if (isEmpty(c) || !usesWindow(c)) {
        return pointAtWholeIn(c, u);
    }
    u = clampToDomain(c, u);
    const int64_t k = c.order;
    const int64_t n = cvCount(c);
    const int64_t last = knotCount(c) - 1;
    const int64_t j = interiorKnotsUpTo(c, u);
    const int64_t s = k - 1 + j;
    const int64_t e = std::min(last, s + k);
    const bool cutsRun = (j > 0 && c.knots[static_cast<std::size_t>(j - 1)] == u) ||
                         (e < last && c.knots[static_cast<std::size_t>(e + 1)] == u);
    if (!cutsRun) {
        Curve w = window(c, j, e, s);
        refineTo<false>(w, u);
        const int64_t idx = pointIndex(w, u);
        if (firstKnotEqual(w, u) < knotCount(w) && idx >= 0 && idx < cvCount(w) &&
            j + idx < n - k + cvCount(w)) {
            return w.cvs[static_cast<std::size_t>(idx)];
        }
    }
    return pointAtWholeIn(c, u);
}

}  // namespace

BlendedCV makeSourceCV(const SourceCurve& source, int32_t i) {
    const int64_t v = source.firstVertex + i;
    const int64_t p = source.detail->vertexPoint.get(v, 0);
    double w = 1.0;
    if (source.kind != 0 && source.pw != nullptr && source.pw->tupleSize > 0) {
        w = source.pw->getAsDouble(p, 0);
    }
    BlendedCV cv;
    for (int32_t c = 0; c < 3; ++c) {
        cv.position[c] = static_cast<double>(source.positions->get(p, c)) * w;
    }
    cv.position[3] = w;
    cv.count = 1;
    cv.sources[0] = i;
    cv.weights[0] = 1.0;
    cv.sourceCV = i;
    return cv;
}

BlendedCV blendCV(const BlendedCV& p, const BlendedCV& q, double a, double b) {
    BlendedCV out;
    for (int32_t c = 0; c < 4; ++c) {
        out.position[c] = a * p.position[c] + b * q.position[c];
    }
    for (int32_t j = 0; j < p.count; ++j) {
        addSource(out, p.sources[j], p.weights[j] * a);
    }
    for (int32_t j = 0; j < q.count; ++j) {
        addSource(out, q.sources[j], q.weights[j] * b);
    }
    return out;
}

void WorkCurve::insertKnot(double u) {
    insertKnotIn<false>(*this, u);
}

BlendedCV pointAtWhole(const WorkCurve& curve, double u) {
    return pointAtWholeIn(curve, u);
}

BlendedCV WorkCurve::pointAt(double u) const {
    return pointAtIn(*this, u);
}

PositionCurve::PositionCurve(const WorkCurve& curve) : order(curve.order), knots(curve.knots) {
    const auto n = static_cast<int64_t>(curve.cvs.size());
    cvs.reserve(curve.cvs.size());
    forEachIndexLooking(n, stopFor(n),
                        [&](int64_t i) { cvs.push_back(curve.cvs[static_cast<std::size_t>(i)].position); });
}

std::array<double, 4> PositionCurve::pointAt(double u) const {
    return pointAtIn(*this, u);
}

WorkCurve extractWhole(const WorkCurve& curve, double a, double b) {
    if (isEmpty(curve)) {
        return WorkCurve{};
    }
    a = clampToDomain(curve, a);
    b = clampToDomain(curve, b);
    if (!(a < b)) {
        return WorkCurve{};
    }
    // Room for the refinements at both ends.
    WorkCurve copy = copyCurveLooking(curve, 2 * static_cast<std::size_t>(curve.order));
    return extractBetween(copy, a, b);
}

WorkCurve WorkCurve::extract(double a, double b) const {
    if (isEmpty(*this) || !usesWindow(*this)) {
        return extractWhole(*this, a, b);
    }
    a = clampToDomain(*this, a);
    b = clampToDomain(*this, b);
    if (!(a < b)) {
        return WorkCurve{};
    }
    const int64_t k = order;
    const int64_t n = cvCount(*this);
    const int64_t last = knotCount(*this) - 1;
    const int64_t ja = interiorKnotsUpTo(*this, a);
    const int64_t sb = k - 1 + interiorKnotsUpTo(*this, b);
    const int64_t e = std::min(last, sb + k);
    const auto equalsCut = [&](int64_t i) {
        const double t = knots[static_cast<std::size_t>(i)];
        return t == a || t == b;
    };
    if (sb < n - 1 && !(ja > 0 && equalsCut(ja - 1)) && !(e < last && equalsCut(e + 1))) {
        WorkCurve w = cutWindow(*this, ja, e, sb);
        WorkCurve piece = extractBetween(w, a, b);
        if (!piece.cvs.empty()) {
            return piece;
        }
    }
    return extractWhole(*this, a, b);
}

WorkCurve WorkCurve::extendOnePeriod(const WorkCurve& src, bool periodic, int32_t w, double period) {
    const int64_t n = cvCount(src);
    // Room for the period appended.
    WorkCurve out = copyCurveLooking(src, static_cast<std::size_t>(n + src.order));
    if (isEmpty(src) || w < 1) {
        return out;
    }
    const CookStop stop = stopFor(n);
    const int64_t k = src.order;
    if (periodic) {
        for (int64_t i = 0; i < w; ++i) {
            checkStretch(stop, i);
            out.cvs.push_back(src.cvs[static_cast<std::size_t>((n + i) % w)]);
        }
        out.knots.resize(static_cast<std::size_t>(n + 1));
        while (knotCount(out) < cvCount(out) + k) {
            out.knots.push_back(out.knots[out.knots.size() - static_cast<std::size_t>(w)] + period);
        }
        return out;
    }
    out.knots.pop_back();
    for (int64_t i = k; i < knotCount(src); ++i) {
        out.knots.push_back(src.knots[static_cast<std::size_t>(i)] + period);
    }
    appendLooking(out.cvs, src.cvs, 1, n, stop);
    return out;
}

void WorkCurve::appendBridged(const WorkCurve& b) {
    if (isEmpty(b)) {
        return;
    }
    if (isEmpty(*this)) {
        *this = b;
        return;
    }
    const int64_t k = order;
    const double e = knots.back();
    knots.pop_back();
    const BlendedCV p = cvs.back();
    const BlendedCV q = b.cvs.front();
    for (int64_t i = 1; i <= k - 2; ++i) {
        const double tau = static_cast<double>(i) / static_cast<double>(k - 1);
        cvs.push_back(blendCV(p, q, 1.0 - tau, tau));
    }
    const CookStop stop = stopFor(cvCount(b));
    reserveLooking(knots, knots.size() + b.knots.size(), stop);
    knots.insert(knots.end(), static_cast<std::size_t>(k - 1), e + 1.0);
    const double shift = e + 1.0 - b.knots.front();
    for (int64_t i = k; i < knotCount(b); ++i) {
        knots.push_back(b.knots[static_cast<std::size_t>(i)] + shift);
    }
    reserveLooking(cvs, cvs.size() + b.cvs.size(), stop);
    appendLooking(cvs, b.cvs, 0, cvCount(b), stop);
}

void WorkCurve::release() {
    TrackedVector<BlendedCV>().swap(cvs);
    TrackedVector<double>().swap(knots);
}

}  // namespace zv::geo::curve
