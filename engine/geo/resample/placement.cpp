/*
 * Decides where the new points of one primitive go, as places on its CurveWalker. placePositions
 * first has measure sample the curve into a table of parameters, positions and running lengths,
 * then a Placer picks one placement rule from the settings and the primitive's own overrides.
 * Rules that work by distance turn it back into a place through lookup. Each rule claims its
 * points from the budget before adding them, and a refused claim ends the call with an empty
 * result.
 */
#include "geo/resample/placement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include <tbb/parallel_for.h>

#include "core/cook_stop_work.h"

namespace zv::geo::resample {
namespace {

// The overrides of one primitive applied to the cook's settings.
struct PrimitiveSettings {
    bool lengthOn = false;
    // Set when the length setting is on but the primitive's own length is not positive;
    // lengthOrCount then derives a length from the total.
    bool lengthFallback = false;
    double segLen = 0.0;
    bool segsOn = false;
    int32_t maxSegs = 0;
};

double numericValue(const Attribute& a, int64_t p) {
    return std::visit(
        [&](const auto& store) -> double {
            using Store = std::decay_t<decltype(store)>;
            // Reads the first component; a store of another type counts as 0.
            if constexpr (std::is_same_v<Store, PageAttribute<float>> ||
                          std::is_same_v<Store, PageAttribute<double>> ||
                          std::is_same_v<Store, PageAttribute<int32_t>> ||
                          std::is_same_v<Store, PageAttribute<long long>>) {
                return static_cast<double>(store.get(p, 0));
            } else {
                return 0.0;
            }
        },
        a.values);
}

// Clamps before the cast, as casting a double outside the int32_t range is undefined. 3.9 gives 3,
// 1e12 gives INT32_MAX, and NaN gives 0.
int32_t truncated(double v) {
    if (!(v == v)) {
        return 0;
    }
    return static_cast<int32_t>(
        std::clamp(v, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

PrimitiveSettings primitiveSettings(const ResampleSettings& s, int64_t p) {
    PrimitiveSettings r;
    r.lengthOn = s.lengthOn;
    r.segLen = s.segLen;
    // The attribute replaces the set length, and a positive value turns length on by itself: 0.5
    // with the setting off still places by length. The negated test makes NaN count as no length.
    if (s.segLenAttr) {
        r.segLen = numericValue(*s.segLenAttr, p);
        r.lengthOn = s.lengthOn || r.segLen > 0.0;
        r.lengthFallback = s.lengthOn && !(r.segLen > 0.0);
    }
    if (!(r.segLen == r.segLen)) {
        r.segLen = 0.0;
    }
    r.segsOn = s.segsOn;
    r.maxSegs = s.maxSegs;
    if (s.segCountAttr) {
        // Having the attribute is enough to turn the limit on, so a value of 0 or below arrives as
        // a limit too. Users of maxSegs must handle that.
        r.segsOn = true;
        r.maxSegs = truncated(numericValue(*s.segCountAttr, p));
    }
    return r;
}

// Method 0 is the straight distance; 1 to 3 measure along the x, y or z axis alone.
double distance(const math::Vec3d& a, const math::Vec3d& b, int32_t method) {
    return method == 0 ? length(b - a) : std::abs(b[method - 1] - a[method - 1]);
}

// A curve parameter u = segment + t as a position.
CurvePosition positionAt(double u, int32_t segments) {
    // Written so that a NaN parameter takes the first segment.
    const double floorU = std::floor(u);
    // The limit is applied in double, before the cast. With 4 segments, u = 4 gives segment 3 and
    // t = 1, the end of the curve, not a segment that does not exist.
    const int32_t segment =
        floorU > 0.0 ? static_cast<int32_t>(std::min(floorU, static_cast<double>(std::max(segments - 1, 0))))
                     : 0;
    return {segment, std::clamp(u - segment, 0.0, 1.0)};
}

// Tables of at least this many samples are filled in parallel.
constexpr std::size_t kParallelSamples = std::size_t{1} << 14;

// Calls f(first, last) over [0, n), in parallel when n is large.
template <class F>
void forRange(std::size_t n, const CookStop& stop, F&& f) {
    // Below the threshold f gets the whole range on the calling thread. Above it f runs on several
    // threads at once, so it may write only to entries of its own range.
    if (n < kParallelSamples) {
        f(std::size_t{0}, n);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, kParallelSamples / 4),
                      [&](const tbb::blocked_range<std::size_t>& r) {
                          // Checked once per chunk, so a long table can be abandoned midway.
                          stop.check();
                          f(r.begin(), r.end());
                      });
}

// Fills params, samples and lengths, which share one index: entry j is the parameter, the position
// there and the length from the start. False when the table would exceed kMaxElements.
bool measure(const CurveWalker& w, const ResampleSettings& s, MeasureTable& table, BudgetShare& budget) {
    const int32_t segments = w.segmentCount();
    if (segments == 0) {
        table.params.assign(1, 0.0);
        table.samples.assign(1, w.position(0, 0.0, false));
    } else {
        // One sample per straight edge is enough, since the distance between its ends is its
        // length.
        const int64_t c = w.kind() == CurveWalker::kStraight ? 1 : s.samplesPerSpan;
        if (static_cast<double>(segments) * static_cast<double>(c) + 1 > static_cast<double>(kMaxElements)) {
            budget.claim(kMaxElements + 1);
            return false;
        }
        const auto n = static_cast<std::size_t>(segments * c);
        resizeLooking(table.params, n + 1, s.stop);
        resizeLooking(table.samples, n + 1, s.stop);
        forRange(n, s.stop, [&](std::size_t first, std::size_t last) {
            for (std::size_t k = first; k < last; ++k) {
                // With 4 samples per segment, k = 6 is segment 1 at t = 0.5, parameter 1.5.
                const auto seg = static_cast<int32_t>(k / static_cast<std::size_t>(c));
                const double t =
                    static_cast<double>(k % static_cast<std::size_t>(c)) / static_cast<double>(c);
                table.params[k] = seg + t;
                table.samples[k] = w.position(seg, t, true);
            }
        });
        // The end has no segment of its own to start, so it is added here. A closed curve repeats
        // its first sample, which closes the loop without a rounding gap.
        table.params[n] = segments;
        table.samples[n] = w.closed() ? table.samples.front() : w.position(segments - 1, 1.0, true);
    }
    resizeLooking(table.lengths, table.samples.size(), s.stop);
    table.lengths[0] = 0.0;
    // Range entry first stands for interval first + 1, because lengths[0] is the fixed 0.
    forRange(table.samples.size() - 1, s.stop, [&](std::size_t first, std::size_t last) {
        for (std::size_t j = first + 1; j <= last; ++j) {
            table.lengths[j] = distance(table.samples[j - 1], table.samples[j], s.method);
        }
    });
    // Each sum needs the one before it, so this stays serial. Distances 2, 3, 1 give the lengths
    // 0, 2, 5, 6.
    for (std::size_t j = 1; j < table.lengths.size(); ++j) {
        table.lengths[j] += table.lengths[j - 1];
    }
    return true;
}

// The first k >= 1 with lengths[k] >= d (the size when none), searched
// onward from hint when every length before hint is below d; hint becomes k.
std::size_t firstNotBelow(const TrackedVector<double>& lengths, double d, std::size_t& hint) {
    const std::size_t n = lengths.size();
    std::size_t lo = hint;
    // The hint holds only while the length before it is below d. Otherwise, or when the total is
    // NaN, the search restarts at 1, so the result does not depend on earlier calls.
    if (lo <= 1 || lo > n || !(lengths[lo - 1] < d) || !(lengths.back() == lengths.back())) {
        lo = 1;
    }
    std::size_t hi = lo;
    // Strides double until a length reaches d, which is cheap when d grows slowly from call to
    // call. For lengths 0, 1, 2 to 9 and d = 5.5 from hint 1, hi goes 1, 3, 6 and the answer lies
    // in 4 to 6.
    for (std::size_t step = 1; hi < n && lengths[hi] < d; step *= 2) {
        lo = hi + 1;
        hi = lo + step;
    }
    const auto from = lengths.begin() + static_cast<std::ptrdiff_t>(lo);
    const auto to = lengths.begin() + static_cast<std::ptrdiff_t>(std::min(hi + 1, n));
    hint = static_cast<std::size_t>(std::lower_bound(from, to, d) - lengths.begin());
    return hint;
}

// Interpolates the parameter between the two samples around d. Lengths 0, 2, 5 with params 0, 1, 2
// and d = 3.5 give k = 2, f = 0.5 and u = 1.5; a d beyond the total gives the last parameter.
CurvePosition lookup(const MeasureTable& table, double d, int32_t segments, std::size_t& hint) {
    const std::size_t k = firstNotBelow(table.lengths, d, hint);
    double u = table.params.back();
    if (k < table.lengths.size()) {
        const double l0 = table.lengths[k - 1];
        const double l1 = table.lengths[k];
        // The first interval can have no length, when its samples coincide; the test avoids
        // dividing by zero there.
        const double f = l1 > l0 ? (d - l0) / (l1 - l0) : 0.0;
        u = table.params[k - 1] + f * (table.params[k] - table.params[k - 1]);
    }
    return positionAt(u, segments);
}

// Bounds a count computed in double: false above kMaxElements.
bool fits(double count) {
    return !(count > static_cast<double>(kMaxElements));
}

// Places the points of one primitive by the first rule that fits: a lone vertex, edge by edge, by
// length or count, at a curve's control points, or at each polygon vertex. It needs the table
// filled for the same walker, and run() appends to out_, which must start empty.
class Placer {
public:
    Placer(const CurveWalker& w, const ResampleSettings& s, int64_t p, const MeasureTable& table,
           BudgetShare& budget, TrackedVector<CurvePosition>& out)
        : w_(w), s_(s), p_(p), table_(table), budget_(budget), out_(out), ps_(primitiveSettings(s, p)) {}

    bool run() {
        if (w_.segmentCount() == 0) {
            if (!budget_.claim(1)) {
                return false;
            }
            out_.push_back({0, 0.0});
            return true;
        }
        if (s_.byEdge) {
            return byEdge();
        }
        if (ps_.lengthOn || ps_.segsOn) {
            return lengthOrCount();
        }
        if (w_.kind() == CurveWalker::kCurve) {
            return controlPoints();
        }
        if (!budget_.claim(int64_t{w_.segmentCount()} + 1)) {
            return false;
        }
        for (int32_t seg = 0; seg < w_.segmentCount(); ++seg) {
            out_.push_back({seg, 0.0});
        }
        appendEnd();
        return true;
    }

private:
    // A count too large for the cast is claimed as one above the limit instead.
    bool claim(double count) {
        return budget_.claim(fits(count) ? static_cast<int64_t>(count) : kMaxElements + 1);
    }

    CurvePosition end() const { return {w_.segmentCount() - 1, 1.0}; }
    // A closed curve gets no end point, as it would fall on the first point.
    void appendEnd() {
        if (!w_.closed()) {
            out_.push_back(end());
        }
    }
    double total() const { return table_.lengths.back(); }
    // Ascending distances keep hint_ useful; other orders work but search more.
    CurvePosition at(double d) { return lookup(table_, d, w_.segmentCount(), hint_); }

    // The length is the distance between the edge's ends, not along a spline. A distance of 2.5
    // with segLen 1 gives 3 parts, or 2 under a cap of 2; ends that coincide still give 1.
    int64_t edgeCount(int32_t e, bool useLen, int32_t cap) const {
        if (!useLen) {
            return ps_.segsOn ? cap : 1;
        }
        const double len = distance(w_.position(e, 0.0, true), w_.position(e, 1.0, true), s_.method);
        double count = std::max(std::ceil(len / ps_.segLen), 1.0);
        if (ps_.segsOn) {
            count = std::min(count, static_cast<double>(cap));
        }
        return fits(count) ? static_cast<int64_t>(count) : kMaxElements + 1;
    }

    bool byEdge() {
        const bool useLen = ps_.lengthOn && ps_.segLen > 0.0;
        const int32_t cap = std::max(ps_.maxSegs, 1);
        // An open curve needs one place more, for the point appendEnd adds.
        int64_t sum = w_.closed() ? 0 : 1;
        // Stopping once the limit is passed keeps the sum from growing on and is enough for the
        // claim to be refused.
        for (int32_t e = 0; e < w_.segmentCount() && sum <= kMaxElements; ++e) {
            sum += edgeCount(e, useLen, cap);
        }
        if (!budget_.claim(sum)) {
            return false;
        }
        out_.reserve(static_cast<std::size_t>(sum));
        for (int32_t e = 0; e < w_.segmentCount(); ++e) {
            const int64_t count = edgeCount(e, useLen, cap);
            for (int64_t j = 0; j < count; ++j) {
                // t stays below 1, as the next edge's first point stands at this edge's end. Three
                // parts give 0, 1/3 and 2/3.
                out_.push_back({e, static_cast<double>(j) / static_cast<double>(count)});
            }
        }
        appendEnd();
        return true;
    }

    // Splits the whole length into n equal parts. A total of 10 with n = 4 gives 0, 2.5, 5, 7.5,
    // and on an open curve the end.
    bool evenCount(int64_t n) {
        if (!claim(static_cast<double>(n) + 1)) {
            return false;
        }
        out_.reserve(static_cast<std::size_t>(n + 1));
        for (int64_t i = 0; i < n; ++i) {
            out_.push_back(at(static_cast<double>(i) * total() / static_cast<double>(n)));
        }
        appendEnd();
        return true;
    }

    bool lengthOrCount() {
        if (!ps_.lengthOn) {
            return evenCount(std::max(ps_.maxSegs, 1));
        }
        double L = ps_.segLen;
        if (ps_.lengthFallback) {
            // A total of 12 with maxSegs 3 gives a length of 3. That needs 4 segments, so the cap
            // below still applies.
            L = ps_.segsOn ? total() / (std::max(ps_.maxSegs, 0) + 1.0) : total();
        }
        if (!(L == L)) {
            L = 0.0;
        }
        // An infinite length makes one segment; kept finite so that 0 * L stays 0.
        L = std::min(L, std::numeric_limits<double>::max());
        double offset = 0.0;
        if (s_.randomShift && L > 0.0 && !s_.allEqual) {
            // The low 24 bits of the product scale to a fraction of L from 0 to just below 1, the
            // same in each cook for a given primitive number. Primitive 0 gives 3635633 / 2^24,
            // about 0.217 of L.
            const uint32_t h = (3635633u * static_cast<uint32_t>(p_ + 1)) & 0xFFFFFFu;
            offset = h * L * 0x1p-24;
        }
        double ratio = L > 0.0 ? total() / L : 0.0;
        if (!(ratio == ratio)) {
            ratio = 0.0;
        }
        // The small subtraction keeps rounding from adding a segment: a ratio of 3 + 1e-13 still
        // gives 3. A length of 0 counts as one segment.
        const double nSeg = L > 0.0 ? std::ceil(ratio - 1e-12) : 1.0;
        const bool capped = ps_.segsOn && nSeg > ps_.maxSegs;
        if (capped && !s_.chord) {
            return claim(std::max(ps_.maxSegs, 0) + 1.0) && cappedLength(L, offset);
        }
        // Rounding the count up makes the equal parts no longer than L: a total of 10 with L = 3
        // gives 4 parts of 2.5.
        if (s_.allEqual) {
            if (!fits(nSeg + 1)) {
                return claim(nSeg + 1);
            }
            return evenCount(std::max(static_cast<int64_t>(nSeg), int64_t{1}));
        }
        // The exact count is known only after placing, so an upper bound is claimed: a ratio of
        // 3.33 gives 6, leaving room for the start and the end.
        const double bound = std::ceil(ratio) + 2;
        if (!claim(capped ? std::min(bound, ps_.maxSegs + 2.0) : bound)) {
            return false;
        }
        if (s_.chord) {
            return chord(L, capped,
                         static_cast<std::size_t>(capped ? std::min(bound, ps_.maxSegs + 2.0) : bound));
        }
        return plainLength(L, offset, static_cast<int64_t>(bound));
    }

    // Steps n times by L and leaves the rest of the curve undivided. With n = 3, L = 2 and no
    // offset the points lie at 0, 2, 4, then at the end with keepLast or at 6 without it.
    bool cappedLength(double L, double offset) {
        const int32_t n = ps_.maxSegs;
        out_.reserve(static_cast<std::size_t>(std::max(n, 0)) + 1);
        for (int32_t i = 0; i < n; ++i) {
            out_.push_back(at(offset + i * L));
        }
        if (!w_.closed()) {
            out_.push_back(s_.keepLast ? end() : at(offset + n * L));
        }
        return true;
    }

    bool plainLength(double L, double offset, int64_t bound) {
        // Scales with the total but never falls below 1e-9, so summed rounding cannot drop or
        // double the last point.
        const double eps = std::max(total(), 1.0) * 1e-9;
        out_.reserve(static_cast<std::size_t>(bound) + 1);
        for (int64_t i = 0; i <= bound; ++i) {
            const double d = offset + static_cast<double>(i) * L;
            // A closed curve stops short of the total, which is its start again; an open one may
            // land on it. A total of 6 with L = 2 gives 0, 2, 4 when closed and also 6 when open.
            if (w_.closed() ? d >= total() - eps : d > total() + eps) {
                break;
            }
            out_.push_back(at(std::min(total(), d)));
            // A zero step would repeat the same place until the bound.
            if (L <= 0.0) {
                break;
            }
        }
        if (!w_.closed() && s_.keepLast) {
            // A step that already landed on the end, within rounding, must not be followed by a
            // second point there.
            const bool atEnd =
                !out_.empty() && out_.back().segment == end().segment && out_.back().t >= 0.999999999999;
            if (!atEnd) {
                out_.push_back(end());
            }
        }
        return true;
    }

    // The smaller root within [lower, 1] of the crossing of interval j, or -1.
    double crossing(std::size_t j, double lower, const math::Vec3d& c, double L) const {
        const math::Vec3d& a = table_.samples[j];
        const math::Vec3d& b = table_.samples[j + 1];
        double best = -1.0;
        const auto consider = [&](double u) {
            if (u >= lower && u <= 1.0 && (best < 0.0 || u < best)) {
                best = u;
            }
        };
        // Solves |a + u * d - c| = L as a quadratic in u. With a = c, b ten units away and L = 4,
        // qa = 100, qb = 0 and qc = -16 give u = -0.4 and 0.4, and 0.4 is kept.
        if (s_.method == 0) {
            const math::Vec3d d = b - a;
            const math::Vec3d f = a - c;
            const double qa = dot(d, d);
            if (qa == 0.0) {
                return -1.0;
            }
            const double qb = 2 * dot(f, d);
            const double qc = dot(f, f) - L * L;
            const double disc = qb * qb - 4 * qa * qc;
            if (disc < 0.0) {
                return -1.0;
            }
            const double root = std::sqrt(disc);
            consider((-qb - root) / (2 * qa));
            consider((-qb + root) / (2 * qa));
            return best;
        }
        // Along one axis the distance is linear, so the two candidates are where the component
        // reaches c + L and c - L.
        const int i = s_.method - 1;
        if (b[i] == a[i]) {
            return -1.0;
        }
        consider((c[i] + L - a[i]) / (b[i] - a[i]));
        consider((c[i] - L - a[i]) / (b[i] - a[i]));
        return best;
    }

    // Walks the samples so that neighbouring points are L apart in a straight line, not along the
    // curve. c is the last point placed, lying at fraction x of interval a; the next point is the
    // first crossing at distance L from it.
    bool chord(double L, bool capped, std::size_t bound) {
        out_.push_back({0, 0.0});
        math::Vec3d c = table_.samples.front();
        std::size_t a = 0;
        double x = 0.0;
        const std::size_t last = table_.samples.size() - 1;
        if (L > 0.0 && !(capped && ps_.maxSegs < 1)) {
            while (a < last) {
                std::size_t j = a;
                // The rest of the current interval is searched from x on, then the later intervals
                // from their start. The slack of 1e-12 admits roots that rounding puts just before
                // the limit.
                double u = crossing(a, x - 1e-12, c, L);
                while (u < 0.0 && ++j < last) {
                    u = crossing(j, -1e-12, c, L);
                }
                if (u < 0.0) {
                    break;
                }
                // Within the same interval the slack could give a u slightly before x; the maximum
                // keeps the walk from going back.
                x = j == a ? std::max(x, u) : u;
                a = j;
                c = table_.samples[j] + (table_.samples[j + 1] - table_.samples[j]) * x;
                // Keeps one of the claimed places free for the end point.
                if (out_.size() + 1 >= bound) {
                    break;
                }
                out_.push_back(positionAt(table_.params[j] + x * (table_.params[j + 1] - table_.params[j]),
                                          w_.segmentCount()));
                // The start and maxSegs steps are placed by now; only the end may follow.
                if (capped && out_.size() > static_cast<std::size_t>(ps_.maxSegs)) {
                    break;
                }
            }
        }
        if (!w_.closed() && s_.keepLast) {
            if (!(out_.back().segment == end().segment && out_.back().t >= 1.0)) {
                out_.push_back(end());
            }
        }
        return true;
    }

    // Places one point per control vertex, at the mean of the k - 1 knots that follow knot i. With
    // order 4 and knots 0, 0, 0, 0, 1, 2, 2, 2, 2, vertex 1 gets 1/3 and vertex 2 gets 1.
    bool controlPoints() {
        const curve::Basis& b = w_.basis();
        const int64_t n = b.count;
        const int64_t count = w_.closed() ? b.vertexCount : n;
        const int32_t k = b.order;
        if (!budget_.claim(count)) {
            return false;
        }
        const double lo = b.knots[static_cast<std::size_t>(k - 1)];
        const double hi = b.knots[static_cast<std::size_t>(n)];
        out_.reserve(static_cast<std::size_t>(count));
        int32_t s = 0;
        for (int64_t i = 0; i < count; ++i) {
            double g = 0.0;
            for (int32_t j = 1; j < k; ++j) {
                g += b.knots[static_cast<std::size_t>(i + j)];
            }
            // An order of 1 sums no knots, so the divisor is kept at 1.
            g /= std::max(k - 1, 1);
            // On a closed curve a mean before the valid range is the same place one period later.
            if (w_.closed() && g < lo) {
                g += hi - lo;
            }
            g = std::clamp(g, lo, hi);
            // Means shifted by a period come out of order, so the search for the last segment
            // starting at or before g begins anew each time.
            s = 0;
            while (s + 1 < w_.segmentCount() && w_.knotValue(s + 1, 0.0) <= g) {
                ++s;
            }
            const double k0 = w_.knotValue(s, 0.0);
            const double k1 = w_.knotValue(s, 1.0);
            // The division relies on the walker's spans being non-empty, so k1 differs from k0.
            out_.push_back({s, std::clamp((g - k0) / (k1 - k0), 0.0, 1.0)});
        }
        return true;
    }

    const CurveWalker& w_;
    const ResampleSettings& s_;
    int64_t p_;
    const MeasureTable& table_;
    BudgetShare& budget_;
    TrackedVector<CurvePosition>& out_;
    PrimitiveSettings ps_;
    // Starts at 1, the smallest index firstNotBelow can return.
    std::size_t hint_ = 1;
};

}  // namespace

// Rounds lod to float first and keeps it at 0.001 or more, which also catches NaN. A lod of 1
// gives 13 samples and a lod of 0 gives 1.
int32_t samplesPerSpanOf(double lod) {
    const auto single = static_cast<double>(static_cast<float>(lod));
    const double v = std::trunc((single > 0.001 ? single : 0.001) * 12 + 0.5) + 1;
    return v >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(v);
}

bool placePositions(const CurveWalker& walker, const ResampleSettings& s, int64_t p, MeasureTable& table,
                    BudgetShare& budget, TrackedVector<CurvePosition>& out) {
    out.clear();
    // The table is reused while p stays the same, so calls sharing it must agree on the geometry,
    // the method and samplesPerSpan. It is marked -1 while being refilled, so a measure that fails
    // or throws leaves nothing to be reused.
    if (table.primitive != p) {
        table.primitive = -1;
        if (!measure(walker, s, table, budget)) {
            return false;
        }
        table.primitive = p;
    }
    if (!Placer(walker, s, p, table, budget, out).run()) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace zv::geo::resample
