/*
 * Finds the capped distance of each voxel in an 8 x 8 x 8 brick by discarding triangles in ever
 * finer steps. Triangles are first tested against the whole brick, then against each 4 x 4 x 4
 * part, and finally per voxel by bounding sphere and cylinder. These tests run largely on floats
 * relative to the brick, widened by a rounding margin, and decide only what to skip. Each stored
 * distance below the band comes from the exact test in doubles on the original triangle.
 */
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
// Absolute part of the margin, which keeps it positive however small the coordinates and the band
// are.
constexpr double kSlackFloor = 1e-3;
// Error of the cross product relative to the product of the edge lengths; dividing by the area
// turns it into an angle error that grows for slivers.
constexpr double kTiltSlack = 1e-12;

// Distance from a local point to the cube [lo, hi]^3.
double distanceToBox(double x, double y, double z, double lo, double hi) {
    // On each axis at most one difference is positive; a point inside gives 0 on all three.
    const double dx = std::max({lo - x, 0.0, x - hi});
    const double dy = std::max({lo - y, 0.0, y - hi});
    const double dz = std::max({lo - z, 0.0, z - hi});
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

}  // namespace

void Candidates::clear() {
    cx.clear();
    cy.clear();
    cz.clear();
    nx.clear();
    ny.clear();
    nz.clear();
    reach.clear();
    flat.clear();
    tri.clear();
}

// The arrays run in parallel, index m describing one triangle in all of them, so a new field must
// be added here and in clear() too.
void Candidates::push(const Candidates& from, size_t m) {
    cx.push_back(from.cx[m]);
    cy.push_back(from.cy[m]);
    cz.push_back(from.cz[m]);
    nx.push_back(from.nx[m]);
    ny.push_back(from.ny[m]);
    nz.push_back(from.nz[m]);
    reach.push_back(from.reach[m]);
    flat.push_back(from.flat[m]);
    tri.push_back(from.tri[m]);
}

double distanceToTri(const Tri& t, const math::Vec3d& p) {
    double u = 0;
    double v = 0;
    double w = 0;
    math::closestOnTriangle(p, t.a, t.b, t.c, u, v, w);
    // u, v and w are the barycentric weights of the closest point.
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
    // Every triangle lies within its bounding sphere and the cylinder of that
    // radius about its plane, so the distances to both bound its own from
    // below; slack covers the rounding of both sides.
    double slack = kSlackFloor + kExactSlack * scale + kFloatSlack * band;
    Candidates& all = scratch.brick;
    all.clear();
    for (int32_t p = 0; p < count; ++p) {
        const Tri& t = tris[static_cast<size_t>(pairs[p].tri)];
        // Taken relative to the brick origin so that the later float casts lose little precision,
        // even for bricks far from zero.
        const math::Vec3d c = (t.a + t.b + t.c) * (1.0 / 3.0) - o;
        const math::Vec3d ca = t.a - o - c;
        const math::Vec3d cb = t.b - o - c;
        const math::Vec3d cc = t.c - o - c;
        const double r = std::sqrt(std::max({math::dot(ca, ca), math::dot(cb, cb), math::dot(cc, cc)}));
        // Rounding allowance of this triangle, growing with its distance from the brick and its
        // size.
        const double own = kFloatSlack * (std::fabs(c.x) + std::fabs(c.y) + std::fabs(c.z) + r + 16);
        // Voxels span 0 to 7 on each axis. With a centre at x = 12 and y, z inside, radius 1 and
        // band 3, the sphere is 12 - 7 - 1 = 4 away and the triangle is dropped.
        if (distanceToBox(c.x, c.y, c.z, 0, 7) - r > band + slack + own) {
            continue;
        }
        // One margin serves all candidates, so it must cover the largest allowance among those
        // kept.
        slack = std::max(slack, kSlackFloor + kExactSlack * scale + kFloatSlack * band + own);
        // The triangle lies within the plane's slab of the rounded normal's
        // tilt error times the radius.
        const math::Vec3d e1 = t.b - t.a;
        const math::Vec3d e2 = t.c - t.a;
        const math::Vec3d axis = math::cross(e1, e2);
        const double area = math::length(axis);
        double tilt = 1;
        if (area > 0) {
            // For edges of length 3 and 4 at a right angle, area is 12 and the ratio 1, so the
            // tilt stays near kFloatSlack. A sliver whose area is 1e-12 of the edge product or
            // less reaches 1, and its normal is treated as unknown.
            tilt = kFloatSlack + kTiltSlack * math::length(e1) * math::length(e2) / area;
        }
        // With a zero axis the height below comes out as 0, and the cylinder test falls back to a
        // sphere test.
        const math::Vec3d unit = tilt < 1 ? axis * (1 / area) : math::Vec3d{0, 0, 0};
        all.cx.push_back(static_cast<float>(c.x));
        all.cy.push_back(static_cast<float>(c.y));
        all.cz.push_back(static_cast<float>(c.z));
        all.nx.push_back(static_cast<float>(unit.x));
        all.ny.push_back(static_cast<float>(unit.y));
        all.nz.push_back(static_cast<float>(unit.z));
        all.reach.push_back(static_cast<float>(r));
        all.flat.push_back(static_cast<float>(tilt < 1 ? r * tilt : 0));
        all.tri.push_back(pairs[p].tri);
    }
    const auto margin = static_cast<float>(slack);
    // Done after the loop because the margin is final only once every triangle has been seen.
    for (size_t m = 0; m < all.tri.size(); ++m) {
        all.reach[m] += 2 * margin;
        all.flat[m] += 2 * margin;
    }
    scratch.dc2.resize(all.tri.size());
    const auto fband = static_cast<float>(band);
    const auto cap2 = static_cast<float>(band * band);
    float* dc2 = scratch.dc2.data();

    Candidates& near = scratch.quarter;
    for (int q = 0; q < 8; ++q) {
        // The bits of q select the lower or upper half per axis: q = 5 gives the part starting at
        // (4, 0, 4).
        const int qi = (q >> 2) * 4;
        const int qj = ((q >> 1) & 1) * 4;
        const int qk = (q & 1) * 4;
        near.clear();
        for (size_t m = 0; m < all.tri.size(); ++m) {
            const float dx = std::max({qi - all.cx[m], 0.0f, all.cx[m] - (qi + 3)});
            const float dy = std::max({qj - all.cy[m], 0.0f, all.cy[m] - (qj + 3)});
            const float dz = std::max({qk - all.cz[m], 0.0f, all.cz[m] - (qk + 3)});
            const float t = fband + all.reach[m] + margin;
            // Keeps a triangle if its widened sphere comes within the band of this part's voxels;
            // comparing squares avoids a root and is valid as t is positive.
            if (dx * dx + dy * dy + dz * dz <= t * t) {
                near.push(all, m);
            }
        }
        const auto n = static_cast<int32_t>(near.tri.size());
        const float* cx = near.cx.data();
        const float* cy = near.cy.data();
        const float* cz = near.cz.data();
        const float* nx = near.nx.data();
        const float* ny = near.ny.data();
        const float* nz = near.nz.data();
        const float* reach = near.reach.data();
        const float* flat = near.flat.data();
        for (int i = qi; i < qi + 4; ++i) {
            for (int j = qj; j < qj + 4; ++j) {
                for (int k = qk; k < qk + 4; ++k) {
                    const auto fi = static_cast<float>(i);
                    const auto fj = static_cast<float>(j);
                    const auto fk = static_cast<float>(k);
                    // dc2 was sized for all candidates of the brick, so it holds any part's
                    // subset.
                    for (int32_t m = 0; m < n; ++m) {
                        const float dx = cx[m] - fi;
                        const float dy = cy[m] - fj;
                        const float dz = cz[m] - fk;
                        dc2[m] = dx * dx + dy * dy + dz * dz;
                    }
                    // Eight independent minima, each starting at the squared band, let the loop
                    // run on vector registers. For n = 19 the blocks cover 0 to 15 and the
                    // remainder loop 16 to 18.
                    float lanes[8] = {cap2, cap2, cap2, cap2, cap2, cap2, cap2, cap2};
                    for (int32_t m = 0; m + 8 <= n; m += 8) {
                        for (int l = 0; l < 8; ++l) {
                            lanes[l] = dc2[m + l] < lanes[l] ? dc2[m + l] : lanes[l];
                        }
                    }
                    float nearest = cap2;
                    for (int32_t m = n & ~7; m < n; ++m) {
                        nearest = std::min(nearest, dc2[m]);
                    }
                    for (float l : lanes) {
                        nearest = std::min(nearest, l);
                    }
                    const math::Vec3d v{o.x + i, o.y + j, o.z + k};
                    double best = band;
                    // A centroid lies on its triangle, so the nearest centre distance can't be
                    // below the true minimum and gives a tight starting bound. With band 3 and
                    // nearest 1.44 the search starts at about 1.2 instead of 3.
                    float bound = std::min(fband, std::sqrt(nearest) + margin);
                    for (int32_t m = 0; m < n; ++m) {
                        const float t = bound + reach[m];
                        // Sphere test: the triangle can't be closer than its centre distance minus
                        // its radius.
                        if (dc2[m] > t * t) {
                            continue;
                        }
                        const double dx = static_cast<double>(cx[m]) - i;
                        const double dy = static_cast<double>(cy[m]) - j;
                        const double dz = static_cast<double>(cz[m]) - k;
                        // Splits the centre offset into the height over the triangle's plane and
                        // the distance along it. For offset (0, 0, 4), normal (0, 0, 1), radius 1
                        // and bound 3.5, the sphere test keeps the triangle as 4 < 4.5, but the
                        // height of about 4 rules it out here.
                        const double h = std::fabs(nx[m] * dx + ny[m] * dy + nz[m] * dz);
                        const double above = std::max(0.0, h - flat[m]);
                        // The inner maximum keeps rounding from passing a negative value to the
                        // root.
                        const double aside = std::max(
                            0.0, std::sqrt(std::max(0.0, (dx * dx + dy * dy + dz * dz) - h * h)) - reach[m]);
                        const auto limit = static_cast<double>(bound);
                        if (above * above + aside * aside > limit * limit) {
                            continue;
                        }
                        // Uses the voxel's full position, since the triangles are not stored
                        // relative to the brick.
                        const double d =
                            distanceToTri(tris[static_cast<size_t>(near.tri[static_cast<size_t>(m)])], v);
                        if (d < best) {
                            best = d;
                            // Shrinks with each improvement, so later triangles are rejected
                            // sooner. The float rounding of d is absorbed by the widened reach and
                            // flat.
                            bound = std::min(bound, static_cast<float>(d));
                        }
                    }
                    // The eight parts of 64 voxels fill all 512 entries, with the band itself
                    // where no triangle is closer or count is 0.
                    dist[(i * 8 + j) * 8 + k] = best;
                }
            }
        }
    }
}

}  // namespace zv::geo::volume
