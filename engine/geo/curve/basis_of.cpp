/*
 * Validates a stored curve while copying it into a Basis, bringing NURBS knots and Bezier
 * breakpoints to the same full knot vector so that later code can treat both alike.
 */
#include "geo/curve/basis_of.h"

#include "geo/curve/knot_counts.h"

namespace zv::geo::curve {

namespace {

bool nonDecreasing(const TrackedVector<double>& knots) {
    for (std::size_t i = 1; i < knots.size(); ++i) {
        if (knots[i] < knots[i - 1]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool basisOf(const Detail& d, int64_t p, Basis& out) {
    if (!d.hasCurveData()) {
        return false;
    }
    const int32_t kind = d.primitiveKind(p);
    if (kind == 0) {
        return false;
    }
    const PrimitiveInfo info = d.primitiveInfo(p);
    const int32_t k = d.primitiveOrder(p);
    const int64_t knotStart = d.primKnotStart.get(p, 0);
    const int64_t knotCount = d.primKnotCount.get(p, 0);
    if (info.vertexCount < 1 || k < 2 || k > kMaxOrder) {
        return false;
    }
    out.kind = kind;
    out.order = k;
    out.vertexCount = info.vertexCount;
    out.firstVertex = info.start;
    out.closed = info.closed;
    out.knots.clear();
    // Subtracting the start from the table size avoids forming a sum that could overflow.
    if (knotStart < 0 || knotCount < 0 || knotCount > d.knots.size() - knotStart) {
        return false;
    }
    const auto knot = [&](int64_t i) {
        return d.knots.get(knotStart + i, 0);
    };
    if (kind == 1) {
        // Seven knots of order 3 give 4 control points. The count may exceed the vertex count, in
        // which case control points wrap around to the first vertices.
        out.count = knotCount - k;
        if (out.count < info.vertexCount || out.count < k) {
            return false;
        }
        out.knots.resize(static_cast<std::size_t>(knotCount));
        for (int64_t i = 0; i < knotCount; ++i) {
            out.knots[static_cast<std::size_t>(i)] = knot(i);
        }
    } else {
        const int64_t segments = bezierSegments(info.vertexCount, k, info.closed);
        if (segments < 1 || knotCount != segments + 1) {
            return false;
        }
        expandBezierKnots(knot, segments, k, out.knots);
        // Neighbouring segments share an end point, so two segments of order 4 have 2 * 3 + 1 = 7
        // control points.
        out.count = segments * (k - 1) + 1;
    }
    if (!nonDecreasing(out.knots)) {
        return false;
    }
    // Requires a domain of positive width, which findSpan needs to find a non-empty span.
    return out.knots[static_cast<std::size_t>(out.count)] > out.knots[static_cast<std::size_t>(k - 1)];
}

}  // namespace zv::geo::curve
