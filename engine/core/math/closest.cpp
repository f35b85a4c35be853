/*
 * Finds the point of a segment or triangle closest to p, expressed as a parameter or as weights.
 * The triangle routine tests corners and edges in turn and reaches the interior formula only when
 * none of them claims p.
 */
#include "core/math/closest.h"

namespace zv::math {

double closestOnSegment(const Vec3<double>& p, const Vec3<double>& a, const Vec3<double>& b) {
    const Vec3<double> e = b - a;
    const double l2 = dot(e, e);
    if (!(l2 > 0.0)) {
        return 0.0;
    }
    const double t = dot(e, p - a) / l2;
    if (t < 0.0) {
        return 0.0;
    }
    if (t > 1.0) {
        return 1.0;
    }
    return t;
}

void closestOnTriangle(const Vec3<double>& p, const Vec3<double>& a, const Vec3<double>& b,
                       const Vec3<double>& c, double& u, double& v, double& w) {
    auto set = [&](double uu, double vv, double ww) {
        u = uu;
        v = vv;
        w = ww;
    };
    auto ratio = [](double num, double den) {
        return den == 0.0 ? 0.0 : num / den;
    };

    const Vec3<double> ab = b - a;
    const Vec3<double> ac = c - a;
    const Vec3<double> ap = p - a;
    const double d1 = dot(ab, ap);
    const double d2 = dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0) {
        return set(1, 0, 0);
    }

    const Vec3<double> bp = p - b;
    const double d3 = dot(ab, bp);
    const double d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3) {
        return set(0, 1, 0);
    }

    // vc, like vb and va below, is the unnormalised weight of p's projection for its corner; at or
    // below zero, the projection lies on or beyond the opposite edge.
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) {
        // d1 - d3 is the squared length of ab. With a = (0, 0, 0), b = (4, 0, 0), c = (0, 4, 0)
        // and p = (1, -2, 0), d1 = 4 and d3 = -12 give s = 0.25.
        const double s = ratio(d1, d1 - d3);
        return set(1 - s, s, 0);
    }

    const Vec3<double> cp = p - c;
    const double d5 = dot(ab, cp);
    const double d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6) {
        return set(0, 0, 1);
    }

    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) {
        const double s = ratio(d2, d2 - d6);
        return set(1 - s, 0, s);
    }

    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && d4 - d3 >= 0.0 && d5 - d6 >= 0.0) {
        const double s = ratio(d4 - d3, (d4 - d3) + (d5 - d6));
        return set(0, 1 - s, s);
    }

    const double den = va + vb + vc;
    if (den == 0.0) {
        return set(1, 0, 0);
    }
    const double vv = vb / den;
    const double ww = vc / den;
    set(1 - vv - ww, vv, ww);
}

}  // namespace zv::math
