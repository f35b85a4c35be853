// The kernel table's entries: one id per elementary operation of a compiled
// program, in table order. Every processor target fills the same entries.
#pragma once

#include <cstddef>
#include <cstdint>

// X(name) for each kernel, in id order.
// clang-format off
#define ZV_WRANGLE_KERNELS(X) \
    X(kFAdd) X(kFSub) X(kFMul) X(kFDiv) X(kFMod) X(kFMin) X(kFMax) X(kFPow) X(kFAtan2) \
    X(kFMadd) X(kFLerp) X(kFNeg) X(kFAbs) X(kFSqrt) X(kFSin) X(kFCos) X(kFTan) X(kFAsin) \
    X(kFAcos) X(kFAtan) X(kFExp) X(kFLog) X(kFLog10) X(kFFloor) X(kFCeil) X(kFFrac) X(kFRint) \
    X(kFTrunc) X(kFSign) X(kFSinh) X(kFCosh) X(kFTanh) X(kFClamp) X(kFLt) X(kFLe) X(kFGt) \
    X(kFGe) X(kFEq) X(kFNe) X(kFIsNan) X(kFIsFinite) X(kIAdd) X(kISub) X(kIMul) X(kIDiv) \
    X(kIMod) X(kIMin) X(kIMax) X(kIAnd) X(kIOr) X(kIXor) X(kIAndNot) X(kIShl) X(kIShr) \
    X(kIShrU) X(kINeg) X(kIAbs) X(kINot) X(kIBNot) X(kIBool) X(kIMask) X(kILt) X(kILe) X(kIGt) \
    X(kIGe) X(kIEq) X(kINe) X(kIClamp) X(kI2F) X(kF2I) X(kSel) X(kMov) X(kMovM)
// clang-format on

namespace zv::wrangle {

#define ZV_WRANGLE_KERNEL_ID(name) name,
enum class Kernel : uint16_t { ZV_WRANGLE_KERNELS(ZV_WRANGLE_KERNEL_ID) };
#undef ZV_WRANGLE_KERNEL_ID

constexpr int kKernelCount = static_cast<int>(Kernel::kMovM) + 1;
static_assert(kKernelCount == 73);

// dst[i] = f(a[i], b[i], c[i]) over n lanes; operands a kernel does not read
// may point anywhere valid.
using KernelFn = void (*)(uint32_t* dst, const uint32_t* a, const uint32_t* b, const uint32_t* c, size_t n);

// Whether dst may be one of the kernel's operands: the kernel does not read
// dst, and reads each stretch of its operands before it stores the results
// over the same lanes (kFPow and kF2I revisit their operands after storing,
// kMovM keeps the old words of dst).
constexpr bool writesOverOperands(Kernel kernel) {
    return kernel != Kernel::kFPow && kernel != Kernel::kF2I && kernel != Kernel::kMovM;
}

}  // namespace zv::wrangle
