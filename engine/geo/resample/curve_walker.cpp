/*
 * Reads one primitive as a run of segments and turns a place (a segment and a t from 0 to 1) into
 * a position or into weights on the primitive's vertices. setUp has to succeed first: it picks the
 * kind and loads either the polygon's points or the basis, control points and spans. The const
 * methods then branch on that kind, and spline polygons get a position by summing their weighted
 * points.
 */
#include "geo/resample/curve_walker.h"

#include <variant>

#include <tbb/parallel_for.h>

#include "geo/curve/basis_of.h"
#include "geo/curve/evaluate.h"

namespace zv::geo::resample {
namespace {

// Polygons with at least this many vertices read their points in parallel.
constexpr int32_t kParallelVertices = 1 << 14;

// Adds weight to the entry of index, or appends one.
void addTerm(SourceWeight* out, int32_t& n, int32_t index, double weight) {
    // Short polygons reach one vertex through several slots: closed with 3 vertices, segment 0
    // uses the indices 2, 0, 1, 2, so vertex 2 gets the sum of two weights.
    for (int32_t i = 0; i < n; ++i) {
        if (out[i].index == index) {
            out[i].weight += weight;
            return;
        }
    }
    out[n++] = {index, weight};
}

}  // namespace

void CurveWalker::readPolygonPoints(const Detail& d) {
    const auto& p = std::get<PageAttribute<float>>(d.P()->values);
    points_.resize(static_cast<std::size_t>(vertexCount_));
    const auto read = [&](int32_t first, int32_t last) {
        for (int32_t i = first; i < last; ++i) {
            const int64_t point = d.vertexPoint.get(firstVertex_ + i, 0);
            points_[static_cast<std::size_t>(i)] = {p.get(point, 0), p.get(point, 1), p.get(point, 2)};
        }
    };
    if (vertexCount_ < kParallelVertices) {
        read(0, vertexCount_);
        return;
    }
    // Each chunk writes its own slots of points_, which is sized beforehand, so the workers need
    // no lock.
    tbb::parallel_for(tbb::blocked_range<int32_t>(0, vertexCount_, kParallelVertices / 4),
                      [&](const tbb::blocked_range<int32_t>& r) { read(r.begin(), r.end()); });
}

bool CurveWalker::setUp(const Detail& d, int64_t p, int32_t treatPolysAs) {
    const PrimitiveInfo info = d.primitiveInfo(p);
    firstVertex_ = info.start;
    vertexCount_ = info.vertexCount;
    if (d.primitiveKind(p) == 0) {
        closed_ = info.closed;
        if (vertexCount_ < 1) {
            return false;
        }
        // A closed polygon of two vertices is too short for a spline; it becomes two straight
        // segments, there and back.
        kind_ = closed_ && vertexCount_ < 3 ? kStraight : static_cast<Kind>(treatPolysAs);
        if (vertexCount_ <= 1) {
            kind_ = kStraight;
            segmentCount_ = 0;
        } else {
            segmentCount_ = closed_ ? vertexCount_ : vertexCount_ - 1;
        }
        readPolygonPoints(d);
        return true;
    }
    if (!curve::basisOf(d, p, basis_)) {
        return false;
    }
    curve::controlPoints(d, basis_, cps_);
    basis_.spans(spans_);
    if (spans_.empty() || basis_.vertexCount < 1) {
        return false;
    }
    kind_ = kCurve;
    closed_ = basis_.closed;
    segmentCount_ = static_cast<int32_t>(spans_.size());
    return true;
}

double CurveWalker::knotValue(int32_t segment, double t) const {
    // spans_ holds the index of the knot that opens the segment. Between knots 2 and 4, t = 0.25
    // gives 2.5.
    const auto span = static_cast<std::size_t>(spans_[static_cast<std::size_t>(segment)]);
    return basis_.knots[span] + t * (basis_.knots[span + 1] - basis_.knots[span]);
}

// Weighs the vertices segment - 1 to segment + 2. At t = 0 the B-spline gives 1/6, 4/6, 1/6, 0,
// while Catmull-Rom gives 0, 1, 0, 0 and so passes through the vertex.
int32_t CurveWalker::splineWeights(int32_t segment, double t, bool bspline, SourceWeight* out) const {
    const double t2 = t * t;
    const double t3 = t2 * t;
    double b[4];
    if (bspline) {
        b[0] = (1 - t) * (1 - t) * (1 - t) / 6;
        b[1] = (3 * t3 - 6 * t2 + 4) / 6;
        b[2] = (-3 * t3 + 3 * t2 + 3 * t + 1) / 6;
        b[3] = t3 / 6;
    } else {
        b[0] = (-t3 + 2 * t2 - t) / 2;
        b[1] = (3 * t3 - 5 * t2 + 2) / 2;
        b[2] = (-3 * t3 + 4 * t2 + t) / 2;
        b[3] = (t3 - t2) / 2;
    }
    const int32_t m = vertexCount_;
    int32_t n = 0;
    for (int32_t slot = 0; slot < 4; ++slot) {
        const int32_t index = segment - 1 + slot;
        const double w = b[slot];
        if (closed_) {
            // The remainder of -1 is negative in C++, so m is added before the second one: with m
            // = 5, -1 becomes 4.
            addTerm(out, n, ((index % m) + m) % m, w);
        } else if (index < 0) {
            // The vertex missing before the start is extended as 2 * P0 - P1, which makes an open
            // B-spline begin exactly at P0. Catmull-Rom with three or more vertices uses 3 * P0 -
            // 3 * P1 + P2: values 0, 1, 4 give 1.
            if (bspline || m < 3) {
                addTerm(out, n, 0, w * 2);
                addTerm(out, n, 1, -w);
            } else {
                addTerm(out, n, 0, w * 3);
                addTerm(out, n, 1, w * -3);
                addTerm(out, n, 2, w);
            }
        } else if (index >= m) {
            if (bspline || m < 3) {
                addTerm(out, n, m - 1, w * 2);
                addTerm(out, n, m - 2, -w);
            } else {
                addTerm(out, n, m - 1, w * 3);
                addTerm(out, n, m - 2, w * -3);
                addTerm(out, n, m - 3, w);
            }
        } else {
            addTerm(out, n, index, w);
        }
    }
    return n;
}

int32_t CurveWalker::sourceWeights(int32_t segment, double t, bool forMeasure, SourceWeight* out) const {
    switch (kind_) {
        case kCurve: {
            double values[curve::kMaxOrder];
            const int64_t first = curve::weights(basis_, cps_, knotValue(segment, t), values);
            const int64_t count = basis_.vertexCount;
            for (int32_t i = 0; i < basis_.order; ++i) {
                // On a closed curve, indices past the last vertex wrap back to the first ones.
                out[i] = {static_cast<int32_t>((first + i) % count), values[i]};
            }
            return basis_.order;
        }
        case kStraight:
            // A lone vertex has no edge, so it carries the full weight whatever t is.
            if (segmentCount_ < 1) {
                out[0] = {0, 1.0};
                return 1;
            }
            out[0] = {segment, 1 - t};
            out[1] = {(segment + 1) % vertexCount_, t};
            return 2;
        default:
            return splineWeights(segment, t, forMeasure || kind_ == kSubdivision, out);
    }
}

math::Vec3d CurveWalker::vertexPosition(int64_t local) const {
    const int64_t m = vertexCount_;
    const int64_t i = local >= 0 && local < m ? local : (m + local % m) % m;
    return points_[static_cast<std::size_t>(i)];
}

math::Vec3d CurveWalker::position(int32_t segment, double t, bool forMeasure) const {
    if (kind_ == kCurve) {
        return curve::evaluate(basis_, cps_, knotValue(segment, t));
    }
    // Gives the same sum as the weights from sourceWeights without building them; a lone vertex
    // takes the general way below.
    if (kind_ == kStraight && segmentCount_ > 0) {
        math::Vec3d sum{};
        sum += points_[static_cast<std::size_t>(segment)] * (1 - t);
        sum += points_[static_cast<std::size_t>((segment + 1) % vertexCount_)] * t;
        return sum;
    }
    SourceWeight w[kMaxSourceWeights];
    const int32_t n = sourceWeights(segment, t, forMeasure, w);
    math::Vec3d sum{};
    for (int32_t i = 0; i < n; ++i) {
        sum += vertexPosition(w[i].index) * w[i].weight;
    }
    return sum;
}

}  // namespace zv::geo::resample
