/*
 * Computes barycentric weights by trying the special cases first: a point at a corner, a tiny
 * triangle, then a needle. Only a triangle that passes all three reaches the area formula, which
 * divides by the squared normal length.
 */
#include "geo/meshbool/barycentric.h"

#include <algorithm>
#include <cmath>

namespace zv::geo::meshbool {
namespace {

void sub(const double* a, const double* b, double* out) {
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}

double dot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void cross(const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

void barycentric(const double p[3], const double* const corners[3], double tolerance, double weights[3]) {
    const double tol2 = tolerance * tolerance;
    double d[3];
    for (int k = 0; k < 3; ++k) {
        // Cleared up front, so the early returns set only the weights that are not zero.
        weights[k] = 0;
    }
    for (int k = 0; k < 3; ++k) {
        sub(p, corners[k], d);
        if (dot(d, d) < tol2) {
            weights[k] = 1;
            return;
        }
    }
    // Edge k lies opposite corner k.
    double edge[3][3];
    double length2[3];
    int longest = 0;
    for (int k = 0; k < 3; ++k) {
        sub(corners[(k + 2) % 3], corners[(k + 1) % 3], edge[k]);
        length2[k] = dot(edge[k], edge[k]);
        if (length2[k] > length2[longest]) {
            longest = k;
        }
    }
    if (length2[longest] < tol2) {
        weights[0] = 1;
        return;
    }
    double normal[3];
    cross(edge[2], edge[0], normal);
    const double area2 = std::sqrt(dot(normal, normal));
    // area2 over the longest edge is the triangle's height above that edge, so this catches
    // heights below the tolerance.
    if (area2 < tolerance * std::sqrt(length2[longest])) {
        // A needle: along its longest edge, from corner (longest + 1) to (longest + 2).
        const int from = (longest + 1) % 3;
        const int to = (longest + 2) % 3;
        sub(p, corners[from], d);
        // The clamp puts a point beyond either end of the edge exactly on that end.
        const double s = std::clamp(dot(d, edge[longest]) / length2[longest], 0.0, 1.0);
        weights[from] = 1 - s;
        weights[to] = s;
        return;
    }
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        double toP[3];
        double c[3];
        sub(p, corners[(k + 1) % 3], toP);
        cross(edge[k], toP, c);
        // Signed, so a point outside an edge gets a negative weight. For corners (0,0,0), (1,0,0),
        // (0,1,0) and p = (0.25, 0.25, 0) the weights are 0.5, 0.25, 0.25.
        const double w = dot(c, normal) / (area2 * area2);
        // Distance to the opposite edge: twice the sub-area over the edge length.
        const double distance = std::abs(w) * area2 / std::sqrt(length2[k]);
        weights[k] = distance <= tolerance ? 0 : w;
        sum += weights[k];
    }
    for (int k = 0; k < 3; ++k) {
        // Weights set to zero above leave the sum short of 1, so the rest are scaled up.
        weights[k] = sum != 0 ? weights[k] / sum : weights[k];
    }
}

}  // namespace zv::geo::meshbool
