#include "geo/volume/brick_distance.h"

#include <algorithm>
#include <cmath>

#include "core/math/closest.h"

namespace zv::geo::volume {

namespace {

// Rounding allowance of the float centre distances, relative to the
// magnitudes involved, and of the double closest-point test, relative to the
// coordinates.
constexpr double kFloatSlack = 1e-5;
constexpr double kExactSlack = 1e-9;
constexpr double kSlackFloor = 1e-3;

// Distance from a local point to the box [0, 7]^3.
double distanceToBrick(double x, double y, double z) {
    const double dx = std::max({-x, 0.0, x - 7});
    const double dy = std::max({-y, 0.0, y - 7});
    const double dz = std::max({-z, 0.0, z - 7});
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

}  // namespace

double distanceToTri(const Tri& t, const math::Vec3d& p) {
    double u = 0;
    double v = 0;
    double w = 0;
    math::closestOnTriangle(p, t.a, t.b, t.c, u, v, w);
    const math::Vec3d q = t.a * u + t.b * v + t.c * w;
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    const double dz = p.z - q.z;
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

void brickDistances(const TrackedVector<Tri>& tris, const Sdf::Pair* pairs, int32_t count,
                    const int64_t origin[3], int32_t maxBand, double scale, BrickCandidates& scratch,
                    double dist[512]) {
    const math::Vec3d o{static_cast<double>(origin[0]), static_cast<double>(origin[1]),
                        static_cast<double>(origin[2])};
    const double band = static_cast<double>(maxBand);
    // Every triangle lies within its bounding sphere, so |v - centre| - radius
    // bounds its distance from below; slack covers the rounding of both sides.
    double slack = kSlackFloor + kExactSlack * scale + kFloatSlack * band;
    scratch.cx.clear();
    scratch.cy.clear();
    scratch.cz.clear();
    scratch.reach.clear();
    scratch.tri.clear();
    for (int32_t p = 0; p < count; ++p) {
        const Tri& t = tris[static_cast<size_t>(pairs[p].tri)];
        const math::Vec3d c = (t.a + t.b + t.c) * (1.0 / 3.0) - o;
        const math::Vec3d ca = t.a - o - c;
        const math::Vec3d cb = t.b - o - c;
        const math::Vec3d cc = t.c - o - c;
        const double r = std::sqrt(std::max({math::dot(ca, ca), math::dot(cb, cb), math::dot(cc, cc)}));
        const double own = kFloatSlack * (std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z) + r + 16);
        if (distanceToBrick(c.x, c.y, c.z) - r > band + slack + own) {
            continue;
        }
        slack = std::max(slack, kSlackFloor + kExactSlack * scale + kFloatSlack * band + own);
        scratch.cx.push_back(static_cast<float>(c.x));
        scratch.cy.push_back(static_cast<float>(c.y));
        scratch.cz.push_back(static_cast<float>(c.z));
        scratch.reach.push_back(static_cast<float>(r));
        scratch.tri.push_back(pairs[p].tri);
    }
    const auto n = static_cast<int32_t>(scratch.tri.size());
    const auto margin = static_cast<float>(slack);
    for (float& r : scratch.reach) {
        r += 2 * margin;
    }
    scratch.dc2.resize(static_cast<size_t>(n));
    const float* cx = scratch.cx.data();
    const float* cy = scratch.cy.data();
    const float* cz = scratch.cz.data();
    const float* reach = scratch.reach.data();
    float* dc2 = scratch.dc2.data();
    const auto cap2 = static_cast<float>(band * band);

    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            for (int k = 0; k < 8; ++k) {
                const auto fi = static_cast<float>(i);
                const auto fj = static_cast<float>(j);
                const auto fk = static_cast<float>(k);
                float lanes[8] = {cap2, cap2, cap2, cap2, cap2, cap2, cap2, cap2};
                for (int32_t m = 0; m < n; ++m) {
                    const float dx = cx[m] - fi;
                    const float dy = cy[m] - fj;
                    const float dz = cz[m] - fk;
                    dc2[m] = dx * dx + dy * dy + dz * dz;
                }
                float nearest = cap2;
                for (int32_t m = 0; m + 8 <= n; m += 8) {
                    for (int l = 0; l < 8; ++l) {
                        lanes[l] = dc2[m + l] < lanes[l] ? dc2[m + l] : lanes[l];
                    }
                }
                for (int32_t m = n & ~7; m < n; ++m) {
                    nearest = std::min(nearest, dc2[m]);
                }
                for (float l : lanes) {
                    nearest = std::min(nearest, l);
                }
                const math::Vec3d v{o.x + i, o.y + j, o.z + k};
                double best = band;
                float bound = std::min(static_cast<float>(band), std::sqrt(nearest) + margin);
                for (int32_t m = 0; m < n; ++m) {
                    const float t = bound + reach[m];
                    if (dc2[m] > t * t) {
                        continue;
                    }
                    const double d = distanceToTri(tris[static_cast<size_t>(scratch.tri[static_cast<size_t>(m)])], v);
                    if (d < best) {
                        best = d;
                        bound = std::min(bound, static_cast<float>(d));
                    }
                }
                dist[(i * 8 + j) * 8 + k] = best;
            }
        }
    }
}

}  // namespace zv::geo::volume
