/*
 * Turns a ramp or an open curve into the (x, y) samples of a fillet's cross-section. A curve is
 * first read and given a chord frame, then the parameters where the source can bend are collected,
 * and sampling picks parameters and applies reversal, scale and mirroring. Breaks have to be
 * collected beforehand for the same curve and reverse flag, because adaptive and control point
 * sampling and the segment count read them from the scratch. The samples live there too, so a
 * returned profile lasts only until those lists are rebuilt.
 */
#include "geo/bevel/bevel_profile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geo/curve/basis_of.h"
#include "geo/curve/evaluate.h"

namespace zv::geo::bevel {

namespace {

using math::Vec3d;

constexpr double kBreakLow = 1e-9;
constexpr double kBreakHigh = 0.999999999;
constexpr double kTie = 1e-12;

// Polyline points are spaced evenly in t whatever their distances: with 5 points, t = 0.6 gives u
// = 2.4, which is 0.4 of the way from point 2 to point 3.
Vec3d curvePoint(const ProfileCurve& c, double t) {
    t = std::clamp(t, 0.0, 1.0);
    if (c.isPolyline) {
        const auto n = static_cast<int64_t>(c.points.size());
        if (n == 1) {
            return c.points[0];
        }
        const double u = t * static_cast<double>(n - 1);
        // The cap keeps t = 1 on the last segment with f = 1 instead of reading past the last
        // point.
        const int64_t i = std::min(static_cast<int64_t>(std::floor(u)), n - 2);
        const double f = u - static_cast<double>(i);
        const Vec3d& a = c.points[static_cast<size_t>(i)];
        return a + (c.points[static_cast<size_t>(i + 1)] - a) * f;
    }
    const TrackedVector<double>& k = c.basis.knots;
    const double lo = k[static_cast<size_t>(c.basis.order - 1)];
    const double hi = k[static_cast<size_t>(c.basis.count)];
    return curve::evaluate(c.basis, c.controls, lo + t * (hi - lo));
}

// The height of the reversed and scaled profile at t.
double scaledHeight(const ProfileCurve& c, double t) {
    double x = 0;
    double y = 0;
    evalProfile(c, c.reverse ? 1 - t : t, x, y);
    return (y - 0.5) * c.scale + 0.5;
}

// The height direction is the normalised sum of the points' offsets from the chord, each flipped
// to agree with the running sum so that the two sides of an S-shaped curve do not cancel.
bool setChordFrame(ProfileCurve& c) {
    c.start = curvePoint(c, 0);
    const Vec3d end = curvePoint(c, 1);
    c.length = math::length(end - c.start);
    // Written as a negation so that a NaN length fails too.
    if (!(c.length > 1e-12)) {
        return false;
    }
    c.chord = (end - c.start) / c.length;
    Vec3d sum;
    for (const Vec3d& p : c.points) {
        const Vec3d d = p - c.start;
        const Vec3d across = d - c.chord * math::dot(d, c.chord);
        sum = math::dot(sum, across) < 0 ? sum - across : sum + across;
    }
    const double size = math::length(sum);
    // A curve straight to within rounding gets a zero height, so evalProfile returns y = 0.5 all
    // along it.
    c.height = size > 1e-12 * c.length ? sum / size : Vec3d{};
    return true;
}

void addBreak(BevelScratch& s, bool reverse, double p) {
    if (p > kBreakLow && p < kBreakHigh) {
        s.profileBreaks.push_back(reverse ? 1 - p : p);
    }
}

// The best split of [a, b] and its error: among the breaks inside, else
// the middle and quarter points; a later point wins only by more than the
// tie margin.
void bestSplit(const ProfileCurve& c, const TrackedVector<double>& breaks, ProfileInterval& iv) {
    const double ya = scaledHeight(c, iv.a);
    const double yb = scaledHeight(c, iv.b);
    const double w = iv.b - iv.a;
    // The error is the vertical gap between the profile and the straight line joining its heights
    // at the interval's ends.
    const auto error = [&](double t) {
        return std::fabs(scaledHeight(c, t) - (ya + (t - iv.a) * (yb - ya) / w));
    };
    bool found = false;
    const auto consider = [&](double t) {
        const double e = error(t);
        if (!found || e > iv.error + kTie) {
            iv.split = t;
            iv.error = e;
            found = true;
        }
    };
    for (auto it = std::upper_bound(breaks.begin(), breaks.end(), iv.a + 1e-9);
         it != breaks.end() && *it < iv.b - 1e-9; ++it) {
        consider(*it);
    }
    if (!found) {
        // The middle comes first, so a straight stretch, where the errors tie, is halved.
        for (const double f : {0.5, 0.25, 0.75}) {
            consider(iv.a + f * w);
        }
    }
}

// Each step splits the interval with the largest error; near ties go to the longer one, then to
// the later one. A straight profile without breaks is split at 0.5, 0.75 and 0.25 in 3 steps. This
// leaves steps + 1 parameters, including 0 but not 1.
void adaptiveParams(const ProfileCurve& c, int32_t steps, BevelScratch& s) {
    s.profileIntervals.clear();
    s.profileIntervals.push_back({0, 1, 0, 0});
    bestSplit(c, s.profileBreaks, s.profileIntervals[0]);
    s.profileParams.push_back(0);
    for (int32_t step = 0; step < steps; ++step) {
        size_t winner = 0;
        for (size_t i = 1; i < s.profileIntervals.size(); ++i) {
            const ProfileInterval& best = s.profileIntervals[winner];
            const ProfileInterval& iv = s.profileIntervals[i];
            if (iv.error > best.error + kTie ||
                (std::fabs(iv.error - best.error) <= kTie && iv.b - iv.a >= best.b - best.a - kTie)) {
                winner = i;
            }
        }
        ProfileInterval& split = s.profileIntervals[winner];
        // Copied because bestSplit overwrites split.split. The insert below may move the array, so
        // split must not be used after it.
        const double m = split.split;
        ProfileInterval right{m, split.b, 0, 0};
        split.b = m;
        bestSplit(c, s.profileBreaks, split);
        bestSplit(c, s.profileBreaks, right);
        s.profileIntervals.insert(s.profileIntervals.begin() + static_cast<std::ptrdiff_t>(winner) + 1,
                                  right);
        s.profileParams.push_back(m);
    }
    std::sort(s.profileParams.begin(), s.profileParams.end());
}

// Symmetric profiles get parameters for one half, which sampleProfile mirrors. Uniform sampling of
// a ramp with 5 divisions gives 0, 0.4 and 0.8, hence x = 0, 0.2, 0.4 and mirrored 0.6, 0.8, 1.
// With 4 it gives 0, 0.5 and 1, the last being the shared middle.
void chooseParams(const ProfileCurve& c, const ProfileSettings& p, BevelScratch& s) {
    s.profileParams.clear();
    const int32_t shift = p.symmetric ? 1 : 0;
    const int32_t d = std::max(p.divisions, 1);
    if (p.sampling == 2) {
        s.profileParams.push_back(0);
        s.profileParams.insert(s.profileParams.end(), s.profileBreaks.begin(), s.profileBreaks.end());
        s.profileParams.push_back(1);
    } else if (p.sampling == 1) {
        adaptiveParams(c, (d - 1) >> shift, s);
        if (!(p.symmetric && d % 2 == 1)) {
            s.profileParams.push_back(1);
        }
    } else {
        for (int64_t i = 0; i <= d >> shift; ++i) {
            s.profileParams.push_back(static_cast<double>(i << shift) / d);
        }
    }
}

}  // namespace

// A failure on the first open primitive does not move on to the next one, and c may already be
// partly overwritten by then.
bool readProfileCurve(const Detail& d, ProfileCurve& c) {
    int64_t prim = -1;
    for (int64_t p = 0; p < d.primitiveCount() && prim < 0; ++p) {
        const PrimitiveInfo info = d.primitiveInfo(p);
        if (info.vertexCount > 0 && !info.closed) {
            prim = p;
        }
    }
    if (prim < 0 || !d.P()) {
        return false;
    }
    c.isCurve = true;
    c.points.clear();
    c.isPolyline = !d.hasCurveData() || d.primitiveKind(prim) == 0;
    if (c.isPolyline) {
        const PrimitiveInfo info = d.primitiveInfo(prim);
        const Attribute& P = *d.P();
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            const int64_t point = d.vertexPoint.get(v, 0);
            c.points.push_back({P.getAsDouble(point, 0), P.getAsDouble(point, 1), P.getAsDouble(point, 2)});
        }
    } else {
        if (!curve::basisOf(d, prim, c.basis)) {
            return false;
        }
        curve::controlPoints(d, c.basis, c.controls);
        c.points.assign(c.controls.points.begin(), c.controls.points.end());
    }
    return setChordFrame(c);
}

// Curve coordinates are divided by the chord length: with a chord of 4, a point 1 along and 1
// above gives x = 0.25, y = 0.75. A missing ramp gives y = 0.
void evalProfile(const ProfileCurve& c, double t, double& x, double& y) {
    if (!c.isCurve) {
        x = t;
        y = c.ramp ? c.ramp(t) : 0.0;
        return;
    }
    const Vec3d d = curvePoint(c, t) - c.start;
    x = math::dot(d, c.chord) / c.length;
    y = math::dot(d, c.height) / c.length + 0.5;
}

void collectProfileBreaks(const ProfileCurve& c, BevelScratch& s) {
    s.profileBreaks.clear();
    if (!c.isCurve) {
        for (const double p : c.rampKeys) {
            addBreak(s, c.reverse, p);
        }
    } else if (c.isPolyline) {
        const auto n = static_cast<int64_t>(c.points.size());
        for (int64_t i = 2; i <= n - 1; ++i) {
            addBreak(s, c.reverse, static_cast<double>(i - 1) / static_cast<double>(n - 1));
        }
    } else {
        const TrackedVector<double>& k = c.basis.knots;
        const int64_t order = c.basis.order;
        const int64_t n = c.basis.count;
        const double lo = k[static_cast<size_t>(order - 1)];
        const double hi = k[static_cast<size_t>(n)];
        if (lo < hi) {
            for (int64_t j = 0; j < n; ++j) {
                double sum = 0;
                // Each control point sits at the average of its order - 1 inner knots, its
                // Greville abscissa. Order 4 with knots 0 0 0 0 1 2 2 2 2 gives breaks at 1/6, 1/2
                // and 5/6; the two end values are dropped by addBreak.
                for (int64_t i = j + 1; i <= j + order - 1; ++i) {
                    sum += k[static_cast<size_t>(i)];
                }
                addBreak(s, c.reverse, (sum / static_cast<double>(order - 1) - lo) / (hi - lo));
            }
        }
    }
    std::sort(s.profileBreaks.begin(), s.profileBreaks.end());
    size_t kept = 0;
    for (size_t i = 0; i < s.profileBreaks.size(); ++i) {
        // Compares with the preceding sorted value, kept or not, so a run of close values shrinks
        // to its first.
        if (i == 0 || s.profileBreaks[i] - s.profileBreaks[i - 1] >= 1e-9) {
            s.profileBreaks[kept++] = s.profileBreaks[i];
        }
    }
    s.profileBreaks.resize(kept);
}

// Has to agree with chooseParams and the mirroring: 3 breaks give 5 parameters, mirrored about the
// last into 9 samples, hence 8 segments.
int64_t profileSegmentCount(const ProfileSettings& p, const BevelScratch& s) {
    if (p.sampling != 2) {
        return std::max(p.divisions, 1);
    }
    const auto breaks = static_cast<int64_t>(s.profileBreaks.size());
    return p.symmetric ? 2 * breaks + 2 : breaks + 1;
}

BevelProfile sampleProfile(const ProfileCurve& c, const ProfileSettings& p, BevelScratch& s) {
    chooseParams(c, p, s);
    s.profileX.clear();
    s.profileY.clear();
    for (const double t : s.profileParams) {
        double x = 0;
        double y = 0;
        evalProfile(c, c.reverse ? 1 - t : t, x, y);
        // Reversal walks the source backwards, so x is flipped to start from 0 again.
        if (c.reverse) {
            x = 1 - x;
        }
        y = (y - 0.5) * c.scale + 0.5;
        s.profileX.push_back(p.symmetric ? x * 0.5 : x);
        s.profileY.push_back(y);
    }
    if (p.symmetric) {
        const auto count = static_cast<int64_t>(s.profileX.size());
        // A last parameter of 1 lies on the centre and is its own mirror image, so it is not
        // repeated.
        const int64_t skip = s.profileParams.back() >= 0.999999999999 ? 1 : 0;
        for (int64_t i = count - 1 - skip; i >= 0; --i) {
            s.profileX.push_back(1 - s.profileX[static_cast<size_t>(i)]);
            s.profileY.push_back(s.profileY[static_cast<size_t>(i)]);
        }
    }
    // Projecting onto the chord can leave rounding in the ends, so they are set exactly.
    s.profileX.front() = 0;
    s.profileX.back() = 1;
    BevelProfile profile;
    profile.x = s.profileX.data();
    profile.y = s.profileY.data();
    profile.segments = static_cast<int32_t>(s.profileX.size()) - 1;
    profile.flatBoostAngle = p.flatBoost < 2 ? 2 * std::numbers::pi / 180
                                             : std::min<double>(p.flatBoost, 90) * std::numbers::pi / 180;
    return profile;
}

}  // namespace zv::geo::bevel
