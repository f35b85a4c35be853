/*
 * Builds noise from random feature points scattered one hashed cell at a time. In three
 * dimensions, visitCells hands the 27 cells around the point to a callback with a freshly seeded
 * stream for each, and the callback either sums signed bumps or keeps the two strongest peaks. The
 * four-dimensional distance search runs its own loop over 81 cells so that it can skip those too
 * far away to matter. Nothing is stored between calls: a cell's features come from its hash and
 * from the order of the draws, so reordering the next() calls changes the pattern.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geo/noise/lattice_hash.h"
#include "geo/noise/noise.h"

namespace zv::noise {

using namespace detail;

namespace {

// Runs visit(cellX, cellY, cellZ, stream) over the 27 cells around (x, y, z),
// x outermost; cell coordinates are exact as 64-bit integers.
template <class Visit>
void visitCells(float x, float y, float z, Visit&& visit) {
    // Held in 64 bits because floorCell can return the int limits, where cx - 1 or cx + 1 would
    // overflow a 32-bit int.
    const int64_t cx = floorCell(x), cy = floorCell(y), cz = floorCell(z);
    for (int64_t X = cx - 1; X <= cx + 1; ++X) {
        for (int64_t Y = cy - 1; Y <= cy + 1; ++Y) {
            for (int64_t Z = cz - 1; Z <= cz + 1; ++Z) {
                Stream stream{
                    cellHash(static_cast<uint32_t>(X), static_cast<uint32_t>(Y), static_cast<uint32_t>(Z))};
                visit(static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Z), stream);
            }
        }
    }
}

// Euclidean stays squared: the order of distances is the same without a root, and worley passes
// the squared value on to its caller.
float metricOf(Metric metric, const float (&d)[4]) {
    switch (metric) {
        case Metric::Manhattan:
            return std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) + std::fabs(d[3]);
        case Metric::Chebyshev:
            return std::max(std::max(std::fabs(d[0]), std::fabs(d[1])),
                            std::max(std::fabs(d[2]), std::fabs(d[3])));
        default:
            return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3];
    }
}

}  // namespace

float sparse(float x, float y, float z) {
    float sum = 0.0f;
    visitCells(x, y, z, [&](float X, float Y, float Z, Stream& stream) {
        for (int impulse = 0; impulse < 2; ++impulse) {
            const float ox = stream.next();
            const float oy = stream.next();
            const float oz = stream.next();
            const float weight = stream.next();
            const float dx = X + ox - x, dy = Y + oy - y, dz = Z + oz - z;
            const float d2 = dx * dx + dy * dy + dz * dz;
            // Offsets lie in [0, 1), so a feature two cells away is at least 1 from the point; the
            // 27 cells therefore cover every impulse that can pass this test.
            if (d2 < 1.0f) {
                const float falloff = 1.0f - d2;
                // The draw in [0, 1) becomes a signed weight in [-1, 1), and the cubed falloff
                // reaches 0 at distance 1, so impulses fade out without a step.
                sum += (2.0f * weight - 1.0f) * (falloff * falloff * falloff);
            }
        }
    });
    return sum * 0.787f + 0.03f;
}

float alligator(float x, float y, float z) {
    x *= 0.8f;
    y *= 0.8f;
    z *= 0.8f;
    float f1 = 0.0f, f2 = 0.0f;
    visitCells(x, y, z, [&](float X, float Y, float Z, Stream& stream) {
        const float ox = stream.next();
        const float oy = stream.next();
        const float oz = stream.next();
        const float magnitude = stream.next();
        const float dx = X + ox - x, dy = Y + oy - y, dz = Z + oz - z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 >= 1.0f) {
            return;
        }
        const float edge = 1.0f - std::sqrt(d2);
        const float v = magnitude * (edge * edge);
        // Keeps f1 >= f2 >= 0. Both start at 0, so a single feature in reach gives f1 - 0.
        if (v > f1) {
            f2 = f1;
            f1 = v;
        } else if (v > f2) {
            f2 = v;
        }
    });
    return std::min((f1 - f2) * 1.45f, 1.0f);
}

void worley(const math::Vec4f& point, Metric metric, float& f1, float& f2) {
    // An out-of-range enum value becomes Euclidean here, so the scale chosen at the end agrees
    // with the default branch of metricOf.
    if (metric != Metric::Manhattan && metric != Metric::Chebyshev) {
        metric = Metric::Euclidean;
    }
    int32_t cell[4];
    float f[4];
    for (int i = 0; i < 4; ++i) {
        const float p = point[i] * 1.176f;
        cell[i] = floorCell(p);
        f[i] = p - static_cast<float>(cell[i]);
    }
    f1 = 1e30f;
    f2 = 1e30f;
    for (int i = 0; i < 81; ++i) {
        // The base-3 digits of i, less 1, are the cell offsets: i = 5 gives (1, 0, -1, -1) and i =
        // 40 the centre cell.
        const int o[4] = {i % 3 - 1, (i / 3) % 3 - 1, (i / 9) % 3 - 1, (i / 27) % 3 - 1};
        float bound[4];
        for (int k = 0; k < 4; ++k) {
            // Least possible distance to the cell along this axis: with f = 0.3 the lower
            // neighbour starts 0.3 away and the upper one 0.7. A cell whose bound is not below f2
            // cannot improve either result.
            bound[k] = o[k] < 0 ? f[k] : (o[k] == 0 ? 0.0f : 1.0f - f[k]);
        }
        if (metricOf(metric, bound) >= f2) {
            continue;
        }
        // Added as unsigned so that a neighbour of a saturated cell wraps instead of overflowing.
        Stream stream{latticeHash(static_cast<uint32_t>(cell[0]) + static_cast<uint32_t>(o[0]),
                                  static_cast<uint32_t>(cell[1]) + static_cast<uint32_t>(o[1]),
                                  static_cast<uint32_t>(cell[2]) + static_cast<uint32_t>(o[2]),
                                  static_cast<uint32_t>(cell[3]) + static_cast<uint32_t>(o[3]))};
        float d[4];
        for (int k = 0; k < 4; ++k) {
            d[k] = static_cast<float>(o[k]) + stream.next() - f[k];
        }
        const float distance = metricOf(metric, d);
        if (distance < f1) {
            f2 = f1;
            f1 = distance;
        } else if (distance < f2) {
            f2 = distance;
        }
    }
    // Applied after the search, because the bounds are compared with f2 in unscaled units.
    const float scale = metric == Metric::Euclidean ? 0.72307831f : 0.850340128f;
    f1 *= scale;
    f2 *= scale;
}

}  // namespace zv::noise
