/*
 * Computes the control points, knots and weights of a circle's curve, and stores such a curve in a
 * Detail. The exact form joins four rational quadrant arcs raised to the wanted order; the other
 * form samples the circle and interpolates, with two straight legs added for a closed slice.
 * Either one fills a fit::Fitted, which writeCircleCurve turns into points, vertices and a single
 * primitive. Whether the weights are empty decides if "Pw" is kept.
 */
#include "geo/generators/circle_curve.h"

#include <cmath>
#include <numbers>

#include "core/cook_stop_work.h"
#include "core/math/xform.h"
#include "core/type_info.h"
#include "geo/curve/spline.h"
#include "geo/fit/data.h"
#include "geo/fit/interpolate.h"

namespace zv::geo::generators {

namespace {

using math::Vec3;

constexpr double kPi = std::numbers::pi;
// The weight of a quadrant's middle control point, cos 45°.
constexpr double kMiddleWeight = 0.7071067811865476;

void append(TrackedVector<double>& values, const Vec3<float>& v) {
    values.push_back(v.x);
    values.push_back(v.y);
    values.push_back(v.z);
}

Vec3<double> controlPoint(const TrackedVector<double>& values, std::size_t i) {
    return {values[3 * i], values[3 * i + 1], values[3 * i + 2]};
}

// Two straight legs from the spline's end to the centre and on to its start,
// each one Bezier segment of the spline's order over one parameter unit.
void addLegsThroughCentre(curve::Spline& s, const Vec3<double>& centre) {
    // The spline must end at parameter 1 with k equal knots. Those are swapped for k - 1 ones, k -
    // 1 twos and k threes, which adds 2 * (k - 1) knots and so matches the 2 * (k - 1) control
    // points the legs add. For order 4 that is six of each.
    const int32_t k = s.order;
    const std::size_t n = s.values.size() / 3;
    const Vec3<double> first = controlPoint(s.values, 0);
    const Vec3<double> last = controlPoint(s.values, n - 1);
    s.knots.resize(s.knots.size() - static_cast<std::size_t>(k));
    s.knots.insert(s.knots.end(), static_cast<std::size_t>(k - 1), 1.0);
    s.knots.insert(s.knots.end(), static_cast<std::size_t>(k - 1), 2.0);
    s.knots.insert(s.knots.end(), static_cast<std::size_t>(k), 3.0);
    const auto leg = [&](const Vec3<double>& from, const Vec3<double>& to) {
        // Starts at j = 1 because the leg's first point is already the last one stored. At order 4
        // the new points lie at 1/3, 2/3 and 3/3 of the way.
        for (int32_t j = 1; j <= k - 1; ++j) {
            for (int c = 0; c < 3; ++c) {
                s.values.push_back(from[c] + (to[c] - from[c]) * j / (k - 1));
            }
        }
    };
    leg(last, centre);
    leg(centre, first);
}

}  // namespace

// Uses the radii, order and type only: the arc form, angles and divisions have no effect here.
void perfectCircle(const CircleShape& p, const CirclePlane& plane, fit::Fitted& out,
                   TrackedVector<double>& weights) {
    const double rx = p.radius[0];
    const double ry = p.radius[1];
    const int32_t order = p.order;
    out.kind = p.type == 2 ? 2 : 1;
    out.order = order;
    out.closed = true;
    out.values.clear();
    weights.clear();
    // Room for one raised quadrant: order control points of four homogeneous coordinates each.
    TrackedVector<double> elevated(static_cast<std::size_t>(4 * order));
    for (int q = 0; q < 4; ++q) {
        const double alpha = q * 0.5 * kPi;
        const Vec3<float> p0 = plane.point(std::cos(alpha) * rx, std::sin(alpha) * ry);
        // The elevation below starts from order 3, so order 2 can't use it. It keeps just the four
        // quadrant points and leaves weights empty.
        if (order == 2) {
            append(out.values, p0);
            continue;
        }
        const double w = kMiddleWeight;
        // The middle point lies where the end tangents meet, at radius / w: for a unit circle's
        // first quadrant, (1, 1) in the plane. Dividing comes before the plane transform and
        // weighting after it, so that the centre offset is weighted too.
        const Vec3<float> p1 =
            plane.point(std::cos(alpha + kPi / 4) * rx / w, std::sin(alpha + kPi / 4) * ry / w);
        const Vec3<float> p2 = plane.point(std::cos(alpha + kPi / 2) * rx, std::sin(alpha + kPi / 2) * ry);
        const double arc[12] = {p0.x, p0.y, p0.z, 1, p1.x * w, p1.y * w, p1.z * w, w, p2.x, p2.y, p2.z, 1};
        fit::elevateBezier(arc, 3, 4, order - 3, elevated.data());
        // The quadrant's last point is the next one's first.
        for (int32_t j = 0; j < order - 1; ++j) {
            const double* h = elevated.data() + 4 * j;
            for (int c = 0; c < 3; ++c) {
                // Back from homogeneous to plain coordinates, as the weight is stored separately.
                out.values.push_back(h[c] / h[3]);
            }
            weights.push_back(h[3]);
        }
    }
    out.knots.clear();
    if (out.kind == 2) {
        // The Bezier form lists only the breakpoints, five for four segments.
        out.knots = {0, 0.25, 0.5, 0.75, 1};
        return;
    }
    // Interior knots repeated order - 1 times keep each quadrant a separate Bezier piece. Order 4
    // gives 4 + 9 + 4 = 17 knots, which fits the 12 stored control points plus the repeated first
    // one and the order.
    out.knots.insert(out.knots.end(), static_cast<std::size_t>(order), 0.0);
    for (const double knot : {0.25, 0.5, 0.75}) {
        out.knots.insert(out.knots.end(), static_cast<std::size_t>(order - 1), knot);
    }
    out.knots.insert(out.knots.end(), static_cast<std::size_t>(order), 1.0);
}

bool interpolatedCircle(const CircleShape& p, const CirclePlane& plane, fit::Fitted& out) {
    const bool closed = p.arc == kArcClosed;
    const bool bezier = p.type == 2;
    const double span = closed ? 360.0 : p.angles[1] - p.angles[0];
    const double step = span / p.divisions;
    fit::Data samples;
    // A closed circle leaves out the sample at 360 degrees, which would repeat the first; an arc
    // includes both ends.
    samples.count = p.divisions + (closed ? 0 : 1);
    samples.dimension = 3;
    samples.values.reserve(static_cast<std::size_t>(3 * samples.count));
    forEachIndexLooking(samples.count, CookStop::current(), [&](int64_t k) {
        const double theta = (static_cast<double>(k) * step + p.angles[0]) * math::kDegToRad;
        append(samples.values, plane.point(std::cos(theta) * p.radius[0], std::sin(theta) * p.radius[1]));
    });
    // A closed circle of one or two divisions has too few samples for this branch and goes on to
    // the open fit.
    if (closed && samples.count >= 3) {
        return fit::closedResult(samples, p.order, fit::kChordLength, bezier, out);
    }
    curve::Spline spline;
    // A single sample gives no curve to store.
    if (!fit::globalOpen(samples, p.order, fit::kChordLength, spline) || !curve::isEditable(spline)) {
        return false;
    }
    // Only the closed slice gets legs; a sliced arc comes out as a plain open curve.
    const bool closedArc = p.arc == kArcClosedSlice;
    if (closedArc) {
        const Vec3<float> c = plane.point(0, 0);
        addLegsThroughCentre(spline, {c.x, c.y, c.z});
    }
    // A closed arc drops its last control point, the copy of the first.
    fit::finishOpen(spline, bezier, closedArc, 3, out);
    return true;
}

void writeCircleCurve(Detail& out, const fit::Fitted& curve, const TrackedVector<double>& weights) {
    const CookStop stop = CookStop::current();
    const auto n = static_cast<int64_t>(curve.values.size() / 3);
    // Old vertices and primitives go before the point count changes, so none of them is left
    // referring to a point that no longer exists.
    out.setVertexAndPrimitiveCounts(0, 0);
    out.setPointCount(n);
    out.setVertexAndPrimitiveCounts(n, 1);
    PageAttribute<float>& positions = out.positions();
    forEachIndexLooking(n, stop, [&](int64_t i) {
        for (int c = 0; c < 3; ++c) {
            positions.set(i, c, static_cast<float>(curve.values[static_cast<std::size_t>(3 * i + c)]));
        }
        out.vertexPoint.set(i, i);
    });
    out.setCurvePrimitive(0, static_cast<int32_t>(curve.kind), 0, static_cast<int32_t>(n), curve.closed,
                          curve.order, curve.knots.data(), static_cast<int64_t>(curve.knots.size()));

    AttributeSet& points = out.attributes(AttributeOwner::Point);
    if (weights.empty()) {
        points.remove("Pw");
        return;
    }
    Attribute* pw = out.findAttribute(AttributeOwner::Point, "Pw");
    // An existing "Pw" is reused only as a single float, since the std::get below needs float
    // pages; any other layout is removed and created again.
    if (pw && (pw->storage != Storage::Float || pw->tupleSize != 1)) {
        points.remove("Pw");
        pw = nullptr;
    }
    if (pw) {
        pw->typeInfo = kTypeInfoNone;
    } else {
        const double one = 1.0;
        pw = points.create("Pw", Storage::Float, 1, kTypeInfoNone, &one);
    }
    auto& values = std::get<PageAttribute<float>>(pw->values);
    forEachIndexLooking(n, stop, [&](int64_t i) {
        values.set(i, 0, static_cast<float>(weights[static_cast<std::size_t>(i)]));
    });
}

}  // namespace zv::geo::generators
