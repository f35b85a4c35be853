/*
 * Converts between primitive coordinates (u, v), vertex weights, positions and normals.
 * vertexWeights defines what u and v mean for a shape, and positionAt and surfaceNormal build on
 * its weights. The way back takes two steps: closestOnPrimitive finds the nearest piece of the
 * shape and the weights within it, then closestToUV turns that hit into (u, v). Both directions
 * must keep the same layout, so a change to one calls for the matching change in the other.
 */
#include "geo/scatter/prim_eval.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/math/closest.h"

namespace zv::geo::scatter {

namespace {

constexpr double kEvalInf = std::numeric_limits<double>::infinity();

double clamp01(double x) {
    return x < 0 ? 0.0 : (x > 1 ? 1.0 : x);
}

// The hub of a polygon's triangle fan. vertexWeights reaches the same point at v = 1 by giving
// each vertex 1 / n, so the two must stay in step.
math::Vec3d mean(const math::Vec3d* p, int32_t n) {
    math::Vec3d c;
    for (int32_t k = 0; k < n; ++k) {
        c += p[k];
    }
    return c / static_cast<double>(n);
}

math::Vec3d bilinear(const math::Vec3d* p, double u, double v) {
    return p[0] * ((1 - u) * (1 - v)) + p[1] * ((1 - u) * v) + p[2] * (u * v) + p[3] * (u * (1 - v));
}

double triangleDistance(const math::Vec3d& q, const math::Vec3d& a, const math::Vec3d& b,
                        const math::Vec3d& c, double w[3]) {
    math::closestOnTriangle(q, a, b, c, w[0], w[1], w[2]);
    return math::lengthSquared(a * w[0] + b * w[1] + c * w[2] - q);
}

}  // namespace

PrimShape shapeOf(bool closed, int32_t vertexCount) {
    if (!closed || vertexCount == 2) {
        return PrimShape::Curve;
    }
    if (vertexCount == 3) {
        return PrimShape::Triangle;
    }
    return vertexCount == 4 ? PrimShape::Quad : PrimShape::Polygon;
}

void vertexWeights(PrimShape shape, int32_t n, double* w, double u, double v) {
    switch (shape) {
        case PrimShape::Triangle: {
            // Coordinates past the diagonal u + v = 1 are mirrored back into the triangle: (0.8,
            // 0.6) becomes a = 0.4, b = 0.2 and the weights 0.4, 0.4, 0.2. On the diagonal both
            // forms agree.
            const bool fold = u + v > 1;
            const double a = fold ? 1 - v : u;
            const double b = fold ? 1 - u : v;
            w[0] = 1 - a - b;
            w[1] = a;
            w[2] = b;
            return;
        }
        case PrimShape::Quad:
            // Corners 0 to 3 sit at (u, v) = (0, 0), (0, 1), (1, 1) and (1, 0); bilinear and the
            // tangents rely on the same layout.
            w[0] = (1 - u) * (1 - v);
            w[1] = (1 - u) * v;
            w[2] = u * v;
            w[3] = u * (1 - v);
            return;
        case PrimShape::Polygon: {
            // u runs around the rim and v from the rim to the mean. With n = 5, u = 0.5, v = 0.2
            // this is edge 2 at t = 0.5: 0.04 for every vertex, plus 0.4 for vertices 2 and 3. At
            // u = 1 the cap keeps j on the last edge, and t = 1 wraps to vertex 0.
            const double x = clamp01(u) * n;
            const int32_t j = std::min(static_cast<int32_t>(x), n - 1);
            const double t = x - j;
            std::fill(w, w + n, v / n);
            w[j] += (1 - t) * (1 - v);
            w[(j + 1) % n] += t * (1 - v);
            return;
        }
        case PrimShape::Curve: {
            // With n = 4, u = 0.5 gives x = 1.5, the middle of segment 1. Capping j at n - 2 lets
            // u = 1 land on the last vertex with t = 1 instead of running past it.
            const double x = clamp01(u) * (n - 1);
            const int32_t j = std::min(static_cast<int32_t>(x), n - 2);
            const double t = x - j;
            std::fill(w, w + n, 0.0);
            w[j] = 1 - t;
            w[j + 1] = t;
            return;
        }
    }
}

math::Vec3d positionAt(const double* weights, const math::Vec3d* points, int32_t n) {
    math::Vec3d p;
    for (int32_t j = 0; j < n; ++j) {
        p += points[j] * weights[j];
    }
    return p;
}

math::Vec3d quadTangentU(const math::Vec3d* p, double v) {
    return (p[3] - p[0]) * (1 - v) + (p[2] - p[1]) * v;
}

math::Vec3d quadTangentV(const math::Vec3d* p, double u) {
    return (p[1] - p[0]) * (1 - u) + (p[2] - p[3]) * u;
}

math::Vec3d surfaceNormal(const NormalSource& source, const PrimRecord& prim, const math::Vec3d* p,
                          const math::Vec3d* geometricNormal, double u, double v) {
    if (prim.shape == PrimShape::Curve) {
        return {};
    }
    const int32_t n = prim.vertexCount;
    if (source.N) {
        VertexBuffer<double> w(n);
        vertexWeights(prim.shape, n, w.data(), u, v);
        math::Vec3d N;
        for (int32_t j = 0; j < n; ++j) {
            const int64_t vertex = prim.firstVertex + j;
            const int64_t e = source.isVertex ? vertex : source.detail->vertexPoint.get(vertex, 0);
            N += math::Vec3d{source.N->getAsDouble(e, 0), source.N->getAsDouble(e, 1),
                             source.N->getAsDouble(e, 2)} *
                 w[j];
        }
        // Vertex normals can cancel out; the geometric normal below then takes over.
        const double l2 = math::lengthSquared(N);
        if (l2 > 0) {
            return N / std::sqrt(l2);
        }
    }
    math::Vec3d g;
    if (geometricNormal) {
        g = *geometricNormal;
    } else if (prim.shape == PrimShape::Triangle) {
        g = math::cross(p[1] - p[0], p[2] - p[0]);
    } else if (prim.shape == PrimShape::Quad) {
        g = math::cross(quadTangentU(p, clamp01(v)), quadTangentV(p, clamp01(u)));
    } else {
        const math::Vec3d c = mean(p, n);
        const int32_t j = std::min(n - 1, static_cast<int32_t>(clamp01(u) * n));
        g = math::cross(p[j] - c, p[(j + 1) % n] - c);
    }
    const double l2 = math::lengthSquared(g);
    return l2 > 0 ? g / std::sqrt(l2) : math::Vec3d{};
}

double closestOnPrimitive(int32_t n, PrimShape shape, const math::Vec3d* p, const math::Vec3d& q,
                          ClosestHit& hit) {
    double w[3];
    switch (shape) {
        case PrimShape::Triangle: {
            const double d = triangleDistance(q, p[0], p[1], p[2], w);
            // Negated so that NaN counts as no hit, just like an infinite distance; hit is then
            // left untouched.
            if (!(d < kEvalInf)) {
                return kEvalInf;
            }
            hit.sub = 0;
            std::copy(w, w + 3, hit.w);
            return d;
        }
        case PrimShape::Quad: {
            // The quad is split along the diagonal from corner 0 to corner 2. sub records which
            // half won, since closestToUV reads the weights differently for each; a tie stays with
            // the first.
            double best = triangleDistance(q, p[0], p[1], p[2], w);
            if (best < kEvalInf) {
                hit.sub = 0;
                std::copy(w, w + 3, hit.w);
            } else {
                best = kEvalInf;
            }
            const double d = triangleDistance(q, p[0], p[2], p[3], w);
            if (d < best) {
                best = d;
                hit.sub = 1;
                std::copy(w, w + 3, hit.w);
            }
            return best;
        }
        case PrimShape::Polygon: {
            const math::Vec3d c = mean(p, n);
            double best = kEvalInf;
            for (int32_t j = 0; j < n; ++j) {
                const double d = triangleDistance(q, c, p[j], p[(j + 1) % n], w);
                if (d < best) {
                    best = d;
                    hit.sub = j;
                    std::copy(w, w + 3, hit.w);
                }
            }
            return best;
        }
        case PrimShape::Curve: {
            double best = kEvalInf;
            for (int32_t j = 0; j + 1 < n; ++j) {
                const double t = math::closestOnSegment(q, p[j], p[j + 1]);
                const double d = math::lengthSquared(p[j] * (1 - t) + p[j + 1] * t - q);
                if (d < best) {
                    best = d;
                    hit.sub = j;
                    hit.w[0] = 1 - t;
                    hit.w[1] = t;
                    hit.w[2] = 0;
                }
            }
            return best;
        }
    }
    return kEvalInf;
}

UvNormal closestToUV(PrimShape shape, int32_t n, const ClosestHit& hit, const math::Vec3d* p,
                     const math::Vec3d& q) {
    UvNormal r;
    switch (shape) {
        case PrimShape::Triangle: {
            r.u = hit.w[1];
            r.v = hit.w[2];
            const double s = r.u + r.v;
            // Brings a sum above 1 back onto the diagonal, where vertexWeights does not fold it.
            if (s > 1) {
                r.u /= s;
                r.v /= s;
            }
            r.normal = math::cross(p[1] - p[0], p[2] - p[0]);
            return r;
        }
        case PrimShape::Quad: {
            // The first guess sums the corners' own u and v by weight: in half 0 only corner 2 has
            // u = 1, while corners 1 and 2 have v = 1. The halves are flat but the patch may be
            // curved, so Gauss-Newton steps then move (u, v) towards the patch point nearest q.
            double u = hit.sub == 0 ? hit.w[2] : hit.w[1] + hit.w[2];
            double v = hit.sub == 0 ? hit.w[1] + hit.w[2] : hit.w[1];
            for (int step = 0; step < 4; ++step) {
                const math::Vec3d bu = quadTangentU(p, v);
                const math::Vec3d bv = quadTangentV(p, u);
                const double a = math::dot(bu, bu);
                const double b = math::dot(bu, bv);
                const double c = math::dot(bv, bv);
                const double det = a * c - b * b;
                // Parallel or vanishing tangents leave no step to solve for, so the coordinates
                // reached so far stand.
                if (std::fabs(det) <= 1e-300) {
                    break;
                }
                const math::Vec3d res = bilinear(p, u, v) - q;
                const double gu = math::dot(bu, res);
                const double gv = math::dot(bv, res);
                u = clamp01(u + (b * gv - c * gu) / det);
                v = clamp01(v + (b * gu - a * gv) / det);
            }
            r.u = u;
            r.v = v;
            r.normal = math::cross(quadTangentU(p, v), quadTangentV(p, u));
            return r;
        }
        case PrimShape::Polygon: {
            const int32_t j = hit.sub;
            const math::Vec3d c = mean(p, n);
            // Undoes the polygon weights: with n = 5, sub 2 and weights 0.2, 0.4, 0.4, t is 0.5, u
            // is 0.5 and v is 0.2. At the mean itself s is 0 and u has no meaning, so t is simply
            // set to 0.
            const double s = hit.w[1] + hit.w[2];
            const double t = s > 0 ? hit.w[2] / s : 0.0;
            r.u = (j + t) / n;
            r.v = hit.w[0];
            r.normal = math::cross(p[j] - c, p[(j + 1) % n] - c);
            return r;
        }
        case PrimShape::Curve:
            // A hit implies a segment, so n - 1 is at least 1; v and the normal stay zero.
            r.u = (hit.sub + hit.w[1]) / (n - 1);
            return r;
    }
    return r;
}

int32_t nearestVertex(const double* weights, int32_t n) {
    int32_t best = 0;
    for (int32_t k = 1; k < n; ++k) {
        if (weights[k] > weights[best]) {
            best = k;
        }
    }
    return best;
}

}  // namespace zv::geo::scatter
