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
ZV_WRANGLE_KERNEL(kFMod) {
    for (size_t i = 0; i < n; ++i) {
        float x, y;
        std::memcpy(&x, a + i, 4);
        std::memcpy(&y, b + i, 4);
        float r = 0.0f;
        if (y != 0.0f) {
            r = std::fmod(x, y);
            if (r != 0.0f && (r < 0.0f) != (y < 0.0f)) {
                r += y;
            }
        }
        std::memcpy(dst + i, &r, 4);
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
