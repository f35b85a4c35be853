/*
 * Joins two rings of a tube with polygons and gives each vertex a texture coordinate. Rings of
 * equal size get quads, others a strip of triangles. u follows the vertex's angle, with at most
 * one seam vertex per ring where it wraps, and v is constant along each ring. Vertices and uvs are
 * appended in pairs, so the two arrays stay in step.
 */
#include "geo/wire/ring_bridging.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zv::geo::wire {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kThreeHalvesPi = 4.71238898038469;

// u of the vertices on one ring: first-position vertices at the seam take
// 1, next-position ones 0, all others their angle.
struct RingU {
    RingU(int32_t size, const BridgeTexture& texture, bool mirror)
        : size(size), seam(seamIndex(size, texture.uOffset)), texture(texture), mirror(mirror) {}

    float at(int32_t q, bool next) const {
        // The angle value falls as q grows, so a quad reaching the seam ends at 0 and the next
        // begins at 1, instead of one quad spanning the wrap.
        const double g = q == seam ? (next ? 0.0 : 1.0) : ringAngleU(q, size, texture.uOffset);
        return static_cast<float>(texture.uStart + (mirror ? 1 - g : g) * (texture.uEnd - texture.uStart));
    }

    int32_t size;
    int32_t seam;
    const BridgeTexture& texture;
    bool mirror;
};

void addVertex(WireBatch& batch, int64_t point, float u, float v) {
    batch.polyVertices.push_back(static_cast<int32_t>(point));
    batch.vertexUV.push_back({u, v});
}

void closePolygon(WireBatch& batch) {
    batch.polyStart.push_back(static_cast<int32_t>(batch.polyVertices.size()));
}

}  // namespace

// For size 4 and no offset, q = 0, 1, 2, 3 give about 0, 0.75, 0.5, 0.25.
double ringAngleU(int32_t q, int32_t size, double uOffset) {
    double a = std::fmod(kTwoPi * (q + 1) / size + std::numbers::pi - kThreeHalvesPi, kTwoPi);
    // fmod keeps the sign, and q = 0 in a ring of 8 comes out as -pi / 4.
    if (a < 0) {
        a += kTwoPi;
    }
    const double x = 1 - a / kTwoPi + uOffset;
    return x - std::floor(x);
}

int32_t seamIndex(int32_t size, double uOffset) {
    int32_t candidate = -1;
    // Vertices are 1 / size apart, so with five or more one lies within 0.1 of the wrap. A smaller
    // ring may have none and get -1, as size 4 with offset 0.125 does, its nearest being 0.125
    // away.
    double bound = 0.100001;
    for (int32_t q = 0; q < size; ++q) {
        const double a = ringAngleU(q, size, uOffset);
        const double dist = std::min(a, 1 - a);
        // The 1e-9 margin lets near ties go to the lower index.
        if (dist < bound - 1e-9 || (candidate < 0 && dist <= bound)) {
            candidate = q;
            bound = dist;
        }
    }
    return candidate;
}

void bridgeRings(WireBatch& batch, int32_t from, int32_t to, int32_t offset, bool mirror, float vFrom,
                 float vTo, const BridgeTexture& texture) {
    const TubeRing r = batch.rings[static_cast<std::size_t>(from)];
    const TubeRing s = batch.rings[static_cast<std::size_t>(to)];
    const int32_t n = r.size;
    const int32_t m = s.size;
    const RingU uR(n, texture, mirror);
    if (n == m) {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t i1 = i + 1 == n ? 0 : i + 1;
            // Both rings take u from the first ring's index, so offset shifts the points but not
            // the texture.
            const float u0 = uR.at(i, false);
            const float u1 = uR.at(i1, true);
            addVertex(batch, r.firstPoint + i, u0, vFrom);
            addVertex(batch, s.firstPoint + (i + offset) % n, u0, vTo);
            addVertex(batch, s.firstPoint + (i1 + offset) % n, u1, vTo);
            addVertex(batch, r.firstPoint + i1, u1, vFrom);
            closePolygon(batch);
        }
        return;
    }
    const RingU uN(m, texture, mirror);
    int32_t k = n - 1;
    int32_t j = m - 1;
    int32_t dR = 0;
    int32_t dN = 0;
    while (dR < n || dN < m) {
        addVertex(batch, r.firstPoint + k, uR.at(k, false), vFrom);
        addVertex(batch, s.firstPoint + j, uN.at(j, false), vTo);
        // Advances the ring whose next vertex comes first as a fraction of the turn, r on ties,
        // until both have gone round, which makes n + m triangles. For n = 3 and m = 4 the steps
        // go s, r, s, r, s, r, s.
        if (dN == m || (dR < n && static_cast<double>(dN + 1) / m >= static_cast<double>(dR + 1) / n)) {
            k = k + 1 == n ? 0 : k + 1;
            ++dR;
            addVertex(batch, r.firstPoint + k, uR.at(k, true), vFrom);
        } else {
            j = j + 1 == m ? 0 : j + 1;
            ++dN;
            addVertex(batch, s.firstPoint + j, uN.at(j, true), vTo);
        }
        closePolygon(batch);
    }
}

}  // namespace zv::geo::wire
