/*
 * Solves the system in the eigenvectors of a. Jacobi rotations shrink the off-diagonal elements
 * while v gathers their product, leaving eigenvalues on the diagonal of a and the matching
 * eigenvectors in the columns of v. The solution is then summed one eigenvector at a time.
 */
#include "core/math/min_norm_solve.h"

#include <cmath>

namespace zv::math {

Vec3<double> minNormSolve(Mat3<double>& a, const Vec3<double>& b) {
    Mat3<double> v;
    constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int sweep = 0; sweep < 32; ++sweep) {
        const double off = a(0, 1) * a(0, 1) + a(0, 2) * a(0, 2) + a(1, 2) * a(1, 2);
        if (off < 1e-30) {
            break;
        }
        for (const auto& pair : kPairs) {
            const int p = pair[0], q = pair[1];
            if (std::fabs(a(p, q)) < 1e-300) {
                continue;
            }
            const double theta = (a(q, q) - a(p, p)) / (2.0 * a(p, q));
            const double sigma = theta >= 0.0 ? 1.0 : -1.0;
            // The smaller of the two tangents that zero a(p, q), which keeps the turn within 45
            // degrees. Equal diagonal elements give theta = 0, tau = 1 and c = s = 0.7071.
            const double tau = sigma / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
            const double c = 1.0 / std::sqrt(tau * tau + 1.0);
            const double s = tau * c;
            Mat3<double> j;
            j(p, p) = c;
            j(q, q) = c;
            j(p, q) = s;
            j(q, p) = -s;
            a = transposed(j) * a * j;
            v = v * j;
        }
    }

    double m = 0.0;
    for (int i = 0; i < 3; ++i) {
        m = std::fmax(m, std::fabs(a(i, i)));
    }
    Vec3<double> x;
    if (!(m > 0.0)) {
        return x;
    }
    for (int i = 0; i < 3; ++i) {
        const double lambda = a(i, i);
        // Leaving out a near-zero eigenvalue avoids a huge quotient and gives x no part along that
        // eigenvector, which makes it the shortest solution.
        if (!(std::fabs(lambda) > 1e-9 * m)) {
            continue;
        }
        const Vec3<double> vi = v.column(i);
        x += vi * (dot(vi, b) / lambda);
    }
    return x;
}

}  // namespace zv::math
