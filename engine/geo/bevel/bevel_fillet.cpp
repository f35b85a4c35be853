/*
 * Turns the offset points of every corner into sampled fillets and hands out output points for the
 * samples. computeFillets sizes the shared tables in the scratch and fills them corner by corner
 * in parallel; each row starts at one offset point and runs to the next one around its corner. A
 * curve is set up once per fillet and then evaluated at evenly spaced parameters. samplePoint
 * comes after that, on one thread, because it reads those tables and makes missing output points
 * through addPoint, which grows shared arrays.
 */
#include "geo/bevel/bevel_fillet.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/cook_stop_work.h"

namespace zv::geo::bevel {

namespace {

using math::Vec3d;

math::Vec3f narrow(const Vec3d& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// The angle between the two polygon normals at h: 0 where they are coplanar, pi / 2 at a cube's
// edge. h needs a twin and a polygon on both sides, as both serve directly as indexes. The clamp
// keeps a dot product rounded past 1 from making acos return NaN.
double faceAngle(const BevelScratch& s, int32_t h) {
    const auto normal = [&](int32_t e) {
        return s.polygonNormals[static_cast<size_t>(s.halfEdgePrim[static_cast<size_t>(e)])];
    };
    return std::acos(
        std::clamp(math::dot(normal(h), normal(s.twinHalfEdge[static_cast<size_t>(h)])), -1.0, 1.0));
}

// The middle weight that makes the rational quadratic a circular arc for
// the symmetric corner of opening pi - angle whose control point lies the
// fraction b from the chord middle to the corner.
double arcWeight(double b, double angle) {
    // The corner is the origin and the legs have length 1, so the control point is the chord
    // middle scaled by 1 - b. At b = 1 and angle = pi / 2 it is the origin; v0 = (-1, 0) and v1 =
    // (0, 1) are perpendicular, and the weight is sqrt(0.5), about 0.707.
    const double phi = std::numbers::pi - angle;
    const double share = (1 - b) / 2;
    const double q2x = std::cos(phi);
    const double q2y = std::sin(phi);
    const double q1x = share * (1 + q2x);
    const double q1y = share * q2y;
    const double v0x = q1x - 1;
    const double v0y = q1y;
    const double v1x = q2x - q1x;
    const double v1y = q2y - q1y;
    const double l0 = std::hypot(v0x, v0y);
    const double l1 = std::hypot(v1x, v1y);
    if (l0 <= 1e-12 || l1 <= 1e-12) {
        return 1;
    }
    // The half-angle formula turns the cosine of the turn between the legs into the squared cosine
    // of half that turn, whose root is the weight.
    double g = (v0x * v1x + v0y * v1y) / (l0 * l1);
    g = g < -1 ? 0.0 : (std::min(g, 1.0) + 1) / 2;
    return std::sqrt(std::max(g, 0.0));
}

// Whether h is the half-edge a profile is read forwards along.
bool canonicalEdge(const BevelScratch& s, int32_t h) {
    // Where neither half has a loop edge, the lower number decides, so exactly one half of a
    // twinned edge is canonical.
    const int32_t loop = s.loopEdgeOf.empty() ? -1 : s.loopEdgeOf[static_cast<size_t>(h)];
    return loop >= 0 ? loop == h : h < s.twinHalfEdge[static_cast<size_t>(h)];
}

// The sum of the normals of the two polygons of the edge of h.
Vec3d edgeNormalSum(const BevelScratch& s, int32_t h) {
    const auto normal = [&](int32_t e) {
        return e < 0 ? Vec3d{}
                     : s.polygonNormals[static_cast<size_t>(s.halfEdgePrim[static_cast<size_t>(e)])];
    };
    return normal(h) + normal(s.twinHalfEdge[static_cast<size_t>(h)]);
}

// Fills single rows of the sample tables, for a block of corners or for one call of samplePoint.
// In a point row -1 means no output point yet, -3 a sample on the corner's own point, and 0 or
// more an output point number.
class FilletRows {
public:
    FilletRows(const FilletContext& f) : f_(f), s_(f.s), n_(f.divisions), m_(f.divisions + 1) {}

    void compute(int32_t k, TrackedVector<Vec3d>& buffer);

private:
    int64_t at(int32_t k, int32_t i) const { return static_cast<int64_t>(k) * m_ + i; }
    int32_t& point(int32_t k, int32_t i) { return s_.filletSamplePoints[static_cast<size_t>(at(k, i))]; }
    math::Vec3f& position(int32_t k, int32_t i) {
        return s_.filletSamplePositions[static_cast<size_t>(at(k, i))];
    }
    int32_t output(int32_t k) const { return s_.offsetPointOutput[static_cast<size_t>(k)]; }
    const Vec3d& offset(int32_t k) const { return s_.offsetPositions[static_cast<size_t>(k)]; }

    void sample(const FilletCurve& curve, TrackedVector<Vec3d>& buffer) const;
    // Row k takes the buffer forwards or backwards; solid samples on the
    // corner's point are marked.
    void store(int32_t k, const TrackedVector<Vec3d>& buffer, bool reversed, const Vec3d& cornerPoint);
    void twoPointFillet(const BevelCorner& c, TrackedVector<Vec3d>& buffer);

    const FilletContext& f_;
    BevelScratch& s_;
    const int32_t n_;
    const int32_t m_;
};

// The ends are copied, not evaluated, so neighbouring fillets meet exactly at the offset point
// they share.
void FilletRows::sample(const FilletCurve& curve, TrackedVector<Vec3d>& buffer) const {
    buffer.resize(static_cast<size_t>(m_));
    buffer[0] = curve.start;
    buffer[static_cast<size_t>(n_)] = curve.end;
    for (int32_t i = 1; i < n_; ++i) {
        buffer[static_cast<size_t>(i)] = evalFillet(curve, static_cast<double>(i) / n_);
    }
}

void FilletRows::store(int32_t k, const TrackedVector<Vec3d>& buffer, bool reversed,
                       const Vec3d& cornerPoint) {
    for (int32_t i = 0; i <= n_; ++i) {
        const Vec3d& p = buffer[static_cast<size_t>(reversed ? n_ - i : i)];
        position(k, i) = narrow(p);
        // Only entries still at -1 are marked, so the ends and the merged middle have to be set
        // before store runs. With 3 divisions and legs of length 1 and 2, sample 1 falls on the
        // corner and gets -3.
        if (f_.shape == kShapeSolid && point(k, i) == -1 && math::length(p - cornerPoint) <= 1e-9) {
            point(k, i) = -3;
        }
    }
}

// Both offset points share one curve: row f runs from f to g, and row g holds the same samples
// backwards. Both rows are marked done, so the curve is computed once.
void FilletRows::twoPointFillet(const BevelCorner& c, TrackedVector<Vec3d>& buffer) {
    const int32_t f = c.firstOffsetPoint;
    const int32_t g = f + 1;
    const int32_t e0 = s_.offsetPointBevelEdge[static_cast<size_t>(f)];
    const int32_t e1 = s_.offsetPointBevelEdge[static_cast<size_t>(g)];
    const bool same = e0 >= 0 && e1 >= 0 && (e1 == s_.twinHalfEdge[static_cast<size_t>(e0)] || e0 == e1);
    // Distinct edges are averaged, so pi / 2 and pi / 4 give 3 pi / 8. Twin halves count as one
    // edge; the same half-edge twice, or no edge, gives 0.
    double angle = 0;
    int taken = 0;
    if (e0 >= 0 && e0 != e1) {
        angle += faceAngle(s_, e0);
        ++taken;
    }
    if (e1 >= 0 && !same) {
        angle += faceAngle(s_, e1);
        ++taken;
    }
    angle = taken > 0 ? angle / taken : 0.0;
    const Vec3d& corner = s_.positions[static_cast<size_t>(c.point)];
    bool flip = false;
    Vec3d hint;
    if (f_.profile && (e0 >= 0 || e1 >= 0)) {
        const int32_t h = e0 >= 0 ? e0 : e1;
        // The curve runs from f to g, which is the direction of e0's fillet. If only e1 exists the
        // curve runs against it, so the test is reversed and a canonical e1 flips the profile.
        flip = canonicalEdge(s_, h) != (h == e0);
        hint = edgeNormalSum(s_, h);
    }
    sample(setupFillet(f_.shape, offset(f), offset(g), corner, f_.convexity, angle, f_.profile, flip, hint),
           buffer);
    point(f, 0) = output(f);
    point(f, n_) = output(g);
    point(g, 0) = output(g);
    point(g, n_) = output(f);
    // For an even n_ the middle has the same index in both directions, so both rows name the
    // merged point, which moves onto the middle of the curve.
    if (f_.middleSample() && c.mergedPoint >= 0) {
        point(f, n_ / 2) = c.mergedPoint;
        point(g, n_ / 2) = c.mergedPoint;
        s_.pointPosition[static_cast<size_t>(c.mergedPoint)] = narrow(buffer[static_cast<size_t>(n_ / 2)]);
    }
    store(f, buffer, false, corner);
    store(g, buffer, true, corner);
    s_.filletDone[static_cast<size_t>(f)] = 1;
    s_.filletDone[static_cast<size_t>(g)] = 1;
}

void FilletRows::compute(int32_t k, TrackedVector<Vec3d>& buffer) {
    if (s_.filletDone[static_cast<size_t>(k)]) {
        return;
    }
    if (n_ == 1) {
        // A fillet of one division is its two ends.
        const int32_t g = followingOffsetPoint(s_, k);
        point(k, 0) = output(k);
        point(k, 1) = output(g);
        position(k, 0) = narrow(offset(k));
        position(k, 1) = narrow(offset(g));
        s_.filletDone[static_cast<size_t>(k)] = 1;
        return;
    }
    const BevelCorner& c = s_.corners[static_cast<size_t>(s_.offsetPointCorner[static_cast<size_t>(k)])];
    if (c.offsetPointCount == 1) {
        for (int32_t i = 0; i <= n_; ++i) {
            position(k, i) = narrow(offset(k));
            point(k, i) = output(k);
        }
    } else if (c.offsetPointCount == 2) {
        twoPointFillet(c, buffer);
        return;
    } else {
        sample(setupCornerFillet(f_, k), buffer);
        // In a corner with three or more offset points, the merged point follows a fillet only if
        // there is a pinned point and the fillet spans a bevelled edge.
        if (c.hasPinnedPoint && s_.offsetPointBevelEdge[static_cast<size_t>(k)] >= 0 && f_.middleSample() &&
            c.mergedPoint >= 0) {
            point(k, n_ / 2) = c.mergedPoint;
            s_.pointPosition[static_cast<size_t>(c.mergedPoint)] =
                narrow(buffer[static_cast<size_t>(n_ / 2)]);
        }
        point(k, 0) = output(k);
        point(k, n_) = output(followingOffsetPoint(s_, k));
        store(k, buffer, false, s_.positions[static_cast<size_t>(c.point)]);
    }
    s_.filletDone[static_cast<size_t>(k)] = 1;
}

// A rational quadratic with end weights of 1. For ends (1, 0) and (0, 1), control (0, 0) and
// weight 0.707, t = 0.5 gives 0.25 / 0.854, about 0.293, in both coordinates.
Vec3d rationalArc(const FilletCurve& curve, double t) {
    const double a = (1 - t) * (1 - t);
    const double b = 2 * t * (1 - t) * curve.weight;
    const double c = t * t;
    return (curve.start * a + curve.control * b + curve.end * c) / (a + b + c);
}

// The arc point at the profile's across position, lifted off the arc by
// the profile's height; the lift turns with the position across.
Vec3d profiledArc(const FilletCurve& curve, double t) {
    if (t <= 0) {
        return curve.start;
    }
    if (t >= 1) {
        return curve.end;
    }
    const BevelProfile& p = *curve.profile;
    // x counts profile segments: with 4 of them t = 0.3 gives 1.2, or 2.8 when flipped. Values
    // within 1e-9 of a whole number snap to it, so rounding does not blend a profile point with
    // its neighbour.
    double x = p.segments * (curve.flipProfile ? 1 - t : t);
    const double nearest = std::round(x);
    if (std::fabs(x - nearest) <= 1e-9) {
        x = nearest;
    }
    const auto i = static_cast<int32_t>(std::clamp(std::trunc(x), 0.0, static_cast<double>(p.segments - 1)));
    const double f = x - i;
    double l = p.x[i] + (p.x[i + 1] - p.x[i]) * f;
    if (curve.flipProfile) {
        l = 1 - l;
    }
    // A height of 0.5 gives h = 0 and stays on the arc. For a symmetric corner with angle pi / 2
    // and b = 1, y = 1 lifts the arc's middle by 0.414 leg lengths, up to the corner, and y = 0
    // lowers it by 0.293, down to the chord.
    const double h = 2 * (p.y[i] + (p.y[i + 1] - p.y[i]) * f) - 1;
    double o = curve.expScale != 0 ? curve.expScale * std::expm1(h * curve.logScale) : h * curve.linearScale;
    if (!std::isfinite(o)) {
        o = 0;
    }
    const double beta = (1 - 2 * l) * curve.twist;
    return rationalArc(curve, l) + (curve.lift * std::cos(beta) - curve.across * std::sin(beta)) * o;
}

}  // namespace

FilletCurve setupFillet(int32_t shape, const Vec3d& p0, const Vec3d& p2, const Vec3d& c, double b,
                        double angle, const BevelProfile* profile, bool flip, const Vec3d& hint) {
    FilletCurve curve;
    curve.start = p0;
    curve.end = p2;
    if (shape == kShapeNone || shape == kShapeChamfer) {
        curve.weight = 0;
        return curve;
    }
    if (shape == kShapeSolid || shape == kShapeCrease) {
        curve.kind = FilletCurve::kPolyline;
        curve.control = c;
        return curve;
    }
    if (std::fabs(b) < 1e-4) {
        b = b >= 0 ? 1e-4 : -1e-4;
    }
    const Vec3d middle = (p0 + p2) * 0.5;
    const double half = math::length(p2 - p0) / 2;
    Vec3d corner = c;
    Vec3d u = corner - middle;
    const double ul = math::length(u);
    const Vec3d bulge = ul > 1e-12 * half ? u / ul : math::normalized(hint);
    // A corner flatter than flatBoostAngle is replaced by one of that angle on the same side of
    // the chord. With a boost of pi / 2 and half = 1, it lies 1 / tan(pi / 4) = 1 from the chord
    // middle.
    if (profile && half > 0 && profile->flatBoostAngle > angle) {
        corner = middle + bulge * (half / std::tan((std::numbers::pi - profile->flatBoostAngle) / 2));
        u = corner - middle;
        angle = profile->flatBoostAngle;
    }
    curve.kind = FilletCurve::kRational;
    curve.control = middle + u * b;
    curve.weight = arcWeight(b, angle);
    if (!profile || !(half > 0) || profile->segments <= 0) {
        return curve;
    }
    const double opening = std::max(1e-6, (std::numbers::pi - std::min(std::numbers::pi, angle)) / 2);
    const double so = std::sin(opening);
    const double co = std::cos(opening);
    curve.profile = profile;
    curve.flipProfile = flip;
    // In a symmetric corner across and lift are both one leg long, so turning between them keeps
    // the length. When u / co is unusable, the mean leg length along the bulge replaces it.
    curve.across = (p2 - p0) / (2 * so);
    const double lifted = math::length(u);
    curve.lift = co > 1e-9 && lifted > 1e-12 * half
                     ? u / co
                     : bulge * ((math::length(p0 - corner) + math::length(p2 - corner)) / 2);
    curve.twist = std::atan2(b * co, so);
    const double q = std::fabs(b) * co;
    const double sign = b > 0 ? 1.0 : -1.0;
    // The linear form is the limit of the exponential one as q nears 0 and avoids dividing by q;
    // profiledArc tells them apart by expScale. At angle pi / 2 and b = 1, q = so = 0.707, so
    // logScale is 0.347 and expScale is 1.
    if (q > 1e-12) {
        curve.logScale = sign * std::log1p(q / so) / 2;
        curve.expScale = sign * so * so / (curve.weight * q);
    } else {
        curve.linearScale = so / (2 * curve.weight);
    }
    return curve;
}

// Wraps inside the corner: with first offset point 5 and a count of 3, 7 is followed by 5 + 3 % 3
// = 5.
int32_t followingOffsetPoint(const BevelScratch& s, int32_t k) {
    const BevelCorner& c = s.corners[static_cast<size_t>(s.offsetPointCorner[static_cast<size_t>(k)])];
    return c.firstOffsetPoint + (k - c.firstOffsetPoint + 1) % c.offsetPointCount;
}

FilletCurve setupCornerFillet(const FilletContext& f, int32_t k) {
    const BevelScratch& s = f.s;
    const int32_t g = followingOffsetPoint(s, k);
    const Vec3d& pk = s.offsetPositions[static_cast<size_t>(k)];
    const Vec3d& pg = s.offsetPositions[static_cast<size_t>(g)];
    if (s.offsetPointPinned[static_cast<size_t>(k)] || s.offsetPointPinned[static_cast<size_t>(g)]) {
        FilletCurve straight;
        straight.start = pk;
        straight.end = pg;
        return straight;
    }
    const int32_t h = s.offsetPointBevelEdge[static_cast<size_t>(k)];
    const BevelCorner& c = s.corners[static_cast<size_t>(s.offsetPointCorner[static_cast<size_t>(k)])];
    const Vec3d& at = s.positions[static_cast<size_t>(c.point)];
    if (h < 0) {
        return setupFillet(f.shape, pk, pg, at, f.convexity, 0);
    }
    Vec3d corner = at;
    // The corner slides along the edge to the mean of the two offsets' distances, 0.3 for 0.2 and
    // 0.4, so the bulge stands across the edge. A solid keeps the mesh point, since its outline
    // must pass through the point itself.
    if (f.shape != kShapeSolid) {
        const int64_t r = f.in.vertexPoint.get(s.nextHalfEdge[static_cast<size_t>(h)], 0);
        const Vec3d d = math::normalized(s.positions[static_cast<size_t>(r)] - at);
        corner = at + d * ((math::dot(pk - at, d) + math::dot(pg - at, d)) / 2);
    }
    return setupFillet(f.shape, pk, pg, corner, f.convexity, faceAngle(s, h), f.profile,
                       f.profile && !canonicalEdge(s, h), edgeNormalSum(s, h));
}

Vec3d evalFillet(const FilletCurve& curve, double t) {
    switch (curve.kind) {
        case FilletCurve::kStraight:
            return curve.start + (curve.end - curve.start) * t;
        case FilletCurve::kPolyline: {
            // The polyline is walked evenly by length. With l0 = 1, l1 = 3 and t = 0.5 the target
            // is 2, which is (2 - 1) / 3 of the way along the second leg.
            const double l0 = math::length(curve.control - curve.start);
            const double l1 = math::length(curve.end - curve.control);
            const double l = l0 + l1;
            if (l <= 0) {
                return curve.start;
            }
            if (l0 >= t * l) {
                return l0 > 0 ? curve.start + (curve.control - curve.start) * (t * l / l0) : curve.control;
            }
            return l1 > 0 ? curve.control + (curve.end - curve.control) * ((t * l - l0) / l1) : curve.control;
        }
        default:
            return curve.profile ? profiledArc(curve, t) : rationalArc(curve, t);
    }
}

void computeFillets(const FilletContext& f) {
    BevelScratch& s = f.s;
    const size_t rows = s.offsetPointCorner.size();
    const size_t m = static_cast<size_t>(f.divisions) + 1;
    // Every row belongs to one corner, which clears its rows before use.
    s.filletSamplePoints.resize(rows * m);
    s.filletSamplePositions.resize(rows * m);
    s.filletDone.resize(rows);
    s.sampleBuffer.resize(m);
    if (s.corners.empty()) {
        return;
    }
    // Blocks write separate rows and so need no locks. Each has its own row buffer, because
    // s.sampleBuffer is a single one, used by samplePoint.
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, s.corners.size(), 256),
        [&](const tbb::blocked_range<size_t>& r) {
            f.stop.check();
            StopCounter counter(f.stop, kRecordsPerLook);
            FilletRows fillets(f);
            TrackedVector<Vec3d> row(m);
            for (size_t i = r.begin(); i < r.end(); ++i) {
                const BevelCorner& c = s.corners[i];
                // The samples of the corner's rows.
                counter.add(static_cast<int64_t>(c.offsetPointCount) * static_cast<int64_t>(m));
                const auto first = static_cast<size_t>(c.firstOffsetPoint);
                const auto last = first + static_cast<size_t>(c.offsetPointCount);
                std::fill(s.filletSamplePoints.begin() + static_cast<std::ptrdiff_t>(first * m),
                          s.filletSamplePoints.begin() + static_cast<std::ptrdiff_t>(last * m), -1);
                std::fill(s.filletSamplePositions.begin() + static_cast<std::ptrdiff_t>(first * m),
                          s.filletSamplePositions.begin() + static_cast<std::ptrdiff_t>(last * m),
                          math::Vec3f{});
                std::fill(s.filletDone.begin() + static_cast<std::ptrdiff_t>(first),
                          s.filletDone.begin() + static_cast<std::ptrdiff_t>(last), uint8_t{0});
                for (int32_t k = c.firstOffsetPoint; k < c.firstOffsetPoint + c.offsetPointCount; ++k) {
                    fillets.compute(k, row);
                }
            }
        },
        tbb::auto_partitioner());
}

int32_t samplePoint(const FilletContext& f, int32_t k, int32_t i) {
    BevelScratch& s = f.s;
    FilletRows(f).compute(k, s.sampleBuffer);
    const int64_t m = f.divisions + 1;
    int32_t& v = s.filletSamplePoints[static_cast<size_t>(k * m + i)];
    if (v >= 0) {
        return v;
    }
    const BevelCorner& c = s.corners[static_cast<size_t>(s.offsetPointCorner[static_cast<size_t>(k)])];
    if (v == -3 && c.mergedPoint >= 0) {
        v = c.mergedPoint;
    } else {
        const math::Vec3f& p = s.filletSamplePositions[static_cast<size_t>(k * m + i)];
        v = addPoint(s, c.point, {p.x, p.y, p.z});
    }
    // The other row is the same curve backwards: with 4 divisions, sample 1 here is sample 3
    // there. Without this entry the other row would make a second point at the same place.
    if (c.offsetPointCount == 2) {
        const int32_t other = k == c.firstOffsetPoint ? c.firstOffsetPoint + 1 : c.firstOffsetPoint;
        s.filletSamplePoints[static_cast<size_t>(other * m + f.divisions - i)] = v;
    }
    return v;
}

// The four arrays are indexed by output point and must grow together. They grow without a lock, so
// calls must not overlap.
int32_t addPoint(BevelScratch& s, int32_t source, const Vec3d& at) {
    const auto index = static_cast<int32_t>(s.pointSource.size());
    s.pointSource.push_back(source);
    s.pointPosition.push_back(narrow(at));
    s.pointMoved.push_back(1);
    s.pointNoGroups.push_back(0);
    return index;
}

}  // namespace zv::geo::bevel
