// Float arithmetic, rounding, selection and comparison kernels, per target.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "wrangle/kernels/kernel_ids.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "wrangle/kernels/kernels_float.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include "wrangle/kernels/kernel_loops-inl.h"

HWY_BEFORE_NAMESPACE();
namespace zv::wrangle::HWY_NAMESPACE {

ZV_WRANGLE_KERNEL(kFAdd) {
    binary(dst, a, b, n, loadF, [](VF x, VF y) HWY_ATTR { return firstNaN(hn::Add(x, y), x, y); });
}
ZV_WRANGLE_KERNEL(kFSub) {
    binary(dst, a, b, n, loadF, [](VF x, VF y) HWY_ATTR { return hn::Sub(x, y); });
}
ZV_WRANGLE_KERNEL(kFMul) {
    binary(dst, a, b, n, loadF, [](VF x, VF y) HWY_ATTR { return firstNaN(hn::Mul(x, y), x, y); });
}
ZV_WRANGLE_KERNEL(kFDiv) {
    binary(dst, a, b, n, loadF, [](VF x, VF y) HWY_ATTR {
        const auto divisor = hn::Not(hn::Eq(y, hn::Zero(DF())));
        return hn::IfThenElseZero(divisor, hn::Div(x, hn::IfThenElse(divisor, y, hn::Set(DF(), 1.0f))));
    });
}
// Floored modulo with the sign of the divisor, 0 for a zero divisor.
float flooredModulo(float x, float y) {
    if (y == 0.0f) {
        return 0.0f;
    }
    float r = std::fmod(x, y);
    if (r != 0.0f && (r < 0.0f) != (y < 0.0f)) {
        r += y;
    }
    return r;
}

// Remainders of finite x by finite non-zero y with the sign of x, exact,
// whatever the quotient: x = mx 2^ex and y = my 2^ey (integer mantissas,
// exponents of the lowest bit), and mx 2^(ex - ey) mod my taken in doubles
// of integers, at most 29 bits of the shift at a time: below 2^53 the
// rounded quotient of t by my never crosses an integer, so t - floor(t / my) my
// is exact.
template <class DD, class DF>
HWY_INLINE hn::Vec<DF> exactRemainder(DD dd, DF df, hn::Vec<DF> xf, hn::Vec<DF> yf) {
    const hn::RebindToSigned<DF> di;
    const auto magnitude = hn::Set(di, 0x7FFFFFFF);
    const auto ax = hn::And(hn::BitCast(di, xf), magnitude);
    const auto ay = hn::And(hn::BitCast(di, yf), magnitude);
    const auto one = hn::Set(di, 1);
    const auto split = [&](hn::Vec<decltype(di)> bits, hn::Vec<DD>& mantissa) HWY_ATTR {
        const auto field = hn::ShiftRight<23>(bits);
        const auto lead = hn::IfThenZeroElse(hn::Eq(field, hn::Zero(di)), hn::Set(di, 0x800000));
        mantissa = hn::PromoteTo(dd, hn::Or(hn::And(bits, hn::Set(di, 0x7FFFFF)), lead));
        return hn::Max(field, one);
    };
    hn::Vec<DD> mx, my;
    const auto ex = split(ax, mx);
    const auto ey = split(ay, my);
    const auto reduce = [&](hn::Vec<DD> t) HWY_ATTR {
        return hn::Sub(t, hn::Mul(hn::Floor(hn::Div(t, my)), my));
    };
    auto r = reduce(mx);
    auto left = hn::Max(hn::Sub(ex, ey), hn::Zero(di));
    while (!hn::AllFalse(di, hn::Gt(left, hn::Zero(di)))) {
        const auto shift = hn::Min(left, hn::Set(di, 29));
        const auto scale =
            hn::PromoteTo(dd, hn::BitCast(df, hn::ShiftLeft<23>(hn::Add(shift, hn::Set(di, 127)))));
        r = reduce(hn::Mul(r, scale));
        left = hn::Sub(left, shift);
    }
    // r 2^(ey - 150) = r 2^(ey - 127) 2^-23, a float.
    const auto unit = hn::PromoteTo(dd, hn::BitCast(df, hn::ShiftLeft<23>(ey)));
    const auto value = hn::DemoteTo(df, hn::Mul(hn::Mul(r, unit), hn::Set(dd, 1.0 / 8388608.0)));
    return hn::IfThenElse(hn::RebindMask(df, hn::Lt(ax, ay)), xf, hn::CopySign(value, xf));
}

// Lanes whose quotient stays below 2^24 take x - trunc(x / y) y in doubles,
// exact there: the double quotient of two floats lies nearer to it than to
// any integer beside it. Other finite lanes take the exact remainder above;
// vectors with an infinite or NaN operand (and a non-zero divisor) go one
// lane at a time through the C library.
ZV_WRANGLE_KERNEL(kFMod) {
    const hn::ScalableTag<double> dd;
    const hn::Rebind<float, decltype(dd)> df;
    const hn::RebindToUnsigned<decltype(df)> du;
    const hn::RebindToSigned<decltype(df)> di;
    const size_t w = hn::Lanes(dd);
    const auto fzero = hn::Zero(df);
    for (size_t i = 0; i < n; i += w) {
        const auto xf = hn::BitCast(df, hn::LoadU(du, a + i));
        const auto yf = hn::BitCast(df, hn::LoadU(du, b + i));
        const auto zeroDivisor = hn::Eq(yf, fzero);
        const auto finite = hn::And(hn::IsFinite(xf), hn::IsFinite(yf));
        if (!hn::AllTrue(df, hn::Or(finite, zeroDivisor))) {
            for (size_t k = i; k < i + w; ++k) {
                float xs, ys;
                std::memcpy(&xs, a + k, 4);
                std::memcpy(&ys, b + k, 4);
                const float r = flooredModulo(xs, ys);
                std::memcpy(dst + k, &r, 4);
            }
            continue;
        }
        const auto x = hn::PromoteTo(dd, xf);
        const auto y = hn::PromoteTo(dd, yf);
        const auto small = hn::Lt(hn::Abs(x), hn::Mul(hn::Abs(y), hn::Set(dd, 16777216.0)));
        hn::Vec<decltype(df)> rf;
        if (hn::AllTrue(dd, hn::Or(small, hn::Eq(y, hn::Zero(dd))))) {
            rf = hn::DemoteTo(df, hn::CopySign(hn::Sub(x, hn::Mul(hn::Trunc(hn::Div(x, y)), y)), x));
        } else {
            // A zero divisor takes 1 here; its lane gives 0 below.
            rf = exactRemainder(dd, df, xf, hn::IfThenElse(zeroDivisor, hn::Set(df, 1.0f), yf));
        }
        const auto other = hn::RebindMask(df, hn::Lt(hn::BitCast(di, hn::Xor(rf, yf)), hn::Zero(di)));
        rf = hn::IfThenElse(hn::And(other, hn::Ne(rf, fzero)), hn::Add(rf, yf), rf);
        rf = hn::IfThenZeroElse(zeroDivisor, rf);
        hn::StoreU(hn::BitCast(du, rf), du, dst + i);
    }
}

ZV_WRANGLE_KERNEL(kFMin) {
    binary(dst, a, b, n, loadF, [](VF x, VF y) HWY_ATTR { return minF(x, y); });
}
ZV_WRANGLE_KERNEL(kFMax) {
    binary(dst, a, b, n, loadF, [](VF x, VF y) HWY_ATTR { return maxF(x, y); });
}
ZV_WRANGLE_KERNEL(kFMadd) {
    ternary(dst, a, b, c, n, loadF,
            [](VF x, VF y, VF z) HWY_ATTR { return firstNaN(hn::Add(hn::Mul(x, y), z), x, y, z); });
}
ZV_WRANGLE_KERNEL(kFLerp) {
    ternary(dst, a, b, c, n, loadF, [](VF x, VF y, VF t) HWY_ATTR {
        return firstNaN(hn::Add(x, hn::Mul(hn::Sub(y, x), t)), x, y, t);
    });
}
ZV_WRANGLE_KERNEL(kFNeg) {
    unary(dst, a, n, loadU, [](VU x) HWY_ATTR { return hn::Xor(x, hn::Set(DU(), 0x80000000u)); });
}
ZV_WRANGLE_KERNEL(kFAbs) {
    unary(dst, a, n, loadU, [](VU x) HWY_ATTR { return hn::And(x, hn::Set(DU(), 0x7FFFFFFFu)); });
}
ZV_WRANGLE_KERNEL(kFSqrt) {
    unary(dst, a, n, loadF,
          [](VF x) HWY_ATTR { return hn::IfThenZeroElse(hn::Lt(x, hn::Zero(DF())), hn::Sqrt(x)); });
}
ZV_WRANGLE_KERNEL(kFFloor) {
    unary(dst, a, n, loadF, [](VF x) HWY_ATTR { return floorF(x); });
}
ZV_WRANGLE_KERNEL(kFCeil) {
    unary(dst, a, n, loadF, [](VF x) HWY_ATTR { return rounded(hn::Ceil(x), x); });
}
ZV_WRANGLE_KERNEL(kFFrac) {
    unary(dst, a, n, loadF, [](VF x) HWY_ATTR { return hn::Sub(x, floorF(x)); });
}
ZV_WRANGLE_KERNEL(kFRint) {
    unary(dst, a, n, loadF, [](VF x) HWY_ATTR { return floorF(hn::Add(x, hn::Set(DF(), 0.5f))); });
}
ZV_WRANGLE_KERNEL(kFTrunc) {
    unary(dst, a, n, loadF, [](VF x) HWY_ATTR { return rounded(hn::Trunc(x), x); });
}
ZV_WRANGLE_KERNEL(kFSign) {
    unary(dst, a, n, loadF, [](VF x) HWY_ATTR {
        const VF zero = hn::Zero(DF());
        return hn::IfThenElse(hn::Gt(x, zero), hn::Set(DF(), 1.0f),
                              hn::IfThenElseZero(hn::Lt(x, zero), hn::Set(DF(), -1.0f)));
    });
}
ZV_WRANGLE_KERNEL(kFClamp) {
    ternary(dst, a, b, c, n, loadF, [](VF x, VF lo, VF hi) HWY_ATTR { return minF(maxF(x, lo), hi); });
}
ZV_WRANGLE_KERNEL(kFLt) {
    binary(dst, a, b, n, loadF, [](VF x, VF y) HWY_ATTR { return truth(hn::Lt(x, y)); });
}
ZV_WRANGLE_KERNEL(kFLe) {
    binary(dst, a, b, n, loadF, [](VF x, VF y) HWY_ATTR { return truth(hn::Le(x, y)); });
}
ZV_WRANGLE_KERNEL(kFGt) {
    binary(dst, a, b, n, loadF, [](VF x, VF y) HWY_ATTR { return truth(hn::Gt(x, y)); });
}
ZV_WRANGLE_KERNEL(kFGe) {
    binary(dst, a, b, n, loadF, [](VF x, VF y) HWY_ATTR { return truth(hn::Ge(x, y)); });
}
ZV_WRANGLE_KERNEL(kFEq) {
    binary(dst, a, b, n, loadF, [](VF x, VF y) HWY_ATTR { return truth(hn::Eq(x, y)); });
}
// Not-equal as the complement of the ordered equality, so NaN counts as unequal everywhere.
ZV_WRANGLE_KERNEL(kFNe) {
    binary(dst, a, b, n, loadF, [](VF x, VF y) HWY_ATTR { return truth(hn::Not(hn::Eq(x, y))); });
}
ZV_WRANGLE_KERNEL(kFIsNan) {
    unary(dst, a, n, loadF, [](VF x) HWY_ATTR { return truth(hn::Not(hn::Eq(x, x))); });
}
ZV_WRANGLE_KERNEL(kFIsFinite) {
    unary(dst, a, n, loadU, [](VU x) HWY_ATTR {
        const VU exponent = hn::Set(DU(), 0x7F800000u);
        return truth(hn::Not(hn::Eq(hn::And(x, exponent), exponent)));
    });
}

}  // namespace zv::wrangle::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();
