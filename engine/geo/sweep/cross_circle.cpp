/*
 * Measures a cross section by the smallest circle around its vertices. crossSectionCircle first
 * sorts out degenerate shapes: two vertices, coincident ones, nearly straight ones and those whose
 * summed normal vanishes. The rest it projects into their plane, passes to smallestEnclosingCircle
 * and lifts the resulting centre back to 3D. The axis is both input and output: its incoming
 * direction matters, and some early exits leave it as it was.
 */
#include "geo/sweep/cross_circle.h"

#include <algorithm>
#include <cmath>

#include "core/math/mat3.h"
#include "geo/frame/vectors.h"

namespace zv::geo::sweep {

namespace {

constexpr double kInsideFactor = 1.000000000001;

double distance2(const Point2& a, const Point2& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

Point2 midpoint(const Point2& a, const Point2& b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Not 0, a NaN included.
bool nonZero(double v) {
    return !(v == 0);
}

// The circle through a, b and c, or over the farthest pair of collinear ones.
Point2 circleThrough(const Point2& i, const Point2& j, const Point2& k) {
    const Point2 e{j.x - i.x, j.y - i.y};
    const Point2 f{k.x - i.x, k.y - i.y};
    // Twice the cross product of the two edges, which is 0 for collinear points. For (0,0), (2,0)
    // and (0,2) b is 8, and the formula gives the centre (1,1).
    const double b = 2 * (e.x * f.y - e.y * f.x);
    if (nonZero(b)) {
        const double e2 = e.x * e.x + e.y * e.y;
        const double f2 = f.x * f.x + f.y * f.y;
        return {i.x + (f.y * e2 - e.y * f2) / b, i.y + (e.x * f2 - f.x * e2) / b};
    }
    const double ij = distance2(i, j);
    const double ik = distance2(i, k);
    const double jk = distance2(j, k);
    // For collinear points the circle over the farthest pair also holds the third. Points at 0, 1
    // and 4 on a line give the centre 2.
    if (ik <= ij && jk <= ij) {
        return midpoint(i, j);
    }
    return midpoint(k, ik >= jk ? i : j);
}

// n without its component along the unit a, made unit; unchanged when
// nothing is left.
void dropComponent(math::Vec3d& n, const math::Vec3d& a) {
    const math::Vec3d rest = n - a * math::dot(n, a);
    if (nonZero(math::lengthSquared(rest))) {
        n = rest / std::sqrt(math::lengthSquared(rest));
    }
}

}  // namespace

math::Vec3d readPointPosition(const Detail& d, int64_t point) {
    const Attribute* p = d.P();
    return {p->getAsDouble(point, 0), p->getAsDouble(point, 1), p->getAsDouble(point, 2)};
}

double smallestEnclosingCircle(std::span<const Point2> q, Point2& centre) {
    centre = {};
    if (q.empty()) {
        return 0;
    }
    Point2 c = q[0];
    double r2 = 0;
    const auto inside = [&](const Point2& p) {
        // The slack keeps points that define the circle from counting as outside through rounding.
        // It is relative, so with r2 = 0 only points that coincide with the centre pass.
        return distance2(p, c) <= r2 * kInsideFactor;
    };
    for (size_t i = 1; i < q.size(); ++i) {
        if (inside(q[i])) {
            continue;
        }
        // A point outside the circle of its predecessors must lie on the rim of the new one, so
        // the search restarts with q[i] fixed there. The loop over j fixes a second rim point in
        // the same way and the loop over k a third. For (0,0), (2,0), (0,2) the last point forces
        // a restart that ends with the circle over the second and third points: centre (1,1),
        // squared radius 2, with the first point on its rim.
        c = q[i];
        r2 = 0;
        for (size_t j = 0; j < i; ++j) {
            if (inside(q[j])) {
                continue;
            }
            c = midpoint(q[i], q[j]);
            r2 = distance2(c, q[i]);
            for (size_t k = 0; k < j; ++k) {
                if (inside(q[k])) {
                    continue;
                }
                c = circleThrough(q[i], q[j], q[k]);
                // Rounding can leave the three distances slightly different; the largest keeps all
                // three points inside.
                r2 = std::max({distance2(c, q[k]), distance2(c, q[j]), distance2(c, q[i])});
            }
        }
    }
    centre = c;
    return r2;
}

void crossSectionCircle(const Detail& d, int64_t prim, double& radius, math::Vec3d& centre, math::Vec3d* axis,
                        TrackedVector<Point2>& points) {
    const PrimitiveInfo info = d.primitiveInfo(prim);
    const int64_t count = info.vertexCount;
    const auto at = [&](int64_t i) {
        return readPointPosition(d, d.vertexPoint.get(info.start + i, 0));
    };
    radius = 0;
    centre = {0, 0, 0};
    // Fewer than two vertices give radius 0 at the origin and leave the axis alone.
    if (count < 2) {
        return;
    }
    if (count == 2) {
        const math::Vec3d a = at(0);
        const math::Vec3d b = at(1);
        centre = (a + b) * 0.5;
        radius = math::length(b - a) / 2;
        if (axis && nonZero(math::lengthSquared(b - a))) {
            dropComponent(*axis, (b - a) / math::length(b - a));
        }
        return;
    }
    math::Vec3d mean{0, 0, 0};
    for (int64_t i = 0; i < count; ++i) {
        mean += at(i);
    }
    mean = mean / static_cast<double>(count);
    // Sums the outer products of the offsets from the mean. If the vertices lie on a line, every
    // row of this matrix is a multiple of the line's direction.
    math::Mat3<double> scatter = math::Mat3<double>::zero();
    for (int64_t i = 0; i < count; ++i) {
        const math::Vec3d e = at(i) - mean;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                scatter(r, c) += e[r] * e[c];
            }
        }
    }
    const double l0 = math::lengthSquared(scatter.row(0));
    const double l1 = math::lengthSquared(scatter.row(1));
    const double l2 = math::lengthSquared(scatter.row(2));
    // Takes the longest row, as a shorter one may be zero or mostly rounding error. If even this
    // one is zero, the vertices coincide and the radius stays 0.
    const int pick = l0 < l1 ? (l1 < l2 ? 2 : 1) : (l0 < l2 ? 2 : 0);
    const math::Vec3d row = scatter.row(pick);
    if (math::lengthSquared(row) == 0) {
        centre = mean;
        return;
    }
    const math::Vec3d a = row / math::length(row);
    const math::Vec3d b = frame::arbitraryPerp(a);
    const math::Vec3d w = math::cross(a, b);
    const auto apply = [&](const math::Vec3d& v) {
        return v * scatter;
    };
    // Tests whether the section is practically a line: the matrix's response across a must be
    // below 1e-4 of that along a, which is 1e-8 for the squared lengths compared here. Such a
    // section has no dependable plane normal.
    if (math::lengthSquared(apply(a)) * 1e-8 >
        math::lengthSquared(apply(b)) + math::lengthSquared(apply(w))) {
        double lo = 0;
        double hi = 0;
        for (int64_t i = 0; i < count; ++i) {
            const double t = math::dot(at(i) - mean, a);
            lo = i == 0 ? t : std::min(lo, t);
            hi = i == 0 ? t : std::max(hi, t);
        }
        // The segment's middle need not be the mean: projections -2, -1 and 3 give radius 2.5 and
        // a centre 0.5 along a from the mean.
        radius = (hi - lo) / 2;
        centre = mean + a * ((hi + lo) / 2);
        if (axis) {
            dropComponent(*axis, a);
        }
        return;
    }
    const math::Vec3d p0 = at(0);
    math::Vec3d n{0, 0, 0};
    for (int64_t i = 2; i < count; ++i) {
        // The fan's cross products add up to a normal weighted by area, which also gives an
        // average direction for a section that is not flat. Its sign follows the winding.
        n += math::cross(at(i - 1) - p0, at(i) - p0);
    }
    // Loops of opposite winding, as in a figure eight, can cancel out. The circle is then taken
    // about the mean and the axis is left unchanged.
    if (!nonZero(math::lengthSquared(n))) {
        centre = mean;
        for (int64_t i = 0; i < count; ++i) {
            radius = std::max(radius, math::length(at(i) - mean));
        }
        return;
    }
    n = n / math::length(n);
    // The range of heights above the plane through vertex 0, whose own height is the starting 0.
    // The centre is later put halfway between the extremes.
    double lo = 0;
    double hi = 0;
    for (int64_t i = 1; i < count; ++i) {
        const double s = math::dot(at(i) - p0, n);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    const math::Vec3d u = frame::arbitraryPerp(n);
    const math::Vec3d v = math::cross(n, u);
    // Vertex 0 is the origin of the plane's coordinates, so its zero entry is already right and
    // the loop starts at 1.
    points.assign(static_cast<size_t>(count), Point2{});
    for (int64_t i = 1; i < count; ++i) {
        const math::Vec3d e = at(i) - p0;
        points[static_cast<size_t>(i)] = {math::dot(e, u), math::dot(e, v)};
    }
    Point2 c;
    radius = std::sqrt(smallestEnclosingCircle(points, c));
    centre = p0 + u * c.x + v * c.y + n * ((lo + hi) / 2);
    // The incoming axis only decides which side the normal faces, so the result doesn't depend on
    // the winding unless the two are perpendicular.
    if (axis) {
        *axis = math::dot(*axis, n) < 0 ? -n : n;
    }
}

}  // namespace zv::geo::sweep
