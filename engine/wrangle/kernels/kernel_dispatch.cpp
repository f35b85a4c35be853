// The per-target table filling, lane tests and target name, and their
// dispatch to the target that the processor runs best.
#include <cstdint>

#include "wrangle/kernels/kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "wrangle/kernels/kernel_dispatch.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include "wrangle/kernels/kernel_loops-inl.h"

HWY_BEFORE_NAMESPACE();
namespace zv::wrangle::HWY_NAMESPACE {

#define ZV_WRANGLE_DECLARE_KERNEL(name) ZV_WRANGLE_KERNEL(name);
ZV_WRANGLE_KERNELS(ZV_WRANGLE_DECLARE_KERNEL)
#undef ZV_WRANGLE_DECLARE_KERNEL

void fillTable(KernelFn* table) {
#define ZV_WRANGLE_FILL_KERNEL(name) table[static_cast<int>(Kernel::name)] = &name;
    ZV_WRANGLE_KERNELS(ZV_WRANGLE_FILL_KERNEL)
#undef ZV_WRANGLE_FILL_KERNEL
}

// Whether one of the first n words is zero (zero = true) or non-zero: whole
// vectors while one fits in the rest, then single words; never reads past n.
template <bool kZero>
HWY_INLINE bool anyWord(const uint32_t* lanes, size_t n) {
    const DU du;
    const size_t w = hn::Lanes(du);
    size_t i = 0;
    for (; i + w <= n; i += w) {
        const auto zero = hn::Eq(hn::LoadU(du, lanes + i), hn::Zero(du));
        if (kZero ? !hn::AllFalse(du, zero) : !hn::AllTrue(du, zero)) {
            return true;
        }
    }
    for (; i < n; ++i) {
        if ((lanes[i] == 0) == kZero) {
            return true;
        }
    }
    return false;
}

bool anyLaneImpl(const uint32_t* lanes, size_t n) {
    return anyWord<false>(lanes, n);
}

bool allLanesImpl(const uint32_t* lanes, size_t n) {
    return !anyWord<true>(lanes, n);
}

const char* targetNameImpl() {
    return hwy::TargetName(HWY_TARGET);
}

}  // namespace zv::wrangle::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zv::wrangle {

HWY_EXPORT(fillTable);
HWY_EXPORT(anyLaneImpl);
HWY_EXPORT(allLanesImpl);
HWY_EXPORT(targetNameImpl);

void fillKernelTable(KernelFn* table) {
    HWY_DYNAMIC_DISPATCH(fillTable)(table);
}

const KernelFn* kernels() {
    struct Table {
        KernelFn entries[kKernelCount] = {};
        Table() { fillKernelTable(entries); }
    };
    static const Table table;
    return table.entries;
}

bool anyLane(const uint32_t* lanes, size_t n) {
    return HWY_DYNAMIC_DISPATCH(anyLaneImpl)(lanes, n);
}

bool allLanes(const uint32_t* lanes, size_t n) {
    return HWY_DYNAMIC_DISPATCH(allLanesImpl)(lanes, n);
}

const char* simdTargetName() {
    return HWY_DYNAMIC_DISPATCH(targetNameImpl)();
}

}  // namespace zv::wrangle
#endif
