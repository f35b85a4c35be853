// Transcendental kernels over Highway's vector maths routines, per target.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "wrangle/kernels/kernel_ids.h"

#undef HWY_TARGET_INCLUDE
// Each kernel applies a float function to the lanes of a, or of a and b, and writes dst. Many call
// Highway's maths routines directly after replacing or clamping operands outside the function's
// domain, so that logarithms and inverse sines give a number there. Power runs a vector pass for
// positive bases and then redoes the other lanes through the C library. Two-argument arctangent
// and tangent do their own range reduction and put the signs back at the end.
#define HWY_TARGET_INCLUDE "wrangle/kernels/kernels_math.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include <hwy/contrib/math/math-inl.h>

#include "wrangle/kernels/kernel_loops-inl.h"

HWY_BEFORE_NAMESPACE();
namespace zv::wrangle::HWY_NAMESPACE {

namespace {

// Natural logarithm, 0 where a <= 0 (NaN goes through).
HWY_INLINE VF logOrZero(VF x) {
    return hn::IfThenZeroElse(hn::Le(x, hn::Zero(DF())), hn::Log(DF(), x));
}

// Exponent rounded half away from zero.
float roundedExponent(float e) {
    return e < 0.0f ? -std::floor(0.5f - e) : std::floor(e + 0.5f);
}

}  // namespace

// Positive bases use exp(e log x). Vectors are whole, so a, b and dst need room for n rounded up
// to the vector width.
ZV_WRANGLE_KERNEL(kFPow) {
    const DF df;
    const size_t w = hn::Lanes(df);
    for (size_t i = 0; i < n; i += w) {
        const VF base = loadF(a + i);
        const VF exponent = loadF(b + i);
        const auto positive = hn::Gt(base, hn::Zero(df));
        // Zero, negative and NaN bases take 1 to keep the logarithm in its domain; the lane loop
        // below overwrites their results.
        const VF safeBase = hn::IfThenElse(positive, base, hn::Set(df, 1.0f));
        store(expF(hn::Mul(hn::Log(df, safeBase), exponent)), dst + i);
        if (hn::AllTrue(df, positive)) {
            continue;
        }
        for (size_t k = i; k < i + w; ++k) {
            float x, e;
            std::memcpy(&x, a + k, 4);
            std::memcpy(&e, b + k, 4);
            if (x > 0.0f) {
                continue;
            }
            // A negative base has no real power for a fractional exponent, so the exponent is
            // rounded first: -2 to 2.6 becomes -2 to 3, which is -8. A zero or NaN base keeps its
            // exponent, and 0 to 0 gives 1.
            const float r = std::pow(x, x < 0.0f ? roundedExponent(e) : e);
            std::memcpy(dst + k, &r, 4);
        }
    }
}

// atan of the smaller over the larger magnitude, then moved into its octant
// and quadrant; NaN in either operand gives the NaN word 0x7FFFFFFF.
ZV_WRANGLE_KERNEL(kFAtan2) {
    binary(dst, a, b, n, loadF, [](VF y, VF x) HWY_ATTR {
        const DF df;
        const VF ax = hn::Abs(x);
        const VF ay = hn::Abs(y);
        const VF larger = maxF(ax, ay);
        const VF smaller = minF(ax, ay);
        const auto bothInfinite = hn::And(hn::IsInf(ax), hn::IsInf(ay));
        const auto zeroOrInfinite = hn::Or(hn::Eq(larger, hn::Zero(df)), bothInfinite);
        // The divisor becomes 1 where the division would be 0/0 or infinity/infinity. The ratio is
        // then set to 0 for two zeros and to 1 for two infinities, which leads to a diagonal
        // angle.
        const VF safeLarger = hn::IfThenElse(zeroOrInfinite, hn::Set(df, 1.0f), larger);
        const VF ratio = hn::IfThenElse(
            bothInfinite, hn::Set(df, 1.0f),
            hn::IfThenElseZero(hn::Not(hn::Eq(larger, hn::Zero(df))), hn::Div(smaller, safeLarger)));
        VF angle = hn::Atan(df, ratio);
        // For y = 2 and x = -1 the ratio 0.5 gives 0.4636; as ay > ax it becomes 1.5708 - 0.4636 =
        // 1.1071, and as x < 0 it becomes 3.1416 - 1.1071 = 2.0344. The octant step must come
        // before the quadrant step.
        angle = hn::IfThenElse(hn::Gt(ay, ax), hn::Sub(hn::Set(df, 1.57079637f), angle), angle);
        angle = hn::IfThenElse(hn::Lt(x, hn::Zero(df)), hn::Sub(hn::Set(df, 3.14159274f), angle), angle);
        // The angle is non-negative up to here, and the sign of y picks the half plane, even for a
        // zero: y = -0 with x = -1 gives -pi.
        const VF result = hn::CopySign(angle, y);
        const auto nan = hn::Or(hn::IsNaN(x), hn::IsNaN(y));
        return hn::IfThenElse(nan, hn::BitCast(df, hn::Set(DU(), 0x7FFFFFFFu)), result);
    });
}
ZV_WRANGLE_KERNEL(kFSin) {
    unary(dst, a, n, loadF,
          [](VF x) HWY_ATTR { return nanThrough(x, [](VF v) HWY_ATTR { return hn::Sin(DF(), v); }); });
}
ZV_WRANGLE_KERNEL(kFCos) {
    unary(dst, a, n, loadF,
          [](VF x) HWY_ATTR { return nanThrough(x, [](VF v) HWY_ATTR { return hn::Cos(DF(), v); }); });
}
// Sine over cosine from one octant reduction (fused where the target has FMA).
ZV_WRANGLE_KERNEL(kFTan) {
    unary(dst, a, n, loadF, [](VF v) HWY_ATTR {
        const DF df;
        const DI di;
        const VF x = hn::Abs(v);
        // The multiplier is 4 / pi, so j is the octant number plus 1. Clearing its lowest bit
        // gives the nearest even octant boundary: x = 2 gives 2.546, j = 3 and y = 2.
        const VI j =
            hn::Add(hn::ConvertTo(di, convertible(hn::Mul(x, hn::Set(df, 1.27323949f)))), hn::Set(di, 1));
        const VF y = hn::ConvertTo(df, hn::And(j, hn::Set(di, ~1)));
        // Subtracts y pi/4 in three parts, largest first, because a single float constant would
        // lose low bits of the remainder. For x = 2 this leaves r = 0.4292; r stays within about
        // pi/4 of zero.
        VF r = hn::NegMulAdd(y, hn::Set(df, 0.78515625f), x);
        r = hn::NegMulAdd(y, hn::Set(df, 0.000241875648f), r);
        r = hn::NegMulAdd(y, hn::Set(df, 3.77489506e-8f), r);
        const VF z = hn::Mul(r, r);
        VF p = hn::MulAdd(z, hn::Set(df, -0.000195152956f), hn::Set(df, 0.00833216123f));
        p = hn::MulAdd(p, z, hn::Set(df, -0.166666552f));
        // s approximates sin r and k, below, cos r, both as polynomials in z = r^2.
        const VF s = hn::MulAdd(hn::Mul(p, z), r, r);
        VF q = hn::MulAdd(z, hn::Set(df, 0.0000244331568f), hn::Set(df, -0.00138873165f));
        q = hn::MulAdd(q, z, hn::Set(df, 0.0416666456f));
        q = hn::Mul(hn::Mul(q, z), z);
        const VF k = hn::Add(hn::NegMulAdd(hn::Set(df, 0.5f), z, q), hn::Set(df, 1.0f));
        // Bit 1 of j marks the boundaries at odd multiples of pi/2, where sine and cosine trade
        // places.
        const auto swap = hn::RebindMask(df, hn::Eq(hn::And(j, hn::Set(di, 2)), hn::Set(di, 2)));
        VF sine = hn::IfThenElse(swap, k, s);
        VF cosine = hn::IfThenElse(swap, s, k);
        const VU signBit = hn::Set(DU(), 0x80000000u);
        const VU negative = hn::And(hn::BitCast(DU(), v), signBit);
        // Bit 2 of j moves to the sign bit: sine is negative in the second half turn, and the sign
        // of v is added because tangent is odd.
        const VU octant = hn::ShiftLeft<29>(hn::BitCast(DU(), hn::And(j, hn::Set(di, 4))));
        sine = hn::BitCast(df, hn::Xor(hn::BitCast(DU(), sine), hn::Xor(negative, octant)));
        // Cosine is negative where bit 2 of j - 2 is clear. For x = 2, j - 2 = 1, so cosine
        // becomes -0.4161 and the result is 0.9093 / -0.4161 = -2.185.
        const VU cosineFlip =
            hn::AndNot(hn::ShiftLeft<29>(hn::BitCast(DU(), hn::Sub(j, hn::Set(di, 2)))), signBit);
        cosine = hn::BitCast(df, hn::Xor(hn::BitCast(DU(), cosine), cosineFlip));
        return hn::Div(sine, cosine);
    });
}
// Clamping to [-1, 1] lets an operand just outside through rounding, or one such as 2, give the
// value at the nearest end, here pi/2, instead of NaN.
ZV_WRANGLE_KERNEL(kFAsin) {
    unary(dst, a, n, loadF, [](VF x) HWY_ATTR {
        return hn::Asin(DF(), minF(maxF(hn::Set(DF(), -1.0f), x), hn::Set(DF(), 1.0f)));
    });
}
ZV_WRANGLE_KERNEL(kFAcos) {
    unary(dst, a, n, loadF, [](VF x) HWY_ATTR {
        return hn::Acos(DF(), minF(maxF(hn::Set(DF(), -1.0f), x), hn::Set(DF(), 1.0f)));
    });
}
ZV_WRANGLE_KERNEL(kFAtan) {
    unary(dst, a, n, loadF, [](VF x) HWY_ATTR { return hn::Atan(DF(), x); });
}
ZV_WRANGLE_KERNEL(kFExp) {
    unary(dst, a, n, loadF, [](VF x) HWY_ATTR { return expF(x); });
}
ZV_WRANGLE_KERNEL(kFLog) {
    unary(dst, a, n, loadF, [](VF x) HWY_ATTR { return logOrZero(x); });
}
// Follows the rule of logOrZero: 0 and negative operands give 0 and NaN passes, since it fails the
// comparison.
ZV_WRANGLE_KERNEL(kFLog10) {
    unary(dst, a, n, loadF,
          [](VF x) HWY_ATTR { return hn::IfThenZeroElse(hn::Le(x, hn::Zero(DF())), hn::Log10(DF(), x)); });
}
ZV_WRANGLE_KERNEL(kFSinh) {
    unary(dst, a, n, loadF,
          [](VF x) HWY_ATTR { return nanThrough(x, [](VF v) HWY_ATTR { return hn::Sinh(DF(), v); }); });
}
// Uses the definition (e^-x + e^x) / 2, so x = 0 gives (1 + 1) / 2 = 1.
ZV_WRANGLE_KERNEL(kFCosh) {
    unary(dst, a, n, loadF,
          [](VF x) HWY_ATTR { return hn::Mul(hn::Add(expF(hn::Neg(x)), expF(x)), hn::Set(DF(), 0.5f)); });
}
ZV_WRANGLE_KERNEL(kFTanh) {
    unary(dst, a, n, loadF,
          [](VF x) HWY_ATTR { return nanThrough(x, [](VF v) HWY_ATTR { return hn::Tanh(DF(), v); }); });
}

}  // namespace zv::wrangle::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();
