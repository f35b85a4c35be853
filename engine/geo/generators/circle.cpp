/*
 * Checks a circle's size and builds it as polygons or as one curve. circleSizeError works from the
 * shape alone and buildCircle does not repeat the check, so ask it first. Type 0 writes the point,
 * vertex and primitive tables directly; the other types work out a fitted curve with its weights,
 * then hand both to writeCircleCurve. Both paths place their points through a CirclePlane.
 */
#include "geo/generators/circle.h"

#include <cmath>

#include "core/math/xform.h"
#include "geo/generators/circle_curve.h"
#include "geo/generators/circle_plane.h"
#include "geo/generators/lattice.h"
#include "geo/generators/lattice_pages.h"

namespace zv::geo::generators {

namespace {

bool hasCentrePoint(int32_t arc) {
    return arc == kArcClosedSlice || arc == kArcSliced;
}

// Twelve divisions give 12 points when closed, 13 when open and 14 for either slice form, which
// adds the centre to the arc's extra end point.
int64_t polygonPointCount(const CircleShape& p) {
    return int64_t{p.divisions} + (p.arc == kArcClosed ? 0 : 1) + (hasCentrePoint(p.arc) ? 1 : 0);
}

int64_t polygonVertexCount(const CircleShape& p) {
    return p.arc == kArcSliced ? 3 * int64_t{p.divisions} : polygonPointCount(p);
}

// Arc points run from the start angle in steps of span / divisions, after
// the centre point when there is one.
void buildPolygons(Detail& d, const CircleShape& p) {
    d.clearCurves();
    d.attributes(AttributeOwner::Point).remove("Pw");
    const int64_t n = polygonPointCount(p);
    d.setPointCount(n);

    const CirclePlane plane(p);
    // A closed circle ignores the end angle but still starts at angles[0].
    const double span = p.arc == kArcClosed ? 360.0 : p.angles[1] - p.angles[0];
    const double step = span / p.divisions;
    // The step is rounded to float before and after the conversion to radians; regrouping this
    // would shift points slightly.
    const auto stepRad = static_cast<float>(static_cast<float>(step) * math::kDegToRad);
    const auto startRad = static_cast<float>(p.angles[0] * math::kDegToRad);
    const int64_t c = hasCentrePoint(p.arc) ? 1 : 0;
    const math::Vec3<float> centre = plane.point(0, 0);
    writePositions(d.positions(), n, [&](int64_t i) {
        if (i < c) {
            return centre;
        }
        const float theta = static_cast<float>(i - c) * stepRad + startRad;
        return plane.point(std::cos(double{theta}) * p.radius[0], std::sin(double{theta}) * p.radius[1]);
    });

    const bool sliced = p.arc == kArcSliced;
    const int64_t prims = sliced ? p.divisions : 1;
    // An unsliced primitive visits all points in order. A closed slice starts at the centre, so
    // its closing edge leads from the arc's end back there.
    const int64_t perPrim = sliced ? 3 : n;
    d.setVertexAndPrimitiveCounts(polygonVertexCount(p), prims);
    fillTable(d.primVertexCount, 0, prims, perPrim);
    fillTable(d.primClosed, 0, prims, p.arc == kArcOpen ? 0 : 1);
    writeTable(d.primStart, prims, [sliced](int64_t i) { return sliced ? 3 * i : 0; });
    // Triangle k of a sliced arc is (centre, arc point k, arc point k + 1),
    // arc points numbered from 1.
    writeTable(d.vertexPoint, polygonVertexCount(p), [sliced](int64_t v) {
        if (!sliced) {
            return v;
        }
        // Vertices 3, 4 and 5 give points 0, 2 and 3.
        return v % 3 == 0 ? int64_t{0} : v / 3 + v % 3;
    });
}

// A failed interpolation returns before d is touched. Interpolated curves leave weights empty,
// which makes writeCircleCurve remove "Pw".
bool buildCurve(Detail& d, const CircleShape& p) {
    const CirclePlane plane(p);
    fit::Fitted curve;
    TrackedVector<double> weights;
    if (p.imperfect) {
        if (!interpolatedCircle(p, plane, curve)) {
            return false;
        }
    } else {
        perfectCircle(p, plane, curve, weights);
    }
    writeCircleCurve(d, curve, weights);
    return true;
}

}  // namespace

const char* circleSizeError(const CircleShape& p) {
    if (p.type == 0) {
        if (polygonPointCount(p) > kMaxLatticeElements) {
            return "Too many points.";
        }
        if (polygonVertexCount(p) > kMaxLatticeElements) {
            return "Too many vertices.";
        }
        return nullptr;
    }
    // A curve through samples has at most the samples and a closed arc's
    // two legs as control points.
    if (p.imperfect && int64_t{p.divisions} + 1 + 2 * (p.order - 1) > kMaxLatticeElements) {
        return "Too many points.";
    }
    // The exact circle has 4 * (order - 1) control points whatever the divisions, 40 at order 11.
    return nullptr;
}

bool buildCircle(Detail& out, const CircleShape& p) {
    if (p.type == 0) {
        buildPolygons(out, p);
        return true;
    }
    return buildCurve(out, p);
}

}  // namespace zv::geo::generators
