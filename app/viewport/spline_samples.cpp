/*
 * Evaluates NURBS and Bezier curves at the parameters where they are drawn. bezierKnots makes
 * knots for curves that lack them, sampleParameters chooses the parameters, spanAt finds the span
 * of one, and evaluate blends that span's k records into a point. The records must be filled anew
 * for each evaluation.
 */
#include "viewport/spline_samples.h"

#include <algorithm>

namespace zorvan3DView {

namespace splines {

std::vector<float> bezierKnots(const std::vector<int>& counts, const std::vector<int>& orders) {
    std::vector<float> knots;
    for (size_t c = 0; c < counts.size(); ++c) {
        const int n = counts[c];
        const int k = std::max(orders[c], 0);
        int segments = k >= 2 ? (n - 1) / (k - 1) : 1;
        if (k < 2 || segments < 2) {
            segments = 1;
        }
        for (int value = 0; value <= segments; ++value) {
            // End knots repeat k times and inner ones k - 1 times: n = 7 and k = 4 give 0 0 0 0 1
            // 1 1 2 2 2 2, which is n + k knots.
            const int repeat = (value == 0 || value == segments) ? k : k - 1;
            knots.insert(knots.end(), static_cast<size_t>(std::max(repeat, 0)), static_cast<float>(value));
        }
    }
    return knots;
}

void sampleParameters(const double* u, int n, int k, std::vector<double>& out) {
    out.clear();
    for (int l = k - 1; l <= n - 1; ++l) {
        if (u[l + 1] > u[l]) {
            for (int m = 0; m < kSamplesPerSpan; ++m) {
                out.push_back(u[l] + m * (u[l + 1] - u[l]) / kSamplesPerSpan);
            }
        }
    }
    out.push_back(u[n]);
}

int spanAt(const double* u, int n, int k, double x) {
    int l = std::max(k - 1, n - 1);
    for (int span = k - 1; span <= n - 2; ++span) {
        if (x < u[span + 1]) {
            l = span;
            break;
        }
    }
    while (u[l] >= u[l + 1] && l >= k) {
        --l;
    }
    return l;
}

Record evaluate(const double* u, int k, int l, double x, Record* records) {
    // Each level blends neighbouring records by where x lies between their knots.
    for (int level = 1; level < k; ++level) {
        // j runs downwards because records[j - 1] must still hold the previous level's value.
        for (int j = k - 1; j >= level; --j) {
            const int i = l - k + 1 + j;
            const double width = u[i + k - level] - u[i];
            // Coinciding knots get the blend factor 0 instead of a division by zero.
            const double a = width > 0.0 ? (x - u[i]) / width : 0.0;
            for (int c = 0; c < 8; ++c) {
                records[j].v[c] = (1.0 - a) * records[j - 1].v[c] + a * records[j].v[c];
            }
        }
    }
    Record point = records[k - 1];
    if (point.v[7] != 0.0) {
        for (int c = 0; c < 7; ++c) {
            point.v[c] /= point.v[7];
        }
    }
    return point;
}

}  // namespace splines

}  // namespace zorvan3DView
