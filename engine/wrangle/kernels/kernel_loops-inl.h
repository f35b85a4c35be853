// Lane loops shared by the per-target kernel sources; included once per
// target from inside HWY_NAMESPACE (the toggle guard of Highway's -inl files).
#if defined(ZV_WRANGLE_KERNEL_LOOPS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef ZV_WRANGLE_KERNEL_LOOPS_INL_H_
#undef ZV_WRANGLE_KERNEL_LOOPS_INL_H_
#else
#define ZV_WRANGLE_KERNEL_LOOPS_INL_H_
#endif

#include <hwy/highway.h>

#include <hwy/contrib/math/math-inl.h>

HWY_BEFORE_NAMESPACE();
namespace zv::wrangle::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

#define ZV_WRANGLE_KERNEL(name) \
    void name(uint32_t* dst, const uint32_t* a, const uint32_t* b, const uint32_t* c, size_t n)

using DF = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<DF>;
using DU = hn::RebindToUnsigned<DF>;
using VF = hn::Vec<DF>;
using VI = hn::Vec<DI>;
using VU = hn::Vec<DU>;

// Loads of lane words as floats, signed ints or raw bits.
HWY_INLINE VF loadF(const uint32_t* p) {
    return hn::BitCast(DF(), hn::LoadU(DU(), p));
}
HWY_INLINE VI loadI(const uint32_t* p) {
    return hn::BitCast(DI(), hn::LoadU(DU(), p));
}
HWY_INLINE VU loadU(const uint32_t* p) {
    return hn::LoadU(DU(), p);
}
template <class V>
HWY_INLINE void store(V v, uint32_t* p) {
    hn::StoreU(hn::BitCast(DU(), v), DU(), p);
}

// Whole vectors from lane 0 until n is covered; f maps the loaded operands
// of one vector to its result.
template <class Load, class F>
HWY_INLINE void unary(uint32_t* dst, const uint32_t* a, size_t n, Load load, F f) {
    const size_t w = hn::Lanes(DF());
    for (size_t i = 0; i < n; i += w) {
        store(f(load(a + i)), dst + i);
    }
}
template <class Load, class F>
HWY_INLINE void binary(uint32_t* dst, const uint32_t* a, const uint32_t* b, size_t n, Load load, F f) {
    const size_t w = hn::Lanes(DF());
    for (size_t i = 0; i < n; i += w) {
        store(f(load(a + i), load(b + i)), dst + i);
    }
}
template <class Load, class F>
HWY_INLINE void ternary(uint32_t* dst, const uint32_t* a, const uint32_t* b, const uint32_t* c, size_t n,
                        Load load, F f) {
    const size_t w = hn::Lanes(DF());
    for (size_t i = 0; i < n; i += w) {
        store(f(load(a + i), load(b + i), load(c + i)), dst + i);
    }
}

// Int truth words 1 and 0 from a mask of any lane type.
template <class M>
HWY_INLINE VI truth(M m) {
    return hn::IfThenElseZero(hn::RebindMask(DI(), m), hn::Set(DI(), 1));
}

// Compare-and-select minimum and maximum: the second operand when the first
// does not win, so NaN and pairs of zeros give b.
HWY_INLINE VF minF(VF a, VF b) {
    return hn::IfThenElse(hn::Lt(a, b), a, b);
}
HWY_INLINE VF maxF(VF a, VF b) {
    return hn::IfThenElse(hn::Gt(a, b), a, b);
}

HWY_INLINE VF quieted(VF a) {
    return hn::BitCast(DF(), hn::Or(hn::BitCast(DU(), a), hn::Set(DU(), 0x00400000u)));
}

// A NaN result carries the first NaN operand, quieted: the compiler may swap
// the operands of commutative operations, which would pick the other payload.
HWY_INLINE VF firstNaN(VF r, VF a, VF b) {
    return hn::IfThenElse(hn::IsNaN(a), quieted(a), hn::IfThenElse(hn::IsNaN(b), quieted(b), r));
}
HWY_INLINE VF firstNaN(VF r, VF a, VF b, VF c) {
    return firstNaN(hn::IfThenElse(hn::IsNaN(c), quieted(c), r), a, b);
}

// Rounding results as on the targets with a rounding instruction: zero
// results take the sign of a, NaN comes back quieted.
HWY_INLINE VF rounded(VF r, VF a) {
    const VF signOfA = hn::And(a, hn::BitCast(DF(), hn::Set(DU(), 0x80000000u)));
    r = hn::IfThenElse(hn::Eq(r, hn::Zero(DF())), signOfA, r);
    return hn::IfThenElse(hn::IsNaN(a), quieted(a), r);
}
HWY_INLINE VF floorF(VF a) {
    return rounded(hn::Floor(a), a);
}

// Highway's Exp with 0 below -104 and for NaN. Those lanes take Exp(0): the
// routine converts its argument to an integer, which for NaN has no value on
// the fallback target.
HWY_INLINE VF expF(VF a) {
    const auto inRange = hn::Ge(a, hn::Set(DF(), -104.0f));
    return hn::IfThenElseZero(inRange, hn::Exp(DF(), hn::IfThenElseZero(inRange, a)));
}

// a for a float-to-integer conversion, NaN as 2^31 with its sign: every
// target converts that as the x86 targets convert NaN (INT_MAX, INT_MIN when
// negative), while the fallback target converts in C++, where NaN has no
// integer value.
HWY_INLINE VF convertible(VF a) {
    return hn::IfThenElse(hn::IsNaN(a), hn::CopySign(hn::Set(DF(), 2147483648.0f), a), a);
}

// f(a) for Highway routines that convert their argument to an integer on the
// way. The fallback target converts in C++, where NaN has no integer value:
// there NaN lanes take f(0) and give the NaN back, quieted.
template <class F>
HWY_INLINE VF nanThrough(VF a, F f) {
#if HWY_TARGET == HWY_SCALAR
    const auto nan = hn::IsNaN(a);
    return hn::IfThenElse(nan, quieted(a), f(hn::IfThenZeroElse(nan, a)));
#else
    return f(a);
#endif
}

}  // namespace zv::wrangle::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
