/*
 * Appends to ctx.out the lattice points of one box whose field value falls in a wanted range.
 * emitCellPoints makes a full pass and then optional extra passes near the iso value; each goes
 * straight to emitLatticeBox or, for the tetrahedral layout, through emitTetrahedralCell, which
 * calls it for four shifted lattices. emitLatticeBox walks the indices, thins, jitters and
 * samples, then leaves the choice to keepInRange or keepDithered. Random choices come from hashes
 * of indices or positions with the pass seed, so no generator state is carried from box to box.
 */
#include "geo/volume/lattice_points.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "core/math/mix64.h"

namespace zv::geo::volume {

namespace {

constexpr uint64_t kLatticeGamma = 0x9e3779b97f4a7c15ull;
// Lattice indices beyond 2^62 have no int64 neighbour to step to.
constexpr float kLargestIndex = 4.611686e18f;
// Boxes are a few spacings wide.
constexpr float kLargestSpan = 1048576.0f;
constexpr float kMostPasses = 2147483648.0f;

uint64_t hash(uint64_t v) {
    return math::mix64(v + kLatticeGamma);
}

// Widened to 64 bits, so the shift left by one in the callers loses no bit.
uint64_t bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

float unit(uint64_t h) {
    return static_cast<float>(h >> 40) * 5.9604645e-08f;
}

float maxJitter(const LatticeSettings& s) {
    return std::max({s.jitter.x, s.jitter.y, s.jitter.z});
}

float centreSample(const Field& f, const math::Vec3f& boxMin, const math::Vec3f& d) {
    const math::Vec3f c = boxMin + d * 0.5f;
    return f.sample(c.x, c.y, c.z);
}

bool keepInRange(float v, float lower, float iso) {
    return lower <= v && v <= iso;
}

// Keeps values at least a spacing inside the range, drops those more than a spacing outside, and
// lets the chance fall linearly between. With lower -1, isoValue 0 and spacing 0.1, v = 0.05 gives
// t = 0.75, so about one point in four stays.
bool keepDithered(const LatticeContext& ctx, const math::Vec3f& p, float v, float lower, float seed,
                  float cy1, float cz1) {
    const LatticeSettings& s = ctx.settings;
    const float sep = s.spacing;
    if (lower + sep <= v && v <= s.isoValue - sep) {
        return true;
    }
    if (!(v >= lower - sep && v <= s.isoValue + sep)) {
        return false;
    }
    // A ditherCos of -1 or less skips the direction test and its six samples.
    if (s.ditherCos > -1.0f) {
        const double hv = ctx.field.sdf->voxelSize / 2;
        double g[3];
        for (int a = 0; a < 3; ++a) {
            double up[3] = {p.x, p.y, p.z};
            double down[3] = {p.x, p.y, p.z};
            up[a] += hv;
            down[a] -= hv;
            // Not divided by the step, since only the direction of the gradient is used.
            g[a] = static_cast<double>(ctx.field.sample(up[0], up[1], up[2]) -
                                       ctx.field.sample(down[0], down[1], down[2]));
        }
        const double l2 = g[0] * g[0] + g[1] * g[1] + g[2] * g[2];
        double n[3] = {0, 0, 0};
        if (l2 > 0) {
            const double l = std::sqrt(l2);
            for (int a = 0; a < 3; ++a) {
                n[a] = g[a] / l;
            }
        }
        const math::Vec3f& nd = s.ditherNormal;
        const double c = (nd.x * n[0] + nd.y * n[1]) + nd.z * n[2];
        // Where the gradient turns too far from ditherNormal, the plain range test gives a sharp
        // edge. A zero gradient gives c = 0.
        if (c < s.ditherCos) {
            return keepInRange(v, lower, s.isoValue);
        }
    }
    const float t = std::max((lower + sep) - v, v - (s.isoValue - sep)) / (sep + sep);
    const uint64_t hx = hash(bits(seed + p.x) ^ 0xb6334742f3f220afull);
    const uint64_t hy = hash(bits(p.y + cy1) ^ hx);
    const float ud = unit(hash((bits(p.z + cz1) << 1) ^ hy));
    return 1.0f - t > ud;
}

}  // namespace

void emitLatticeBox(const LatticeContext& ctx, const math::Vec3f& sp, const math::Vec3f& boxMin,
                    const math::Vec3f& boxMax, const math::Vec3f& off, float seed, float ratio, float lower) {
    const LatticeSettings& s = ctx.settings;
    int64_t first[3] = {};
    float last[3] = {};
    // No axis takes more indices than the box spans: far from the offset,
    // float indices lose their precision and would run on far past the box.
    int64_t end[3] = {};
    for (int a = 0; a < 3; ++a) {
        // Shifting both ends by the same small amount gives a point on a shared face to one box
        // only. With spacing 1 and offset 0, the box from 0 to 2 takes indices 1 and 2, and the
        // box from 2 to 4 takes 3 and 4.
        const float e = 0.001f * sp[a];
        const float lowest = std::ceil((boxMin[a] - off[a] + e) / sp[a]);
        // The negated form also stops NaN and infinity, which must not reach the cast below.
        if (!(std::fabs(lowest) <= kLargestIndex)) {
            return;
        }
        first[a] = static_cast<int64_t>(lowest);
        last[a] = std::floor((boxMax[a] - off[a] + e) / sp[a]);
        const float span = std::floor((boxMax[a] - boxMin[a]) / sp[a]);
        end[a] = first[a] + 2 + (span > 0 ? static_cast<int64_t>(std::min(span, kLargestSpan)) : 0);
    }
    if (last[0] < static_cast<float>(first[0])) {
        return;
    }
    const float cx0 = seed * 1.7320508f;
    const float cy1 = (123.0f + seed) * 0.8164966f;
    const float cy0 = cy1 * 1.7320508f;
    const float cz1 = (457.0f + seed) * 1.6329932f;
    const float cz0 = 1.7320508f * cz1;
    const math::Vec3f& j = s.jitter;
    const bool jitter = j.x * j.x + j.y * j.y + j.z * j.z > 0.0f;
    for (int64_t ix = first[0]; ix < end[0] && static_cast<float>(ix) <= last[0]; ++ix) {
        const float x = static_cast<float>(ix);
        // Hashes are built up one axis per loop, so the inner loop only has to mix in z. a0 and b0
        // decide the thinning; the other three chains feed the jitter of one axis each.
        const uint64_t a0 = hash(bits(x + cx0));
        const uint64_t bx = bits(x + seed);
        const uint64_t a1 = hash(bx ^ 0x2983b0d38d1ea04bull);
        const uint64_t a2 = hash(bx ^ 0x632be59bd9b4e019ull);
        const uint64_t a3 = hash(bx ^ 0xc657cb37b369c032ull);
        for (int64_t iy = first[1]; iy < end[1] && static_cast<float>(iy) <= last[1]; ++iy) {
            const float y = static_cast<float>(iy);
            const uint64_t b0 = hash(bits(y + cy0) ^ a0);
            const uint64_t by = bits(y + cy1);
            const uint64_t b1 = hash(by ^ a1);
            const uint64_t b2 = hash(by ^ a2);
            const uint64_t b3 = hash(by ^ a3);
            for (int64_t iz = first[2]; iz < end[2] && static_cast<float>(iz) <= last[2]; ++iz) {
                const float z = static_cast<float>(iz);
                // Drops about this fraction of the points. It needs only the index, so dropped
                // points cost no field sample.
                if (ratio > 0.0f && ratio > unit(hash((bits(z + cz0) << 1) ^ b0))) {
                    continue;
                }
                math::Vec3f p{off.x + sp.x * x, off.y + sp.y * y, off.z + sp.z * z};
                if (jitter) {
                    const uint64_t w = bits(z + cz1) << 1;
                    const float u[3] = {unit(hash(w ^ b2)), unit(hash(w ^ b3)), unit(hash(w ^ b1))};
                    for (int a = 0; a < 3; ++a) {
                        // j is the largest move to either side, not the full width as in
                        // jitterPosition: j = 0.1 and u = 0.75 move p by 0.05.
                        p[a] = p[a] + ((j[a] + j[a]) * u[a] - j[a]);
                    }
                }
                // Sampled after the jitter, so the test applies to where the point ends up.
                const float v = ctx.field.sample(p.x, p.y, p.z);
                const bool kept = s.useDither == 1 ? keepDithered(ctx, p, v, lower, seed, cy1, cz1)
                                                   : keepInRange(v, lower, s.isoValue);
                if (kept) {
                    ctx.out.insert(ctx.out.end(), {p.x, p.y, p.z});
                }
            }
        }
    }
}

void emitTetrahedralCell(const LatticeContext& ctx, const math::Vec3f& spacing, const math::Vec3f& boxMin,
                         const math::Vec3f& boxMax, float seed, float ratio, float lower) {
    const LatticeSettings& s = ctx.settings;
    const math::Vec3f d = boxMax - boxMin;
    const float r = 0.5f * std::sqrt(d.z * d.z + (d.y * d.y + d.x * d.x)) + maxJitter(s);
    const float q = centreSample(ctx.field, boxMin, d);
    // Skips the cell when the value at its centre is out of range by more than half the diagonal
    // plus the jitter. This relies on the field changing no faster than distance does.
    if (lower - r > q || q > s.isoValue + r) {
        return;
    }
    const math::Vec3f sp{spacing.x, 1.6329932f * spacing.y, 1.7320508f * spacing.z};
    const math::Vec3f o0 = s.gridOffset;
    const math::Vec3f o1 = o0 + math::Vec3f{0.5f * spacing.x, 0, (0.5f * spacing.z) * 1.7320508f};
    const math::Vec3f layer{0, 0.8164966f * spacing.y, 0.57735026f * spacing.z};
    const math::Vec3f o2 = o1 + layer;
    const math::Vec3f o3 = o0 + layer;
    emitLatticeBox(ctx, sp, boxMin, boxMax, o0, seed, ratio, lower);
    // Each lattice gets a seed of its own, since equal indices would otherwise repeat the same
    // thinning and jitter.
    emitLatticeBox(ctx, sp, boxMin, boxMax, o1, (1.0f + seed) * 3.1415925f, ratio, lower);
    emitLatticeBox(ctx, sp, boxMin, boxMax, o2, (2.0f + seed) * 2.7182817f, ratio, lower);
    emitLatticeBox(ctx, sp, boxMin, boxMax, o3, (seed + 3.0f) * 1.4142135f, ratio, lower);
}

void emitCellPoints(const LatticeContext& ctx, const math::Vec3f& boxMin, const math::Vec3f& boxMax) {
    const LatticeSettings& s = ctx.settings;
    ctx.passes.add(1);
    const math::Vec3f spacing{s.spacing, s.spacing, s.spacing};
    const math::Vec3f d = boxMax - boxMin;
    const bool tet = s.useTetrahedral != 0;
    // emitTetrahedralCell samples the centre itself, so the tetrahedral path never reads q.
    const float q = tet ? 0.0f : centreSample(ctx.field, boxMin, d);
    if (tet) {
        emitTetrahedralCell(ctx, spacing, boxMin, boxMax, s.jitterSeed, 0, s.minIso);
    } else {
        const float r = 0.5f * std::sqrt((d.x * d.x + d.y * d.y) + d.z * d.z) + maxJitter(s);
        if (!(s.minIso - r > q || q > s.isoValue + r)) {
            emitLatticeBox(ctx, spacing, boxMin, boxMax, s.gridOffset, s.jitterSeed, 0, s.minIso);
        }
    }
    // With the arguments in this order, a NaN extraSamples gives 0 and no extra passes.
    const float h = std::max(0.0f, s.extraSamples);
    const float passes = std::ceil(h);
    const int32_t m = passes < kMostPasses ? static_cast<int32_t>(passes) : INT32_MAX;
    if (m <= 0) {
        return;
    }
    // 2.5 extra samples give 3 passes with ratio 1/6, so each keeps about 5/6 of its points and
    // together they add 2.5 per lattice position.
    const float ratio = 1.0f - h / static_cast<float>(m);
    const float lower = std::max(s.minIso, s.isoValue - s.surfaceBand);
    const float r2 = maxJitter(s) + 0.5f * std::sqrt(d.z * d.z + (d.y * d.y + d.x * d.x));
    float l = 347.137f;
    for (int32_t pass = 0; pass < m; ++pass) {
        ctx.passes.add(1);
        const float seed = s.jitterSeed + l;
        if (tet) {
            emitTetrahedralCell(ctx, spacing, boxMin, boxMax, seed, ratio, lower);
        } else if (!(lower - r2 > q || q > s.isoValue + r2)) {
            emitLatticeBox(ctx, spacing, boxMin, boxMax, s.gridOffset, seed, ratio, lower);
        }
        // Gives the next pass another seed, 347.137 and then about 943.6 above jitterSeed, so that
        // it does not repeat the same points.
        l = l * 2.7182817f;
    }
}

}  // namespace zv::geo::volume
