/*
 * Finds the directions in which the finite sites spread most and least, and projects sites onto
 * the plane of least spread. The scatter matrix about the centroid is diagonalised by Jacobi
 * rotations, each applied to the matrix and to the accumulated vectors, so that a column of the
 * one stays matched to a diagonal entry of the other. flattenSites needs a finished result of
 * principalAxes, from which it takes the centroid and the first axis in order.
 */
#include "geo/fracture/principal_axes.h"

#include <algorithm>
#include <cmath>

namespace zv::geo::fracture {

namespace {

// One cyclic Jacobi rotation of the pair (p, q) of s, accumulated into v.
void rotate(double s[3][3], double v[3][3], int p, int q) {
    // The division by s[p][q] below needs an entry that is not zero.
    if (std::abs(s[p][q]) < 1e-300) {
        return;
    }
    const double theta = (s[q][q] - s[p][p]) / (2 * s[p][q]);
    // The smaller root of t * t + 2 * theta * t - 1 = 0, the tangent of a turn of at most 45
    // degrees that zeroes s[p][q]. Equal diagonal entries give theta 0 and t 1, the full 45
    // degrees.
    const double t = (theta >= 0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1));
    const double c = 1 / std::sqrt(t * t + 1);
    const double sn = t * c;
    for (int k = 0; k < 3; ++k) {
        const double skp = s[k][p];
        const double skq = s[k][q];
        s[k][p] = c * skp - sn * skq;
        s[k][q] = sn * skp + c * skq;
    }
    // The rows are turned after the columns and must read what the first loop wrote; only both
    // together keep s symmetric and its eigenvalues unchanged.
    for (int k = 0; k < 3; ++k) {
        const double spk = s[p][k];
        const double sqk = s[q][k];
        s[p][k] = c * spk - sn * sqk;
        s[q][k] = sn * spk + c * sqk;
    }
    for (int k = 0; k < 3; ++k) {
        const double vkp = v[k][p];
        const double vkq = v[k][q];
        v[k][p] = c * vkp - sn * vkq;
        v[k][q] = sn * vkp + c * vkq;
    }
}

bool finiteSite(const double* p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

}  // namespace

PrincipalAxes principalAxes(const double* sites, int64_t count) {
    PrincipalAxes a{};
    int64_t used = 0;
    for (int64_t i = 0; i < count; ++i) {
        if (finiteSite(sites + 3 * i)) {
            ++used;
            for (int k = 0; k < 3; ++k) {
                a.centroid[k] += sites[3 * i + k];
            }
        }
    }
    for (double& c : a.centroid) {
        // Without a finite site the centroid is the origin, and the scatter matrix stays zero.
        c = used > 0 ? c / static_cast<double>(used) : 0.0;
    }
    double s[3][3] = {};
    for (int64_t i = 0; i < count; ++i) {
        if (!finiteSite(sites + 3 * i)) {
            continue;
        }
        double d[3];
        for (int k = 0; k < 3; ++k) {
            d[k] = sites[3 * i + k] - a.centroid[k];
        }
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                s[r][c] += d[r] * d[c];
            }
        }
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            a.vectors[r][c] = r == c ? 1 : 0;
        }
    }
    // Zeroing one pair partly refills the other two, so the sweeps repeat until the off-diagonal
    // entries vanish, 50 times at the most.
    for (int sweep = 0; sweep < 50; ++sweep) {
        if (s[0][1] * s[0][1] + s[0][2] * s[0][2] + s[1][2] * s[1][2] <= 1e-300) {
            break;
        }
        rotate(s, a.vectors, 0, 1);
        rotate(s, a.vectors, 0, 2);
        rotate(s, a.vectors, 1, 2);
    }
    for (int k = 0; k < 3; ++k) {
        a.values[k] = s[k][k];
        a.order[k] = k;
    }
    // Only order is sorted; values and the columns of vectors stay where the rotations left them,
    // so they are reached through order.
    std::stable_sort(a.order, a.order + 3, [&](int x, int y) { return a.values[x] < a.values[y]; });
    a.threshold = std::max(1e-300, a.values[a.order[2]]) * 1e-12;
    return a;
}

void flattenSites(const PrincipalAxes& axes, double* sites, int64_t count) {
    const int axis = axes.order[0];
    const double n[3] = {axes.vectors[0][axis], axes.vectors[1][axis], axes.vectors[2][axis]};
    for (int64_t i = 0; i < count; ++i) {
        double* p = sites + 3 * i;
        // The signed distance from the plane along the unit normal n. With n = (0, 0, 1), a
        // centroid at z = 2 and a site at z = 5, d is 3 and the site moves to z = 2.
        const double d = (p[0] - axes.centroid[0]) * n[0] + (p[1] - axes.centroid[1]) * n[1] +
                         (p[2] - axes.centroid[2]) * n[2];
        for (int k = 0; k < 3; ++k) {
            p[k] -= d * n[k];
        }
    }
}

}  // namespace zv::geo::fracture
