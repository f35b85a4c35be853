// Integer, conversion, selection and move kernels, per target. Wrapping
// arithmetic runs on unsigned lanes.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "wrangle/kernels/kernel_ids.h"

#undef HWY_TARGET_INCLUDE
// The kernels map 32-bit words from the operand arrays a, b and c to dst, reading them as signed,
// unsigned or float lanes as the operation needs. Simple ones pass a lambda to the unary, binary
// or ternary loop, while conversion and moves run loops of their own. Division and modulo share a
// quotient helper, which has one form for the scalar target and one for vector targets, with equal
// results. Highway includes the file again for each target through the path defined here, so the
// path must follow the file if it moves.
#define HWY_TARGET_INCLUDE "wrangle/kernels/kernels_int.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include "wrangle/kernels/kernel_loops-inl.h"

HWY_BEFORE_NAMESPACE();
namespace zv::wrangle::HWY_NAMESPACE {

namespace {

// Keeps the low five bits of a count, since a vector shift by 32 or more has no portable result:
// 33 shifts by 1 and -1 shifts by 31.
HWY_INLINE VU shiftCount(VU y) {
    return hn::And(y, hn::Set(DU(), 31u));
}

}  // namespace

ZV_WRANGLE_KERNEL(kIAdd) {
    binary(dst, a, b, n, loadU, [](VU x, VU y) HWY_ATTR { return hn::Add(x, y); });
}
ZV_WRANGLE_KERNEL(kISub) {
    binary(dst, a, b, n, loadU, [](VU x, VU y) HWY_ATTR { return hn::Sub(x, y); });
}
// The low 32 bits of a product are the same for signed and unsigned operands, so 65536 * 65536
// gives 0 and -2 * 3 gives the word of -6.
ZV_WRANGLE_KERNEL(kIMul) {
    binary(dst, a, b, n, loadU, [](VU x, VU y) HWY_ATTR { return hn::Mul(x, y); });
}
#if HWY_TARGET == HWY_SCALAR
namespace {

// The quotient truncated toward zero through double precision (exact for 32-bit
// operands); INT_MIN / -1 wraps to INT_MIN.
HWY_INLINE uint32_t quotient(int32_t x, int32_t y) {
    return static_cast<uint32_t>(static_cast<int64_t>(static_cast<double>(x) / static_cast<double>(y)));
}

}  // namespace

ZV_WRANGLE_KERNEL(kIDiv) {
    for (size_t i = 0; i < n; ++i) {
        const int32_t x = static_cast<int32_t>(a[i]);
        const int32_t y = static_cast<int32_t>(b[i]);
        dst[i] = y == 0 ? 0u : quotient(x, y);
    }
}
// Floored modulo: the remainder takes the sign of the divisor, and a zero divisor gives 0. For -7
// and 3 the quotient is -2, r is -7 + 6 = -1, and adding 3 gives 2; for 7 and -3, r is 1 and
// becomes -2.
ZV_WRANGLE_KERNEL(kIMod) {
    for (size_t i = 0; i < n; ++i) {
        const int32_t x = static_cast<int32_t>(a[i]);
        const int32_t y = static_cast<int32_t>(b[i]);
        uint32_t r = 0;
        if (y != 0) {
            // Unsigned arithmetic lets the product wrap: INT_MIN and -1 multiply back to INT_MIN,
            // which leaves 0.
            r = a[i] - b[i] * quotient(x, y);
            if (r != 0 && (static_cast<int32_t>(r) < 0) != (y < 0)) {
                r += b[i];
            }
        }
        dst[i] = r;
    }
}
#else
// The quotients of one vector as the scalar form gives them, each half of
// the lanes divided in double precision.
HWY_INLINE VI quotients(VI x, VI y) {
    const DI di;
    const hn::Half<DI> dh;
    const hn::Repartition<double, DI> dd;
    const auto zero = hn::Eq(y, hn::Zero(di));
    // Zero divisors become 1 so that the division stays finite; the last line clears those lanes.
    const VI divisor = hn::IfThenElse(zero, hn::Set(di, 1), y);
    // A double takes two 32-bit lanes, so a full vector of integers has to be promoted and divided
    // in two halves.
    const auto half = [&](hn::Vec<hn::Half<DI>> p, hn::Vec<hn::Half<DI>> q) HWY_ATTR {
        return hn::DemoteTo(dh, hn::Div(hn::PromoteTo(dd, p), hn::PromoteTo(dd, q)));
    };
    // Combine takes the upper half first; swapping the two would exchange the lanes' results.
    VI r = hn::Combine(di, half(hn::UpperHalf(dh, x), hn::UpperHalf(dh, divisor)),
                       half(hn::LowerHalf(dh, x), hn::LowerHalf(dh, divisor)));
    // 2147483648 does not fit a signed lane when demoted, so this one pair of operands gets its
    // wrapped result by hand.
    const VI intMin = hn::Set(di, INT32_MIN);
    r = hn::IfThenElse(hn::And(hn::Eq(x, intMin), hn::Eq(y, hn::Set(di, -1))), intMin, r);
    return hn::IfThenZeroElse(zero, r);
}

ZV_WRANGLE_KERNEL(kIDiv) {
    binary(dst, a, b, n, loadI, [](VI x, VI y) HWY_ATTR { return quotients(x, y); });
}
ZV_WRANGLE_KERNEL(kIMod) {
    binary(dst, a, b, n, loadI, [](VI x, VI y) HWY_ATTR {
        const DI di;
        const DU du;
        const VU r =
            hn::Sub(hn::BitCast(du, x), hn::Mul(hn::BitCast(du, y), hn::BitCast(du, quotients(x, y))));
        const VI ri = hn::BitCast(di, r);
        // The divisor is added only where the remainder is non-zero and its sign differs from the
        // divisor's; an exact multiple such as 6 and -3 must stay 0.
        const auto otherSign = hn::Xor(hn::Lt(ri, hn::Zero(di)), hn::Lt(y, hn::Zero(di)));
        const auto fix = hn::AndNot(hn::Eq(ri, hn::Zero(di)), otherSign);
        const VI fixed = hn::IfThenElse(fix, hn::BitCast(di, hn::Add(r, hn::BitCast(du, y))), ri);
        // With a zero divisor the quotient is 0 and r is still x, so the lane has to be cleared
        // here.
        return hn::IfThenZeroElse(hn::Eq(y, hn::Zero(di)), fixed);
    });
}
#endif
ZV_WRANGLE_KERNEL(kIMin) {
    binary(dst, a, b, n, loadI, [](VI x, VI y) HWY_ATTR { return hn::Min(x, y); });
}
ZV_WRANGLE_KERNEL(kIMax) {
    binary(dst, a, b, n, loadI, [](VI x, VI y) HWY_ATTR { return hn::Max(x, y); });
}
ZV_WRANGLE_KERNEL(kIAnd) {
    binary(dst, a, b, n, loadU, [](VU x, VU y) HWY_ATTR { return hn::And(x, y); });
}
ZV_WRANGLE_KERNEL(kIOr) {
    binary(dst, a, b, n, loadU, [](VU x, VU y) HWY_ATTR { return hn::Or(x, y); });
}
ZV_WRANGLE_KERNEL(kIXor) {
    binary(dst, a, b, n, loadU, [](VU x, VU y) HWY_ATTR { return hn::Xor(x, y); });
}
ZV_WRANGLE_KERNEL(kIAndNot) {
    // Highway's AndNot inverts its first argument, so the swapped order gives a & ~b.
    binary(dst, a, b, n, loadU, [](VU x, VU y) HWY_ATTR { return hn::AndNot(y, x); });
}
ZV_WRANGLE_KERNEL(kIShl) {
    binary(dst, a, b, n, loadU, [](VU x, VU y) HWY_ATTR { return x << shiftCount(y); });
}
// The signed view makes this shift copy the sign bit: -8 by 1 gives -4, where kIShrU gives
// 0x7FFFFFFC.
ZV_WRANGLE_KERNEL(kIShr) {
    binary(dst, a, b, n, loadU,
           [](VU x, VU y) HWY_ATTR { return hn::BitCast(DI(), x) >> hn::BitCast(DI(), shiftCount(y)); });
}
ZV_WRANGLE_KERNEL(kIShrU) {
    binary(dst, a, b, n, loadU, [](VU x, VU y) HWY_ATTR { return x >> shiftCount(y); });
}
ZV_WRANGLE_KERNEL(kINeg) {
    unary(dst, a, n, loadU, [](VU x) HWY_ATTR { return hn::Sub(hn::Zero(DU()), x); });
}
// Negation on unsigned lanes wraps, so INT_MIN stays INT_MIN.
ZV_WRANGLE_KERNEL(kIAbs) {
    unary(dst, a, n, loadU, [](VU x) HWY_ATTR {
        const auto negative = hn::Lt(hn::BitCast(DI(), x), hn::Zero(DI()));
        return hn::IfThenElse(hn::RebindMask(DU(), negative), hn::Sub(hn::Zero(DU()), x), x);
    });
}
ZV_WRANGLE_KERNEL(kINot) {
    unary(dst, a, n, loadU, [](VU x) HWY_ATTR { return truth(hn::Eq(x, hn::Zero(DU()))); });
}
ZV_WRANGLE_KERNEL(kIBNot) {
    unary(dst, a, n, loadU, [](VU x) HWY_ATTR { return hn::Not(x); });
}
ZV_WRANGLE_KERNEL(kIBool) {
    unary(dst, a, n, loadU, [](VU x) HWY_ATTR { return truth(hn::Not(hn::Eq(x, hn::Zero(DU())))); });
}
ZV_WRANGLE_KERNEL(kIMask) {
    unary(dst, a, n, loadU,
          [](VU x) HWY_ATTR { return hn::VecFromMask(DU(), hn::Not(hn::Eq(x, hn::Zero(DU())))); });
}
ZV_WRANGLE_KERNEL(kILt) {
    binary(dst, a, b, n, loadI, [](VI x, VI y) HWY_ATTR { return truth(hn::Lt(x, y)); });
}
ZV_WRANGLE_KERNEL(kILe) {
    binary(dst, a, b, n, loadI, [](VI x, VI y) HWY_ATTR { return truth(hn::Not(hn::Gt(x, y))); });
}
ZV_WRANGLE_KERNEL(kIGt) {
    binary(dst, a, b, n, loadI, [](VI x, VI y) HWY_ATTR { return truth(hn::Gt(x, y)); });
}
ZV_WRANGLE_KERNEL(kIGe) {
    binary(dst, a, b, n, loadI, [](VI x, VI y) HWY_ATTR { return truth(hn::Not(hn::Lt(x, y))); });
}
ZV_WRANGLE_KERNEL(kIEq) {
    binary(dst, a, b, n, loadU, [](VU x, VU y) HWY_ATTR { return truth(hn::Eq(x, y)); });
}
ZV_WRANGLE_KERNEL(kINe) {
    binary(dst, a, b, n, loadU, [](VU x, VU y) HWY_ATTR { return truth(hn::Not(hn::Eq(x, y))); });
}
// The upper bound is applied last and wins when the bounds cross: 5 with lo 10 and hi 3 gives 3.
ZV_WRANGLE_KERNEL(kIClamp) {
    ternary(dst, a, b, c, n, loadI, [](VI x, VI lo, VI hi) HWY_ATTR { return hn::Min(hn::Max(x, lo), hi); });
}
// Integers beyond 2^24 in magnitude may be rounded, as a float holds 24 significant bits.
ZV_WRANGLE_KERNEL(kI2F) {
    unary(dst, a, n, loadI, [](VI x) HWY_ATTR { return hn::ConvertTo(DF(), x); });
}
// The vector conversion for lanes within the 32-bit range (the others convert
// 0), a 64-bit scalar conversion for the others (NaN, infinities and
// |a| >= 9.2e18 give 0).
ZV_WRANGLE_KERNEL(kF2I) {
    const DF df;
    const size_t w = hn::Lanes(df);
    for (size_t i = 0; i < n; i += w) {
        const VF x = loadF(a + i);
        // 2147483520 is the largest float below 2^31. NaN fails the comparison and so counts as
        // out of range.
        const auto inRange = hn::Le(hn::Abs(x), hn::Set(df, 2147483520.0f));
        store(hn::ConvertTo(DI(), hn::IfThenElseZero(inRange, x)), dst + i);
        if (hn::AllTrue(df, inRange)) {
            continue;
        }
        for (size_t k = i; k < i + w; ++k) {
            float v;
            std::memcpy(&v, a + k, 4);
            if (std::fabs(v) <= 2147483520.0f) {
                continue;
            }
            // The 64-bit value is cut to its low 32 bits, so 3e9 gives the word of -1294967296.
            // The 9.2e18 limit lies below 2^63, which keeps the cast defined.
            dst[k] = std::isfinite(v) && std::fabs(v) < 9.2e18f
                         ? static_cast<uint32_t>(static_cast<int64_t>(v))
                         : 0u;
        }
    }
}
// The test is on the raw word, so a condition holding the float -0.0 (0x80000000) selects b, and
// only an all-zero word selects c.
ZV_WRANGLE_KERNEL(kSel) {
    ternary(dst, a, b, c, n, loadU, [](VU cond, VU x, VU y) HWY_ATTR {
        return hn::IfThenElse(hn::Not(hn::Eq(cond, hn::Zero(DU()))), x, y);
    });
}
ZV_WRANGLE_KERNEL(kMov) {
    // memcpy does not allow overlap, so a move onto itself is skipped; other ranges must be
    // disjoint.
    if (dst != a && n > 0) {
        std::memcpy(dst, a, n * sizeof(uint32_t));
    }
}
// Copies a where the mask word in b is non-zero and writes dst's own word back elsewhere. It works
// in whole vectors, so the three arrays need room for n rounded up to the vector width.
ZV_WRANGLE_KERNEL(kMovM) {
    const size_t w = hn::Lanes(DU());
    for (size_t i = 0; i < n; i += w) {
        const VU set = loadU(b + i);
        store(hn::IfThenElse(hn::Not(hn::Eq(set, hn::Zero(DU()))), loadU(a + i), loadU(dst + i)), dst + i);
    }
}

}  // namespace zv::wrangle::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();
