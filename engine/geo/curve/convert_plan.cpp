/*
 * Plans the polygon version of a detail without writing any output. Source points are first sorted
 * into retained and dropped ones, then the primitives are walked in order: usable curves become
 * sampled polygons, and the rest keep their vertices. Both paths append to the same plan arrays,
 * so result indices are simply the array sizes at the time of appending. Retention must finish
 * first, because new points are numbered after the retained ones.
 */
#include "geo/curve/convert_plan.h"

#include <cmath>

#include "geo/curve/basis_of.h"
#include "geo/curve/control_points.h"
#include "geo/curve/evaluate.h"

namespace zv::geo::curve {

namespace {

constexpr uint8_t kPolygonUse = 1;
constexpr uint8_t kCurveUse = 2;

ElementSource copyOf(int64_t element) {
    ElementSource s;
    s.indices[0] = element;
    s.weights[0] = 1.0f;
    for (int32_t k = 1; k < ElementSource::kMaxSources; ++k) {
        s.indices[k] = -1;
    }
    s.count = 1;
    return s;
}

bool isCurve(const Detail& src, int64_t p) {
    return src.hasCurveData() && src.primitiveKind(p) != 0;
}

void markUsage(const Detail& src, TrackedVector<uint8_t>& usage) {
    const int64_t prims = src.primitiveCount();
    for (int64_t p = 0; p < prims; ++p) {
        // Goes by the stored kind alone, so a curve that basisOf later rejects still counts as
        // curve use; planPolygon makes up for points dropped that way.
        const uint8_t flag = isCurve(src, p) ? kCurveUse : kPolygonUse;
        const PrimitiveInfo info = src.primitiveInfo(p);
        for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
            usage[static_cast<std::size_t>(src.vertexPoint.get(v, 0))] |= flag;
        }
    }
}

void retainPoints(const Detail& src, ConversionPlan& plan) {
    TrackedVector<uint8_t> usage(static_cast<std::size_t>(src.pointCount()), 0);
    markUsage(src, usage);
    plan.pointMap.assign(usage.size(), -1);
    for (std::size_t q = 0; q < usage.size(); ++q) {
        // Unused points (0) and points shared with a polygon (3) stay. Usage 1, 2, 3, 0 gives the
        // map 0, -1, 1, 2 and a retainedCount of 3.
        if (usage[q] == kCurveUse) {
            continue;
        }
        plan.pointMap[q] = static_cast<int64_t>(plan.pointSources.size());
        plan.pointSources.push_back(copyOf(static_cast<int64_t>(q)));
    }
    plan.retainedCount = static_cast<int64_t>(plan.pointSources.size());
}

int64_t addPoint(ConversionPlan& plan, const math::Vec3d& position, const ElementSource& source) {
    const auto index = static_cast<int64_t>(plan.pointSources.size());
    // Sources and positions grow together, which keeps newPositions[i] belonging to result point
    // retainedCount + i.
    plan.pointSources.push_back(source);
    plan.newPositions.push_back(position);
    return index;
}

// The point and vertex sources of the curve sample at u: the at most four
// control points of largest absolute basis value, lower ones first on ties,
// weighted by their share of the values' sum.
void sampleSources(const Detail& src, const Basis& basis, const ControlPoints& cps, double u,
                   ElementSource& point, ElementSource& vertex) {
    double values[kMaxOrder];
    const int64_t first = weights(basis, cps, u, values);
    int32_t rank[kMaxOrder];
    for (int32_t j = 0; j < basis.order; ++j) {
        int32_t at = j;
        // Insertion sort by descending magnitude; the strict comparison keeps equal values in
        // index order. Values 0.1, 0.6, 0.3 rank as 1, 2, 0.
        while (at > 0 && std::fabs(values[rank[at - 1]]) < std::fabs(values[j])) {
            rank[at] = rank[at - 1];
            --at;
        }
        rank[at] = j;
    }
    const int32_t used = basis.order < ElementSource::kMaxSources ? basis.order : ElementSource::kMaxSources;
    double sum = 0.0;
    for (int32_t t = 0; t < used; ++t) {
        // Dividing by this sum makes the kept weights add up to 1 even when an order above the
        // source limit leaves some control points out. A zero sum yields zero weights instead of a
        // division by zero.
        sum += values[rank[t]];
    }
    point = ElementSource{};
    for (int32_t t = 0; t < ElementSource::kMaxSources; ++t) {
        point.indices[t] = -1;
    }
    vertex = point;
    for (int32_t t = 0; t < used; ++t) {
        // Wraps the same way as controlPoints, so the attribute sources are the vertices whose
        // positions shaped the sample.
        const int64_t v = basis.firstVertex + (first + rank[t]) % basis.vertexCount;
        const float w = sum == 0.0 ? 0.0f : static_cast<float>(values[rank[t]] / sum);
        vertex.indices[t] = v;
        vertex.weights[t] = w;
        point.indices[t] = src.vertexPoint.get(v, 0);
        point.weights[t] = w;
    }
    point.count = used;
    vertex.count = used;
}

void planCurve(const Detail& src, const Basis& basis, const ControlPoints& cps, const ParameterList& params,
               bool closed, ConversionPlan& plan) {
    // Recorded before the samples are appended, while the size of vertexPoints is still the index
    // of this primitive's first vertex.
    plan.primitives.push_back(
        {static_cast<int64_t>(plan.vertexPoints.size()), static_cast<int32_t>(params.size()), closed});
    ElementSource point;
    ElementSource vertex;
    for (const double u : params) {
        sampleSources(src, basis, cps, u, point, vertex);
        // The position comes from evaluating the curve, not from blending the sources, which may
        // cover just part of the control points.
        plan.vertexPoints.push_back(addPoint(plan, evaluate(basis, cps, u), point));
        plan.vertexSources.push_back(vertex);
    }
}

// A polygon, or a curve that cannot be evaluated, over its own vertices;
// a vertex whose point was dropped gets a point of its own.
void planPolygon(const Detail& src, int64_t p, ConversionPlan& plan) {
    const PrimitiveInfo info = src.primitiveInfo(p);
    plan.primitives.push_back(
        {static_cast<int64_t>(plan.vertexPoints.size()), info.vertexCount, info.closed});
    const Attribute* P = src.P();
    for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
        const int64_t q = src.vertexPoint.get(v, 0);
        int64_t point = plan.pointMap[static_cast<std::size_t>(q)];
        // The map entry stays -1, so two vertices on the same dropped point receive two separate
        // points.
        if (point < 0) {
            const math::Vec3d position =
                P ? math::Vec3d{P->getAsDouble(q, 0), P->getAsDouble(q, 1), P->getAsDouble(q, 2)}
                  : math::Vec3d{};
            point = addPoint(plan, position, copyOf(q));
        }
        plan.vertexPoints.push_back(point);
        plan.vertexSources.push_back(copyOf(v));
    }
}

}  // namespace

void planConversion(const Detail& src, const ParameterSource& source, bool closeFlag, ConversionPlan& plan) {
    retainPoints(src, plan);
    const int64_t prims = src.primitiveCount();
    plan.primitives.reserve(static_cast<std::size_t>(prims));
    Basis basis;
    ControlPoints cps;
    ParameterList params;
    for (int64_t p = 0; p < prims; ++p) {
        // Either branch adds exactly one primitive, so result primitive p always corresponds to
        // source primitive p.
        if (!basisOf(src, p, basis)) {
            planPolygon(src, p, plan);
            continue;
        }
        controlPoints(src, basis, cps);
        source(basis, cps, params);
        bool closed = basis.closed;
        // The end parameter becomes an explicit last sample in place of the closing edge: 8
        // samples turn into 9 vertices of an open polygon. Without samples there is nothing to
        // end, and the flag stays as it was.
        if (closed && closeFlag && !params.empty()) {
            params.push_back(basis.knots[static_cast<std::size_t>(basis.count)]);
            closed = false;
        }
        planCurve(src, basis, cps, params, closed, plan);
    }
}

}  // namespace zv::geo::curve
