/*
 * Evaluates a bilinear patch, finds its closest point to a given point and intersects it with a
 * ray. The closest-point search starts from two triangles that share the diagonal p0 p2, iterates
 * on u and v without clamping them, and turns to the edges when that fails. The ray test solves a
 * quadratic for u, then derives v and t from each root.
 */
#include "core/math/bilinear.h"

#include <cmath>
#include <limits>

#include "core/math/closest.h"

namespace zv::math {

namespace {

double clamp01(double x) {
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}

bool within(double x, double lo, double hi) {
    return x >= lo && x <= hi;
}

// Closest point of p on the patch's four edges (u, v written).
double closestOnEdges(const Vec3<double>& p0, const Vec3<double>& p1, const Vec3<double>& p2,
                      const Vec3<double>& p3, const Vec3<double>& p, double& u, double& v) {
    struct Edge {
        const Vec3<double>& a;
        const Vec3<double>& b;
        bool alongU;   // the edge parameter is u (else v)
        double fixed;  // the other parameter
    };
    // Each edge runs from parameter 0 to 1, so t is directly the free u or v: t = 0.25 on p3 to p2
    // means u = 1, v = 0.25.
    const Edge edges[4] = {
        {p0, p1, false, 0.0}, {p1, p2, true, 1.0}, {p3, p2, false, 1.0}, {p0, p3, true, 0.0}};
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 4; ++i) {
        const Edge& e = edges[i];
        const double t = closestOnSegment(p, e.a, e.b);
        const double d = lengthSquared(e.a + (e.b - e.a) * t - p);
        const bool take = (i == 0) ? std::isfinite(d) : d < best;
        if (i == 0 || take) {
            u = e.alongU ? t : e.fixed;
            v = e.alongU ? e.fixed : t;
        }
        if (take) {
            best = d;
        }
    }
    return best;
}

}  // namespace

Vec3<double> bilinearPoint(const Vec3<double>& p0, const Vec3<double>& p1, const Vec3<double>& p2,
                           const Vec3<double>& p3, double u, double v) {
    return p0 * ((1 - u) * (1 - v)) + p1 * ((1 - u) * v) + p2 * (u * v) + p3 * (u * (1 - v));
}

double closestOnBilinear(const Vec3<double>& p0, const Vec3<double>& p1, const Vec3<double>& p2,
                         const Vec3<double>& p3, const Vec3<double>& p, double& u, double& v) {
    double a, b, c;
    closestOnTriangle(p, p0, p1, p2, a, b, c);
    const double d1 = lengthSquared(p0 * a + p1 * b + p2 * c - p);
    // Corners b and c of this triangle sit at (u, v) = (0, 1) and (1, 1), so weights (0.5, 0.2,
    // 0.3) give (0.3, 0.5).
    u = c;
    v = b + c;
    closestOnTriangle(p, p0, p2, p3, a, b, c);
    const double d2 = lengthSquared(p0 * a + p2 * b + p3 * c - p);
    if (d2 < d1) {
        u = b + c;
        v = b;
    }

    for (int step = 0; step < 32; ++step) {
        const Vec3<double> pu = (p3 - p0) * (1 - v) + (p2 - p1) * v;
        const Vec3<double> pv = (p1 - p0) * (1 - u) + (p2 - p3) * u;
        const Vec3<double> r = bilinearPoint(p0, p1, p2, p3, u, v) - p;
        const double A = dot(pu, pu), B = dot(pu, pv), C = dot(pv, pv);
        const double g0 = dot(pu, r), g1 = dot(pv, r);
        const double det = A * C - B * B;
        // det vanishes where the two tangents are parallel or one is zero, leaving no unique step;
        // the negated test stops on NaN as well.
        if (!(std::fabs(det) > 1e-300)) {
            break;
        }
        const double du = (B * g1 - C * g0) / det;
        const double dv = (B * g0 - A * g1) / det;
        u += du;
        v += dv;
        if (!(std::fabs(u) < 1e6) || !(std::fabs(v) < 1e6)) {
            break;
        }
        if (std::fabs(du) < 1e-14 && std::fabs(dv) < 1e-14) {
            // A settled solution just past the border is taken as rounding and clamped; one
            // further out, such as u = 1.3, leaves the answer to the edges.
            constexpr double lo = -1e-12, hi = 1.000000000001;
            if (!within(u, lo, hi) || !within(v, lo, hi)) {
                break;
            }
            u = clamp01(u);
            v = clamp01(v);
            return lengthSquared(bilinearPoint(p0, p1, p2, p3, u, v) - p);
        }
    }
    // Without convergence the last iterate may still be closer than every
    // edge (slow, linear convergence far from the surface); keep it then.
    const double iu = u, iv = v;
    const double edge = closestOnEdges(p0, p1, p2, p3, p, u, v);
    if (within(iu, 0.0, 1.0) && within(iv, 0.0, 1.0)) {
        const double inner = lengthSquared(bilinearPoint(p0, p1, p2, p3, iu, iv) - p);
        if (inner < edge) {
            u = iu;
            v = iv;
            return inner;
        }
    }
    return edge;
}

int intersectBilinear(const Vec3<double>& p0, const Vec3<double>& p1, const Vec3<double>& p2,
                      const Vec3<double>& p3, const Vec3<double>& o, const Vec3<double>& d, double eps,
                      double t[2], double u[2], double v[2]) {
    const Vec3<double> e03 = p3 - p0;
    const Vec3<double> e01 = p1 - p0;
    const Vec3<double> e32 = p2 - p3;
    auto pa = [&](double s) {
        return p0 + e03 * s;
    };
    auto pb = [&](double s) {
        return e01 * (1 - s) + e32 * s;
    };
    // For fixed s the patch is the line pa(s) + v·pb(s); f is zero where that line and the ray lie
    // in one plane, which they must to meet.
    auto f = [&](double s) {
        return dot(cross(pa(s) - o, d), pb(s));
    };

    // Three samples fix f(s) = f0 + F·s + E·s². With f0 = 1, f1 = 0 and fh = 0, E is 2 and F is
    // -3, and the roots are 1 and 0.5.
    const double f0 = f(0.0), f1 = f(1.0), fh = f(0.5);
    const double E = 2.0 * (f1 + f0 - 2.0 * fh);
    const double F = f1 - f0 - E;
    const double S = std::fabs(f0) + std::fabs(F) + std::fabs(E);
    // f is zero throughout for a ray within the plane of a flat patch, which counts as no hit.
    if (!(S > 0.0)) {
        return 0;
    }

    double roots[2];
    int nroots = 0;
    if (std::fabs(E) <= 1e-12 * S) {
        if (!(std::fabs(F) > 1e-300)) {
            return 0;
        }
        roots[nroots++] = -f0 / F;
    } else {
        const double disc = F * F - 4.0 * E * f0;
        if (disc < 0.0) {
            return 0;
        }
        const double root = std::sqrt(disc);
        // F and root are combined with equal signs so that they cannot cancel; the second root
        // follows from the product of both, f0 / E.
        const double q = F >= 0.0 ? -0.5 * (F + root) : -0.5 * (F - root);
        roots[nroots++] = q / E;
        if (q != 0.0) {
            roots[nroots++] = f0 / q;
        }
    }

    int hits = 0;
    for (int i = 0; i < nroots; ++i) {
        const double uu = roots[i];
        if (!within(uu, -eps, 1 + eps)) {
            continue;
        }
        const Vec3<double> a = pa(uu) - o;
        const Vec3<double> b = pb(uu);
        const Vec3<double> n = cross(d, b);
        // The squared length of d × b is zero when the ray runs parallel to the patch line; both
        // divisions below need it positive.
        const double det = dot(n, n);
        if (!(det > 1e-300)) {
            continue;
        }
        const Vec3<double> m = cross(n, a);
        const double vv = dot(m, d) / det;
        if (!within(vv, -eps, 1 + eps)) {
            continue;
        }
        // Hits keep the order of the roots, not of t, and t is not recomputed for the clamped u
        // and v.
        t[hits] = dot(m, b) / det;
        u[hits] = clamp01(uu);
        v[hits] = clamp01(vv);
        ++hits;
    }
    return hits;
}

}  // namespace zv::math
