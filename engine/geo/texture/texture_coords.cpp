/*
 * Computes raw texture coordinates, before any scale, offset or rotation. projectPosition maps one
 * position through a frame and touches no shared state, while primitiveCoordinates picks a
 * per-primitive generator that writes through store, which also marks the element as touched.
 * Curve generators first fill the scratch parameters and write only if that succeeds. The seam fix
 * reads u back from the coordinate buffer, so it has to come after the values are written.
 */
#include "geo/texture/texture_coords.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geo/curve/basis_of.h"

namespace zv::geo::texture {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;

int64_t elementOf(const GeneratorContext& c, int64_t vertex) {
    return c.vertexClass ? vertex : c.detail->vertexPoint.get(vertex, 0);
}

const float* positionOf(const GeneratorContext& c, int64_t vertex) {
    return c.positions + 3 * c.detail->vertexPoint.get(vertex, 0);
}

void store(const GeneratorContext& c, int64_t vertex, double u, double v, double w) {
    const int64_t e = elementOf(c, vertex);
    c.coords[3 * e] = static_cast<float>(u);
    c.coords[3 * e + 1] = static_cast<float>(v);
    c.coords[3 * e + 2] = static_cast<float>(w);
    c.touched[e] = 1;
}

double distance(const float* a, const float* b) {
    const double dx = static_cast<double>(a[0]) - b[0];
    const double dy = static_cast<double>(a[1]) - b[1];
    const double dz = static_cast<double>(a[2]) - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Rotates the polygon so that its normal, summed edge by edge, points along negative w; the
// corners of a flat polygon then share one w, and u and v keep true lengths. A counter-clockwise
// unit square in the xy plane has normal (0, 0, 2), giving a1 = 0 and a2 = pi, so u = -x and v =
// y.
void face(const GeneratorContext& c, const PrimitiveInfo& info) {
    double nx = 0;
    double ny = 0;
    double nz = 0;
    for (int32_t j = 0; j < info.vertexCount; ++j) {
        const float* a = positionOf(c, info.start + j);
        const float* b = positionOf(c, info.start + (j + 1) % info.vertexCount);
        nx += (static_cast<double>(a[1]) - b[1]) * (static_cast<double>(a[2]) + b[2]);
        ny += (static_cast<double>(a[2]) - b[2]) * (static_cast<double>(a[0]) + b[0]);
        nz += (static_cast<double>(a[0]) - b[0]) * (static_cast<double>(a[1]) + b[1]);
    }
    // atan keeps a1 within a quarter turn of zero, which leaves the sign of nz for a2 to absorb.
    // With nz = 0 the other branch avoids the division and picks the side that makes x positive
    // when ny is not 0.
    const double a1 = nz != 0 ? std::atan(ny / nz) : (ny < 0 ? kHalfPi : (ny > 0 ? -kHalfPi : 0.0));
    const double s1 = std::sin(a1);
    const double c1 = std::cos(a1);
    const double x = -(s1 * ny + c1 * nz);
    // A polygon without area has a zero normal, and x is then -0, for which atan2(0, -0) would
    // return pi and flip u and w. The explicit 0 keeps the positions as they are.
    const double a2 = x == 0 && nx == 0 ? 0.0 : std::atan2(nx, x);
    const double s2 = std::sin(a2);
    const double c2 = std::cos(a2);
    for (int32_t j = 0; j < info.vertexCount; ++j) {
        const float* p = positionOf(c, info.start + j);
        const double t = s1 * p[1] + c1 * p[2];
        store(c, info.start + j, c2 * p[0] + s2 * t, c1 * p[1] - s1 * p[2], c2 * t - s2 * p[0]);
    }
}

// Span lengths of a curve for the arc-length parameterisation; false when a
// NURBS curve has no span.
bool curveLengths(const GeneratorContext& c, int64_t prim, const PrimitiveInfo& info, CurveScratch& s,
                  double& total) {
    const curve::Basis& b = s.basis;
    const int order = b.order;
    total = 0;
    s.lengths.clear();
    const auto at = [&](int64_t j) {
        return positionOf(c, info.start + j);
    };
    if (b.kind == 1) {
        const int64_t spans = b.count - (order - 1);
        if (spans <= 0) {
            return false;
        }
        s.lengths.assign(static_cast<size_t>(spans), 0.0);
        const int64_t vc = b.vertexCount;
        for (int64_t j = 1; j <= b.count - 1; ++j) {
            const double e = distance(at(j % vc), at((j - 1) % vc));
            // Each control polygon edge is split equally over order - 1 spans, and shares that
            // fall outside the curve go to the end spans, so no length is lost. Order 4 and count
            // 5 make 2 spans: edge 1 goes wholly to span 0, edge 2 gives 2/3 to span 0 and 1/3 to
            // span 1.
            for (int i = 0; i <= order - 2; ++i) {
                const int64_t k = std::clamp<int64_t>(j - order + 1 + i, 0, spans - 1);
                s.lengths[static_cast<size_t>(k)] += e / (order - 1);
            }
            total += e;
        }
        return true;
    }
    const int64_t segments = c.detail->primKnotCount.get(prim, 0) - 1;
    const int degree = order - 1;
    const int64_t count = info.vertexCount;
    // Neighbouring segments share an end vertex, and the modulo joins the last edge to the first
    // vertex. Degree 3 with 4 open vertices gives 4 / 3 = 1 segment; 6 closed ones give 2, the
    // second ending at vertex 0. Degree 0 stops the loop before its division.
    for (int64_t seg = 0; degree > 0 && seg < count / degree; ++seg) {
        double length = 0;
        for (int64_t k = seg * degree; k < seg * degree + degree; ++k) {
            length += distance(at((k + 1) % count), at(k % count));
        }
        if (seg < segments) {
            s.lengths.push_back(length);
        }
        total += length;
    }
    s.lengths.resize(static_cast<size_t>(std::max<int64_t>(segments, 0)), 0.0);
    return true;
}

// Parameters of a curve primitive's vertices over its knots; false when
// nothing is to be written.
bool curveParameters(const GeneratorContext& c, int64_t prim, const PrimitiveInfo& info, CurveScratch& s) {
    const int64_t count = info.vertexCount;
    if (count <= 0 || !curve::basisOf(*c.detail, prim, s.basis)) {
        return false;
    }
    const curve::Basis& b = s.basis;
    const auto& knots = b.knots;
    // These bound the parameters. The clamp further down needs t0 <= t1, so the knots must not
    // decrease.
    const double t0 = knots[static_cast<size_t>(b.order - 1)];
    const double t1 = knots[static_cast<size_t>(b.count)];
    if (c.type == kUniformSpline) {
        for (int64_t j = 0; j < count; ++j) {
            s.params[static_cast<size_t>(j)] = count == 1 ? t0 : t0 + j * (t1 - t0) / (count - 1);
        }
        return true;
    }
    // Averages the order - 1 knots that follow knot j, the Greville abscissa. Order 4 on knots 0 0
    // 0 0 1 2 2 2 2 puts vertex 1 at (0 + 0 + 1) / 3 = 1/3 and vertex 2 at (0 + 1 + 2) / 3 = 1.
    // Knots past the end count as t1.
    if (c.type == kAverageSpline) {
        for (int64_t j = 0; j < count; ++j) {
            double sum = 0;
            for (int i = 1; i <= b.order - 1; ++i) {
                const size_t k = static_cast<size_t>(j + i);
                sum += k < knots.size() ? knots[k] : t1;
            }
            s.params[static_cast<size_t>(j)] = std::clamp(b.order > 1 ? sum / (b.order - 1) : t0, t0, t1);
        }
        return true;
    }
    double total = 0;
    if (!curveLengths(c, prim, info, s, total)) {
        return false;
    }
    const int64_t m = static_cast<int64_t>(s.lengths.size());
    for (int64_t j = 0; j < count; ++j) {
        double t = t0;
        if (m > 0) {
            // x is the vertex's place counted in spans. Three vertices over spans of length 1 and
            // 3 have x = 0, 1, 2, so they cover lengths 0, 1 and 4 out of 4 and get 0, 0.25 and 1
            // on a 0 to 1 range. The last x equals m, hence the cap of k at m - 1.
            const double x = count < 2 ? 0.0 : static_cast<double>(j) * m / (count - 1);
            if (total > 0) {
                const int64_t k = std::min<int64_t>(static_cast<int64_t>(std::floor(x)), m - 1);
                double length = (x - k) * s.lengths[static_cast<size_t>(k)];
                for (int64_t i = 0; i < k; ++i) {
                    length += s.lengths[static_cast<size_t>(i)];
                }
                t = t0 + (t1 - t0) * length / total;
            } else {
                // Coincident vertices have no length to divide by, so the parameters are spaced
                // evenly.
                t = t0 + (t1 - t0) * x / m;
            }
        }
        s.params[static_cast<size_t>(j)] = t;
    }
    // Pins the open end exactly, free of rounding in the sums above.
    if (!b.closed) {
        s.params[static_cast<size_t>(count - 1)] = t1;
    }
    return true;
}

// Parameters of an open polygon's vertices; false for a closed one.
bool polygonParameters(const GeneratorContext& c, const PrimitiveInfo& info, CurveScratch& s) {
    if (info.closed) {
        return false;
    }
    const int64_t count = info.vertexCount;
    // The parameters come in zeroed: a lone vertex keeps 0, and the running sum below starts from
    // entry 0.
    if (count < 2) {
        return true;
    }
    if (c.type == kArcLengthSpline) {
        for (int64_t j = 1; j < count; ++j) {
            s.params[static_cast<size_t>(j)] =
                s.params[static_cast<size_t>(j - 1)] +
                distance(positionOf(c, info.start + j), positionOf(c, info.start + j - 1));
        }
        const double total = s.params[static_cast<size_t>(count - 1)];
        if (total > 0) {
            for (double& t : s.params) {
                t /= total;
            }
        }
        return true;
    }
    for (int64_t j = 0; j < count; ++j) {
        s.params[static_cast<size_t>(j)] = static_cast<double>(j) / (count - 1);
    }
    return true;
}

void curveCoordinates(const GeneratorContext& c, int64_t prim, const PrimitiveInfo& info, CurveScratch& s) {
    s.params.assign(static_cast<size_t>(std::max(info.vertexCount, 0)), 0.0);
    const bool curve = c.detail->hasCurveData() && c.detail->primitiveKind(prim) != 0;
    if (!(curve ? curveParameters(c, prim, info, s) : polygonParameters(c, info, s))) {
        return;
    }
    for (int32_t j = 0; j < info.vertexCount; ++j) {
        store(c, info.start + j, static_cast<float>(s.params[static_cast<size_t>(j)]), 0, 0);
    }
}

}  // namespace

ProjectionFrame ProjectionFrame::fromBounds(int type, int axis, const std::array<float, 3>& min,
                                            const std::array<float, 3>& max) {
    ProjectionFrame f;
    f.type = type;
    f.axis = axis;
    f.min = min;
    f.max = max;
    for (int k = 0; k < 3; ++k) {
        f.centre[static_cast<size_t>(k)] = (min[static_cast<size_t>(k)] + max[static_cast<size_t>(k)]) * 0.5f;
        f.size[static_cast<size_t>(k)] = max[static_cast<size_t>(k)] - min[static_cast<size_t>(k)];
    }
    return f;
}

std::array<float, 3> projectPosition(const ProjectionFrame& frame, const float* p) {
    const int a = frame.axis;
    const int i1 = (a + 1) % 3;
    const int i2 = (a + 2) % 3;
    const auto& min = frame.min;
    const auto& size = frame.size;
    const auto& centre = frame.centre;
    const auto f = [&](int k) {
        return size[static_cast<size_t>(k)] > 0
                   ? (p[k] - min[static_cast<size_t>(k)]) / size[static_cast<size_t>(k)]
                   : 0.0f;
    };
    if (frame.type == kOrthographic) {
        const int ku = a == 0 ? 2 : 0;
        const int kv = a == 1 ? 2 : 1;
        return {f(ku), f(kv), f(a)};
    }
    if (frame.type == kPolar) {
        const float d[3] = {p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]};
        const double r2 = static_cast<double>(d[0]) * d[0] + static_cast<double>(d[1]) * d[1] +
                          static_cast<double>(d[2]) * d[2];
        const double r = std::sqrt(r2);
        // u is the angle round the axis and v the elevation, both from 0 to 1; w is the plain
        // distance from the centre. About the y axis an offset of (0, 0, 1) gives atan2(1, -0) =
        // pi / 2, so u = 0.75 and v = 0.5. The clamp keeps a ratio rounded past 1 from turning
        // asin into NaN.
        const double u = std::atan2(static_cast<double>(d[i1]), -static_cast<double>(d[i2])) / kTwoPi + 0.5;
        const double v = r2 > 0 ? std::asin(std::clamp(d[a] / r, -1.0, 1.0)) / kPi + 0.5 : 0.5;
        return {static_cast<float>(u), static_cast<float>(v), static_cast<float>(r)};
    }
    if (frame.type == kCylindrical) {
        const double y = p[i1] - centre[static_cast<size_t>(i1)];
        const double x = p[i2] - centre[static_cast<size_t>(i2)];
        // atan2 spans -pi to pi, so a quarter turn backwards comes out as -0.25 and is wrapped to
        // 0.75.
        double u = std::atan2(y, x) / kTwoPi;
        if (u < 0) {
            u += 1;
        }
        return {static_cast<float>(u), f(a), static_cast<float>(std::sqrt(x * x + y * y))};
    }
    return {0, 0, 0};
}

void primitiveCoordinates(const GeneratorContext& context, int64_t prim, CurveScratch& scratch) {
    const PrimitiveInfo info = context.detail->primitiveInfo(prim);
    if (context.type == kRowsColumns) {
        for (int32_t j = 0; j < info.vertexCount; ++j) {
            store(context, info.start + j,
                  info.vertexCount == 1 ? 0.0 : static_cast<double>(j) / (info.vertexCount - 1), 0.5, 0);
        }
    } else if (context.type == kFace) {
        if (info.vertexCount >= 1) {
            face(context, info);
        }
    } else if (context.type == kUniformSpline || context.type == kAverageSpline ||
               context.type == kArcLengthSpline) {
        curveCoordinates(context, prim, info, scratch);
    }
    if (context.fixSeams) {
        fixSeams(context, prim);
    }
}

void fixSeams(const GeneratorContext& context, int64_t prim) {
    const PrimitiveInfo info = context.detail->primitiveInfo(prim);
    float largest = -std::numeric_limits<float>::infinity();
    for (int32_t j = 0; j < info.vertexCount; ++j) {
        largest = std::max(largest, context.coords[3 * elementOf(context, info.start + j)]);
    }
    for (int32_t j = 0; j < info.vertexCount; ++j) {
        const int64_t e = elementOf(context, info.start + j);
        if (largest - context.coords[3 * e] > 0.5f) {
            context.coords[3 * e] += 1;
            context.touched[e] = 1;
        }
    }
}

}  // namespace zv::geo::texture
