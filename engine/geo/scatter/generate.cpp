/*
 * Draws the slot, u and v of the points on each primitive, spread by area or length and then
 * thinned by density. generatePoints gives each chunk its own buffer, generateChunk walks its
 * share of the ranges, and generateRange builds the primitive's span table and draws candidates
 * until each point is accepted. The result doesn't depend on the chunk count, since a primitive's
 * draws come from its own stream and a range writes only its own indices. Triangles without a
 * density attribute take a shorter loop.
 */
#include "geo/scatter/generate.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/cook_stop_work.h"

namespace zv::geo::scatter {

namespace {

constexpr int kQuadTries = 256;
constexpr int kDensityTries = 999;

double quadJacobian(const math::Vec3d* p, double u, double v) {
    return math::length(math::cross(quadTangentU(p, v), quadTangentV(p, u)));
}

// The first running sum strictly above target, at most last.
int32_t pickSpan(const TrackedVector<double>& sums, double target, int32_t last) {
    // A span of zero size repeats the sum before it and is passed over: sums 1, 1, 3 with target 1
    // give index 2. The cap serves a target that reaches the total, where no sum is larger.
    const auto i = static_cast<int32_t>(std::upper_bound(sums.begin(), sums.end(), target) - sums.begin());
    return std::min(i, last);
}

struct Candidate {
    double u = 0;
    double v = 0;
};

Candidate drawCandidate(const PrimRecord& prim, const math::Vec3d* p, const TrackedVector<double>& table,
                        double jMax, PrimStream& stream) {
    const int32_t n = prim.vertexCount;
    Candidate c;
    switch (prim.shape) {
        case PrimShape::Triangle:
            c.u = stream.next();
            c.v = stream.next();
            // Folds the far half of the unit square back onto the triangle, which keeps the spread
            // even without drawing again: (0.8, 0.7) becomes (0.2, 0.3).
            if (c.u + c.v > 1) {
                c.u = 1 - c.u;
                c.v = 1 - c.v;
            }
            return c;
        case PrimShape::Quad:
            if (!(jMax > 0)) {
                c.u = stream.next();
                c.v = stream.next();
                return c;
            }
            // Accepts a place with probability J / jMax, so stretched parts of the quad get points
            // in proportion to their area. After kQuadTries the last candidate stands, which
            // bounds the loop.
            for (int tries = 0; tries < kQuadTries; ++tries) {
                c.u = stream.next();
                c.v = stream.next();
                const double r = stream.next();
                if (quadJacobian(p, c.u, c.v) >= r * jMax) {
                    break;
                }
            }
            return c;
        case PrimShape::Polygon: {
            // Picks an edge by the area of its fan triangle, or evenly when the total is 0, then a
            // place inside it. u packs the edge and the share along it, v takes the rest: n = 5, i
            // = 2, a = 0.3 and b = 0.1 give v = 0.6 and u = (2 + 0.25) / 5 = 0.45.
            const double r = stream.next();
            const double total = table.back();
            const int32_t i =
                total > 0 ? pickSpan(table, r * total, n - 1) : std::min(static_cast<int32_t>(r * n), n - 1);
            double a = stream.next();
            double b = stream.next();
            if (a + b > 1) {
                a = 1 - a;
                b = 1 - b;
            }
            c.v = 1 - a - b;
            const double t = a + b > 0 ? b / (a + b) : 0.0;
            c.u = (i + t) / n;
            return c;
        }
        case PrimShape::Curve: {
            // Segments of length 1 and 3 make the table 1, 4; r = 0.5 aims at 2 and picks the
            // second. With t = 0.5, u is 1.5 / 2 = 0.75.
            const double r = stream.next();
            const double total = table.back();
            const int32_t j = total > 0 ? pickSpan(table, r * total, n - 2)
                                        : std::min(static_cast<int32_t>(r * (n - 1)), n - 2);
            const double t = stream.next();
            c.u = (j + t) / (n - 1);
            return c;
        }
    }
    return c;
}

void buildShapeTable(const PrimRecord& prim, const math::Vec3d* p, TrackedVector<double>& table,
                     double& jMax) {
    const int32_t n = prim.vertexCount;
    table.clear();
    jMax = 0;
    if (prim.shape == PrimShape::Polygon) {
        math::Vec3d m;
        for (int32_t k = 0; k < n; ++k) {
            m += p[k];
        }
        m = m / static_cast<double>(n);
        double sum = 0;
        for (int32_t i = 0; i < n; ++i) {
            sum += 0.5 * math::length(math::cross(p[i] - m, p[(i + 1) % n] - m));
            table.push_back(sum);
        }
    } else if (prim.shape == PrimShape::Curve) {
        double sum = 0;
        for (int32_t i = 0; i + 1 < n; ++i) {
            sum += math::length(p[i + 1] - p[i]);
            table.push_back(sum);
        }
    } else if (prim.shape == PrimShape::Quad) {
        // Each tangent of the bilinear patch depends on one parameter only, so their cross product
        // is affine in u and v and its length is greatest at a corner. Four looks therefore bound
        // the rejection test in drawCandidate.
        for (double u : {0.0, 1.0}) {
            for (double v : {0.0, 1.0}) {
                jMax = std::max(jMax, quadJacobian(p, u, v));
            }
        }
    }
}

// a where mask is all ones, b where it is zero, without a branch: the fold
// of a triangle's draws is a coin toss that a branch mispredicts half the
// time.
double pick(uint64_t mask, double a, double b) {
    return std::bit_cast<double>((std::bit_cast<uint64_t>(a) & mask) | (std::bit_cast<uint64_t>(b) & ~mask));
}

// Point i, in the arrays or as a record with its position.
void store(const PointArrays& out, int64_t i, int32_t slot, float u, float v, const InputSurface& surface,
           const PrimRecord& prim) {
    if (out.placed) {
        out.placed[i] = {slot, u, v, outputPosition(surface, prim, u, v)};
        return;
    }
    out.prim[i] = slot;
    out.u[i] = u;
    out.v[i] = v;
}

// The stored coordinates of a triangle's point, never summing above 1.
void storedTriangleCoordinates(double u, double v, float& fu, float& fv) {
    fu = static_cast<float>(u);
    fv = static_cast<float>(v);
    // Rounding to float can lift the sum above 1, and trianglePosition would fold such a pair onto
    // another point. The sum is taken in double because a float sum could round back to 1 and hide
    // the excess.
    while (static_cast<double>(fu) + static_cast<double>(fv) > 1) {
        fv = std::nextafterf(fv, 0.0f);
    }
}

// A triangle without a density test: two draws per point, folded.
void generateTriangle(const InputSurface& surface, const PrimRecord& prim, const PointRange& range,
                      int32_t count, PrimStream& stream, const CookStop& stop, const PointArrays& out) {
    math::Vec3d corners[3];
    if (out.placed) {
        surface.gatherPoints(prim, corners);
    }
    for (int32_t q = 0; q < count; ++q) {
        checkStretch(stop, q);
        // Takes the same draws in the same order as drawCandidate, so a triangle with a uniform
        // density attribute gets the same points as one without. Change both together.
        const double drawnU = stream.next();
        const double drawnV = stream.next();
        const uint64_t fold = drawnU + drawnV > 1 ? ~uint64_t{0} : 0;
        float u = 0;
        float v = 0;
        storedTriangleCoordinates(pick(fold, 1 - drawnU, drawnU), pick(fold, 1 - drawnV, drawnV), u, v);
        const int64_t i = range.first + q;
        if (out.placed) {
            out.placed[i] = {range.slot, u, v, trianglePosition(corners, u, v)};
        } else {
            out.prim[i] = range.slot;
            out.u[i] = u;
            out.v[i] = v;
        }
    }
}

// Counts its steps: the primitive's vertices for the shape table, and for
// every point its draw, each density test and the placed position.
void generateRange(const GenerationInput& input, const PointRange& range, int32_t count,
                   TrackedVector<double>& table, const PointArrays& out, StopCounter& steps) {
    const InputSurface& surface = *input.primitives.surface;
    const PrimRecord prim = surface.record(range.slot);
    if (prim.shape == PrimShape::Triangle && !input.primitives.density.attribute) {
        PrimStream stream = primitiveStream(input.primitives, prim, kGenerationSalt);
        generateTriangle(surface, prim, range, count, stream, input.stop, out);
        steps.add(count);
        return;
    }
    const int32_t n = prim.vertexCount;
    VertexBuffer<math::Vec3d> p(n);
    surface.gather(prim, p.data());
    double jMax = 0;
    buildShapeTable(prim, p.data(), table, jMax);

    VertexBuffer<double> d(n);
    VertexBuffer<double> w(n);
    bool nonUniform = false;
    double dMax = 0;
    if (input.primitives.density.attribute) {
        vertexDensities(input.primitives.density, *surface.detail, prim, d.data());
        double dMin = d[0];
        dMax = d[0];
        for (int32_t k = 1; k < n; ++k) {
            dMin = std::min(dMin, d[k]);
            dMax = std::max(dMax, d[k]);
        }
        nonUniform = dMin < dMax;
    }

    steps.add(n);
    // The stream starts afresh here, so the points of a slot must lie in one range; a second range
    // would repeat the draws of the first.
    PrimStream stream = primitiveStream(input.primitives, prim, kGenerationSalt);
    const int64_t placing = out.placed ? 1 : 0;
    for (int32_t q = 0; q < count; ++q) {
        Candidate c = drawCandidate(prim, p.data(), table, jMax, stream);
        // Keeps a candidate with probability D / dMax: D = 2 under dMax = 3 passes two times in
        // three. Uniform densities skip the test and its draw. The thousandth test keeps its
        // candidate whatever D is.
        for (int tries = 0; nonUniform; ++tries) {
            steps.add(n);
            vertexWeights(prim.shape, n, w.data(), c.u, c.v);
            double D = 0;
            for (int32_t k = 0; k < n; ++k) {
                D += w[k] * d[k];
            }
            if (D >= stream.next() * dMax || tries >= kDensityTries) {
                break;
            }
            c = drawCandidate(prim, p.data(), table, jMax, stream);
        }
        float u = static_cast<float>(c.u);
        float v = static_cast<float>(c.v);
        if (prim.shape == PrimShape::Triangle) {
            storedTriangleCoordinates(c.u, c.v, u, v);
        }
        store(out, range.first + q, range.slot, u, v, surface, prim);
        steps.add(n * (1 + placing));
    }
}

}  // namespace

void generateChunk(const GenerationInput& input, int64_t c, TrackedVector<double>& buffer,
                   const PointArrays& out) {
    const int64_t R = input.rangeCount;
    const int64_t C = input.chunkCount;
    // Integer division cuts the ranges into neighbouring shares without gap or overlap: 10 ranges
    // in 4 chunks start at 0, 2, 5 and 7, and the last ends at 10.
    const int64_t begin = R * c / C;
    const int64_t end = R * (c + 1) / C;
    StopCounter steps(input.stop, kStepsPerLook);
    for (int64_t m = begin; m < end; ++m) {
        const PointRange& range = input.ranges[m];
        // For the last range this reads the terminator, whose first must be the end of that
        // range's points.
        const int32_t count = input.ranges[m + 1].first - range.first;
        if (count > 0) {
            generateRange(input, range, count, buffer, out, steps);
        }
    }
}

void generatePoints(const GenerationInput& input, TrackedVector<TrackedVector<double>>& buffers,
                    const PointArrays& out) {
    tbb::parallel_for(
        tbb::blocked_range<int64_t>(0, input.chunkCount, 1),
        [&](const tbb::blocked_range<int64_t>& r) {
            for (int64_t c = r.begin(); c < r.end(); ++c) {
                generateChunk(input, c, buffers[static_cast<size_t>(c)], out);
            }
        },
        tbb::auto_partitioner());
}

void sampleCurve(const curve::Basis& basis, const curve::ControlPoints&, curve::ParameterList& out) {
    // Only the basis is passed on, so the control points don't affect the parameters chosen here.
    curve::sampleParameters(basis, 32, out);
}

}  // namespace zv::geo::scatter
