/*
 * Finds the weights in two passes over the corners, each taken relative to p and flattened into
 * the plane. The first pass settles p on a corner or an edge, where the general formula would
 * break down. The second adds the half-angle tangents on both sides of a corner and divides by its
 * distance, after which the weights are scaled to sum to 1.
 */
#include "core/math/mean_value.h"

#include <algorithm>
#include <cmath>

namespace zv::math {

namespace {

// Tangent of half the angle at the origin between a and b (0 when the signed
// area term is negligible).
double halfAngleTan(const Vec3<double>& a, const Vec3<double>& b, const Vec3<double>& normal) {
    const double area = dot(normal, cross(a, b));
    if (!(std::fabs(area) > 1e-12)) {
        return 0.0;
    }
    // This is (1 - cos) / sin with both lengths multiplied in. Perpendicular unit vectors give (1
    // - 0) / 1 = 1, the tangent of 45 degrees.
    return (length(a) * length(b) - dot(a, b)) / area;
}

}  // namespace

void meanValueWeights(const Vec3<double>* poly, int n, const Vec3<double>& normal, const Vec3<double>& p,
                      double* weights) {
    if (n < 1) {
        return;
    }
    std::fill(weights, weights + n, 0.0);
    auto proj = [&](const Vec3<double>& x) {
        const Vec3<double> r = x - p;
        return r - normal * dot(r, normal);
    };

    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        const Vec3<double> a = proj(poly[i]);
        const Vec3<double> b = proj(poly[j]);
        const double la = length(a);
        if (la <= 1e-12) {
            weights[i] = 1.0;
            return;
        }
        const double lb = length(b);
        // Opposite directions along one line mean that p lies between the two corners; the dot
        // product rules out p on the edge's extension. Distances la = 1 and lb = 3 give weights
        // 0.75 and 0.25.
        if (std::fabs(dot(normal, cross(a, b))) <= 1e-12 * std::max(la * lb, 1.0) && dot(a, b) < 0.0) {
            weights[i] = lb / (la + lb);
            weights[j] = la / (la + lb);
            return;
        }
    }

    for (int i = 0; i < n; ++i) {
        const Vec3<double> a = proj(poly[i]);
        const Vec3<double> c = proj(poly[(i + n - 1) % n]);
        const Vec3<double> d = proj(poly[(i + 1) % n]);
        weights[i] = (halfAngleTan(c, a, normal) + halfAngleTan(a, d, normal)) / length(a);
    }

    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        sum += weights[i];
    }
    if (std::fabs(sum) > 1e-12) {
        for (int i = 0; i < n; ++i) {
            weights[i] /= sum;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            weights[i] = 1.0 / n;
        }
    }
}

}  // namespace zv::math
