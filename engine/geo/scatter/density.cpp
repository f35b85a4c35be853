/*
 * Turns the size and density of a primitive into a weight, the weight into a point count, and a
 * placed point back into the density around it. primitiveWeight measures the gathered vertices and
 * folds in the densities and the area attribute; weighPrimitives stores that per slot, and
 * countPoints scales it to the mean of a Poisson draw. Nothing is kept between calls, and a draw
 * comes from the primitive's own stream, so slots can run in parallel in whatever order.
 * densityAtPoint comes later, as its per-primitive mode reads the finished point ranges.
 */
#include "geo/scatter/density.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geo/scatter/parallel_steps.h"

namespace zv::geo::scatter {

namespace {

constexpr double kDensityInf = std::numeric_limits<double>::infinity();
constexpr double kGaussNodes[3] = {0.1127016653792583, 0.5, 0.8872983346207417};
constexpr double kGaussWeights[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};

double curveLength(int32_t n, const math::Vec3d* p) {
    double length = 0;
    for (int32_t k = 0; k + 1 < n; ++k) {
        length += math::length(p[k + 1] - p[k]);
    }
    return length;
}

// Sums the Newell normal over the edges, the modulo closing the loop. For vertices that aren't in
// one plane this is the area projected along that normal, which can be smaller than the triangle
// sum of weightedMeasure.
double newellArea(int32_t n, const math::Vec3d* p) {
    math::Vec3d N;
    for (int32_t k = 0; k < n; ++k) {
        const math::Vec3d& a = p[k];
        const math::Vec3d& b = p[(k + 1) % n];
        N.x += (a.y - b.y) * (a.z + b.z);
        N.y += (a.z - b.z) * (a.x + b.x);
        N.z += (a.x - b.x) * (a.y + b.y);
    }
    return 0.5 * math::length(N);
}

// Null weights count as 1, which lets weightedMeasure give the plain measure by the same sums.
double valueAt(const double* w, int32_t k) {
    return w ? w[k] : 1.0;
}

}  // namespace

void vertexDensities(const DensitySource& source, const Detail& detail, const PrimRecord& prim, double* d) {
    for (int32_t k = 0; k < prim.vertexCount; ++k) {
        const int64_t vertex = prim.firstVertex + k;
        int64_t e = 0;
        switch (source.owner) {
            case AttributeOwner::Point:
                e = detail.vertexPoint.get(vertex, 0);
                break;
            case AttributeOwner::Vertex:
                e = vertex;
                break;
            case AttributeOwner::Primitive:
                e = prim.prim;
                break;
            case AttributeOwner::Detail:
                break;
        }
        const double value = source.attribute->getAsDouble(e, 0);
        d[k] = value > 0 ? value : 0.0;
    }
}

double primitiveMeasure(PrimShape shape, int32_t n, const math::Vec3d* p) {
    return shape == PrimShape::Curve ? curveLength(n, p) : newellArea(n, p);
}

double weightedMeasure(PrimShape shape, int32_t n, const math::Vec3d* p, const double* w) {
    switch (shape) {
        case PrimShape::Triangle:
            // A linear weight integrates to area times mean: area 2 with weights 1, 2 and 3 gives
            // 4.
            return 0.5 * math::length(math::cross(p[1] - p[0], p[2] - p[0])) *
                   ((valueAt(w, 0) + valueAt(w, 1) + valueAt(w, 2)) / 3);
        case PrimShape::Quad: {
            double sum = 0;
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j) {
                    const double u = kGaussNodes[i];
                    const double v = kGaussNodes[j];
                    const double J = math::length(math::cross(quadTangentU(p, v), quadTangentV(p, u)));
                    double q[4];
                    vertexWeights(PrimShape::Quad, 4, q, u, v);
                    double value = 0;
                    for (int k = 0; k < 4; ++k) {
                        value += q[k] * valueAt(w, k);
                    }
                    sum += kGaussWeights[i] * kGaussWeights[j] * J * value;
                }
            }
            return sum;
        }
        case PrimShape::Polygon: {
            // Splits the polygon into a fan around the mean of its vertices, where the weight is
            // the mean of the vertex weights. buildShapeTable cuts the same fan, so points are
            // shared out over the areas measured here.
            math::Vec3d c;
            double m = 0;
            for (int32_t k = 0; k < n; ++k) {
                c += p[k];
                m += valueAt(w, k);
            }
            c = c / static_cast<double>(n);
            m /= n;
            double sum = 0;
            for (int32_t k = 0; k < n; ++k) {
                const int32_t next = (k + 1) % n;
                sum += 0.5 * math::length(math::cross(p[k] - c, p[next] - c)) *
                       ((valueAt(w, k) + valueAt(w, next) + m) / 3);
            }
            return sum;
        }
        case PrimShape::Curve: {
            double sum = 0;
            for (int32_t k = 0; k + 1 < n; ++k) {
                sum += math::length(p[k + 1] - p[k]) * ((valueAt(w, k) + valueAt(w, k + 1)) / 2);
            }
            return sum;
        }
    }
    return 0;
}

double primitiveWeight(const PrimContext& context, const PrimRecord& prim) {
    const int32_t n = prim.vertexCount;
    VertexBuffer<math::Vec3d> p(n);
    context.surface->gather(prim, p.data());
    const double M0 = weightedMeasure(prim.shape, n, p.data(), nullptr);
    const double A = primitiveMeasure(prim.shape, n, p.data());
    double W = 0;
    if (context.density.attribute) {
        VertexBuffer<double> d(n);
        vertexDensities(context.density, *context.surface->detail, prim, d.data());
        double dmin = d[0];
        double dmax = d[0];
        double dsum = 0;
        for (int32_t k = 0; k < n; ++k) {
            dmin = std::min(dmin, d[k]);
            dmax = std::max(dmax, d[k]);
            dsum += d[k];
        }
        if (!(dmax > dmin)) {
            W = dmax * A;
        } else if (M0 > 0) {
            // A / M0 swaps the area found by quadrature for A and leaves the mean density alone,
            // in line with the uniform case above: an integral of 8 over M0 = 4 has mean 2, and A
            // = 3 gives W = 6. When M0 is 0, W keeps its 0.
            W = weightedMeasure(prim.shape, n, p.data(), d.data()) * A / M0;
        }
        if (context.area) {
            const double a = context.area->getAsDouble(prim.prim, 0);
            // The area attribute replaces the measured size but keeps the mean density: W = 6 on A
            // = 2 with a = 10 gives 30. Without a size there is no W / A, so the plain mean of the
            // vertex densities is used.
            W = (a > 0 ? a : 0.0) * (A > 0 ? W / A : dsum / n);
        }
    } else if (context.area) {
        const double a = context.area->getAsDouble(prim.prim, 0);
        W = a > 0 ? a : 0.0;
    } else {
        W = A;
    }
    return std::isfinite(W) ? W : 0.0;
}

PrimStream primitiveStream(const PrimContext& context, const PrimRecord& prim, uint64_t salt) {
    // Without a seed attribute the seed is the source primitive number, not the slot, so selecting
    // other primitives leaves this one's draws alone. Primitives with equal primSeed values get
    // equal draws.
    const double seed =
        context.primSeed ? context.primSeed->getAsDouble(prim.prim, 0) : static_cast<double>(prim.prim);
    return PrimStream(primitiveKey(seed), context.seedWord, salt);
}

void weighPrimitives(const PrimContext& context, int64_t slotCount, double* weights, const CookStop& stop) {
    parallelForSteps(slotCount, 16, stop, [&](int64_t s) {
        const PrimRecord prim = context.surface->record(s);
        weights[s] = primitiveWeight(context, prim);
        return prim.vertexCount;
    });
}

double poissonCount(double lambda, PrimStream& stream) {
    // Multiplies uniform draws until the product is no longer above exp(-lambda). For lambda = 1
    // the limit is about 0.368: draws of 0.9, 0.5 and 0.6 give 0.9, 0.45 and 0.27, so the count is
    // 2. The number of draws grows with lambda, hence the other method for large means.
    if (lambda < 30) {
        const double L = std::exp(-lambda);
        double count = 0;
        double t = stream.next();
        while (t > L) {
            count += 1;
            t *= stream.next();
        }
        return count;
    }
    const double slam = std::sqrt(lambda);
    const double loglam = std::log(lambda);
    const double b = 0.931 + 2.53 * slam;
    const double a = -0.059 + 0.02483 * b;
    const double invalpha = 1.1239 + 1.1328 / (b - 3.4);
    const double vr = 0.9277 - 3.6224 / (b - 2);
    for (;;) {
        const double U = stream.next() - 0.5;
        const double V = stream.next();
        const double us = 0.5 - std::fabs(U);
        // us is the distance of U from the ends of its interval. At U = -0.5 it is 0 and k becomes
        // minus infinity, which the k < 0 test rejects before the logarithms are reached.
        const double k = std::floor((2 * a / us + b) * U + lambda + 0.43);
        if (us >= 0.07 && V <= vr) {
            return k;
        }
        if (k < 0 || (us < 0.013 && V > us)) {
            continue;
        }
        int sign = 0;
        // Compared as logarithms, since the factorial of a large k would overflow a double.
        // lgamma_r returns the sign through its argument, where plain lgamma may write the global
        // signgam, a data race between the threads of countPoints.
        if (std::log(V) + std::log(invalpha) - std::log(a / (us * us) + b) <=
            -lambda + k * loglam - lgamma_r(k + 1, &sign)) {
            return k;
        }
    }
}

void countPoints(const PrimContext& context, const Attribute* countAttribute, double densityScale,
                 int64_t slotCount, double* counts, const CookStop& stop) {
    parallelForSteps(slotCount, 64, stop, [&](int64_t s) -> int64_t {
        const PrimRecord prim = context.surface->record(s);
        if (countAttribute) {
            const double c = countAttribute->getAsDouble(prim.prim, 0);
            // Negative, NaN and infinite values give 0, and fractions are cut: 3.9 gives 3. The
            // cap lies below 2^53, so the count is still an exact whole number.
            counts[s] = c > 0 && std::isfinite(c) ? std::trunc(std::min(c, 1e15)) : 0.0;
            return 1;
        }
        const double lambda = primitiveWeight(context, prim) * densityScale;
        if (!(lambda > 0)) {
            counts[s] = 0;
            return prim.vertexCount;
        }
        PrimStream stream = primitiveStream(context, prim, kCountSalt);
        counts[s] = poissonCount(lambda, stream);
        return prim.vertexCount;
    });
}

double densityAtPoint(const DensityContext& context, int32_t slot, bool inTextureSpace, double u, double v) {
    const InputSurface& surface = *context.surface;
    const PrimRecord prim = surface.record(slot);
    const int32_t n = prim.vertexCount;
    if (context.mode == kByDensity) {
        const double scale = context.forcedTotal ? context.forcedDensity : context.densityScale;
        if (!context.density.attribute) {
            return scale;
        }
        VertexBuffer<double> w(n);
        VertexBuffer<double> d(n);
        vertexWeights(prim.shape, n, w.data(), u, v);
        vertexDensities(context.density, *surface.detail, prim, d.data());
        double sum = 0;
        for (int32_t k = 0; k < n; ++k) {
            sum += w[k] * d[k];
        }
        return scale * sum;
    }
    VertexBuffer<math::Vec3d> p(n);
    if (context.mode == kCountPerPrimitive) {
        surface.gather(prim, p.data());
        const double A = primitiveMeasure(prim.shape, n, p.data());
        if (!(A > 0)) {
            return kDensityInf;
        }
        const PointRange* end = context.ranges + context.rangeCount;
        // The binary search needs the ranges sorted by slot; a slot that isn't found has no
        // points. r[1] of the last range is the terminator, which must follow the rangeCount
        // entries.
        const PointRange* r = std::lower_bound(context.ranges, end, slot,
                                               [](const PointRange& e, int32_t s) { return e.slot < s; });
        const double count = r != end && r->slot == slot ? static_cast<double>(r[1].first - r->first) : 0.0;
        return count / A;
    }
    if (inTextureSpace) {
        return context.densityScale;
    }
    // densityScale is per unit of texture area here, and T / S converts it to area in "P": 100
    // with T = 0.5 and S = 2 gives 25. T has to be taken first, because gatherPoints overwrites p.
    surface.gather(prim, p.data());
    const double T = primitiveMeasure(prim.shape, n, p.data());
    surface.gatherPoints(prim, p.data());
    const double S = primitiveMeasure(prim.shape, n, p.data());
    return S > 0 ? context.densityScale * T / S : kDensityInf;
}

}  // namespace zv::geo::scatter
