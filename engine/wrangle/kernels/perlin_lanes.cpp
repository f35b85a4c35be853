// Four-dimensional gradient noise for whole vectors of lanes, per target:
// the lattice hash, gradients, fade and order of operations of the scalar
// noise::perlin, so that both give the same bits.
#include <cstdint>

#include "wrangle/kernels/kernels.h"

#undef HWY_TARGET_INCLUDE
// For each vector of points the code splits the four coordinates into lattice cell, fraction and
// fade, hashes the corners of the surrounding cell, and takes a gradient dot product at each one.
// The corner values are then blended one axis at a time and mapped to a range centred on 0.5.
// Float operations must keep their order, since regrouping them changes the rounding and so the
// bits.
#define HWY_TARGET_INCLUDE "wrangle/kernels/perlin_lanes.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include "wrangle/kernels/kernel_loops-inl.h"

HWY_BEFORE_NAMESPACE();
namespace zv::wrangle::HWY_NAMESPACE {

namespace {

// A bijective mix of 32-bit words: xor-shifts and multiplications by odd constants can each be
// undone, so distinct inputs keep distinct hashes.
HWY_INLINE VU lowbias32(VU h) {
    const DU du;
    h = hn::Xor(h, hn::ShiftRight<16>(h));
    h = hn::Mul(h, hn::Set(du, 0x7FEB352Du));
    h = hn::Xor(h, hn::ShiftRight<15>(h));
    h = hn::Mul(h, hn::Set(du, 0x846CA68Bu));
    return hn::Xor(h, hn::ShiftRight<16>(h));
}

// Lattice cell, fraction and fade of one coordinate.
struct Axis {
    VU cell;
    VF fraction;
    VF fade;
};

HWY_INLINE Axis axisOf(VF v) {
    const DF df;
    const DI di;
    VI i = hn::ConvertTo(di, convertible(v));
    // Conversion truncates toward zero, so negative fractions need one less to reach the floor:
    // -1.25 converts to -1, becomes -2, and leaves the fraction 0.75.
    i = hn::IfThenElse(hn::RebindMask(di, hn::Lt(v, hn::ConvertTo(df, i))), hn::Sub(i, hn::Set(di, 1)), i);
    const VF f = hn::Sub(v, hn::ConvertTo(df, i));
    // The fade is f^3 (f (6f - 15) + 10), which runs from 0 to 1 with flat ends. At f = 0.5, t1 is
    // -12, t2 is 4 and the fade is 0.125 * 4 = 0.5.
    const VF t1 = hn::Sub(hn::Mul(f, hn::Set(df, 6.0f)), hn::Set(df, 15.0f));
    const VF t2 = hn::Add(hn::Mul(t1, f), hn::Set(df, 10.0f));
    const VF cube = hn::Mul(hn::Mul(f, f), f);
    return {hn::BitCast(DU(), i), f, hn::Mul(cube, t2)};
}

// Bits 3 and 4 of the hash choose which gradient component is zero, and bits 0 to 2 give the signs
// of the other three. For h = 9 the gradient is (-1, 0, 1, 1), so the value is -px + pz + pw.
HWY_INLINE VF cornerValue(VU h, VF px, VF py, VF pz, VF pw) {
    const DF df;
    const DU du;
    const VF one = hn::Set(df, 1.0f);
    const VF minusOne = hn::Set(df, -1.0f);
    const auto bit = [&](uint32_t b) HWY_ATTR {
        return hn::RebindMask(df, hn::Eq(hn::And(h, hn::Set(du, b)), hn::Set(du, b)));
    };
    const VF s0 = hn::IfThenElse(bit(1u), minusOne, one);
    const VF s1 = hn::IfThenElse(bit(2u), minusOne, one);
    const VF s2 = hn::IfThenElse(bit(4u), minusOne, one);
    const VU k = hn::And(hn::ShiftRight<3>(h), hn::Set(du, 3u));
    const auto kIs = [&](uint32_t v) HWY_ATTR {
        return hn::RebindMask(df, hn::Eq(k, hn::Set(du, v)));
    };
    const VF zero = hn::Zero(df);
    const VF gx = hn::IfThenElse(kIs(0), zero, s0);
    const VF gy = hn::IfThenElse(kIs(0), s0, hn::IfThenElse(kIs(1), zero, s1));
    const VF gz = hn::IfThenElse(hn::Or(kIs(0), kIs(1)), s1, hn::IfThenElse(kIs(2), zero, s2));
    const VF gw = hn::IfThenElse(kIs(3), zero, s2);
    return hn::Add(hn::Add(hn::Add(hn::Mul(py, gy), hn::Mul(px, gx)), hn::Mul(pz, gz)), hn::Mul(pw, gw));
}

HWY_INLINE VF loadPlane(const float* plane, size_t i) {
    return plane ? hn::LoadU(DF(), plane + i) : hn::Zero(DF());
}

}  // namespace

void perlinImpl(const float* const* planes, float* out, size_t n) {
    const DF df;
    const DU du;
    const size_t w = hn::Lanes(df);
    // Without a w plane the w fraction and its fade are 0, so the eight corners at w + 1 would
    // have no weight and can be left out.
    const int corners = planes[3] ? 16 : 8;
    const VU golden = hn::Set(du, 0x9E3779B9u);
    const VF one = hn::Set(df, 1.0f);
    for (size_t i = 0; i < n; i += w) {
        Axis axes[4];
        for (int k = 0; k < 4; ++k) {
            axes[k] = axisOf(loadPlane(planes[k], i));
        }
        VF values[16];
        for (int j = 0; j < corners; ++j) {
            const uint32_t dx = j & 1, dy = (j >> 1) & 1, dz = (j >> 2) & 1, dw = (j >> 3) & 1;
            // The hash chains w, z, y and x, mixing between them, so the same numbers on different
            // axes give different hashes. Cell additions wrap, which joins cell -1 to cell 0.
            VU h = hn::Add(hn::Add(axes[3].cell, hn::Set(du, dw)), golden);
            h = hn::Xor(lowbias32(h), hn::Add(axes[2].cell, hn::Set(du, dz)));
            h = hn::Xor(lowbias32(h), hn::Add(axes[1].cell, hn::Set(du, dy)));
            h = hn::Xor(lowbias32(h), hn::Add(axes[0].cell, hn::Set(du, dx)));
            h = lowbias32(h);
            const auto offset = [&](const Axis& axis, uint32_t d) HWY_ATTR {
                // The offset runs from the corner to the point, so the far corner of an axis sees
                // the fraction minus 1.
                return d ? hn::Sub(axis.fraction, one) : hn::Sub(axis.fraction, hn::Zero(df));
            };
            values[j] = cornerValue(h, offset(axes[0], dx), offset(axes[1], dy), offset(axes[2], dz),
                                    offset(axes[3], dw));
        }
        int count = corners;
        // Neighbours 2k and 2k + 1 differ in the lowest axis left, so levels 0, 1, 2 and 3 blend
        // x, y, z and w. Working in place is possible because slot k is written only after the
        // pair it comes from has been read.
        for (int level = 0; count > 1; ++level) {
            count /= 2;
            for (int k = 0; k < count; ++k) {
                const VF lower = values[2 * k];
                values[k] = hn::Add(hn::Mul(hn::Sub(values[2 * k + 1], lower), axes[level].fade), lower);
            }
        }
        // At a lattice point the blended value is 0, so the output there is 0.5.
        hn::StoreU(hn::Add(hn::Mul(values[0], hn::Set(df, 0.341f)), hn::Set(df, 0.5f)), df, out + i);
    }
}

}  // namespace zv::wrangle::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zv::wrangle {

HWY_EXPORT(perlinImpl);

// planes must hold four pointers, null ones included, and each non-null plane must be readable up
// to n rounded up to the vector width.
void perlinNoise(const float* const* planes, float* out, size_t n) {
    HWY_DYNAMIC_DISPATCH(perlinImpl)(planes, out, n);
}

}  // namespace zv::wrangle
#endif
